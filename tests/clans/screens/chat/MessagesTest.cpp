/*
 * Drives the chat feed from scripted server pages and checks what the message views show: names,
 * icons, dates, badges, leader rows and resource requests. A test first scripts profiles and a
 * page, then opens the feed, waits for it to settle and looks up views by item id. The resource
 * request tests go on to press the give button and follow the server's answer through the slider,
 * the buttons, the notifications and the log. Scripting has to come before opening or reloading
 * the feed, since the views are built from what the page holds at that time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/chat/FeedController.h"
#include "clans/screens/chat/Messages.h"
#include "clans/screens/dropitems/ClanDropItems.h"
#include "framework/dropitems/DropItemSystem.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using namespace chattest;
using Clans::UI::ResourceRequestMessage;
using Clans::UI::TextMessage;

// Builds a resource request item: `value` is the amount asked for and `current` the amount already
// collected, so 100 and 25 stand for a request that is a quarter full. The date is fixed at 5000
// for each request; tests with several requests tell them apart by item id and request id.
Json Request(int64_t id, const std::string& player, double value, double current, const std::string& requestId = "r1") {
    return ItemJson(id, 305, player, 5000,
                    {{"request_id", requestId}, {"resource_type", 1}, {"resource_id", 7}, {"value", value}, {"cur_value", current}});
}

class MessagesHarness : public ChatHarness {
protected:
    // Opens the clan panel and waits for the feed, so the page and profiles must be scripted
    // before this call. It uses EXPECT_TRUE because the ASSERT macros return without a value and
    // cannot be used in a function that returns a reference.
    FeedController& OpenFeed() {
        ScriptMember(1);
        LandingClanPanel& panel = Open();
        FeedController& feed = Feed(panel);
        EXPECT_TRUE(Settled(feed));
        return feed;
    }
    // Gives null when the item's view is of another class, so a wrong view type shows up as a
    // failed null check in the test instead of a bad cast.
    template <class T>
    T* View(FeedController& feed, int64_t id) {
        return dynamic_cast<T*>(ViewOf(feed, id));
    }
};

// The fixture takes the name Message, so the view base class has to be written in full as
// Clans::UI::Message below.
class Message : public MessagesHarness {};

TEST_F(Message, ShowsTheTemporaryNameUntilTheProfileHasANickname) {
    // The profile of p3 loads but its nickname is empty. That counts as having no name, so the
    // view keeps the temporary one, "Player#" followed by the player id, and its icon stays fully
    // transparent.
    gameServer.nicks = {{"p2", "Boss"}, {"p3", ""}};
    Json page = Json::array({ItemJson(3, 311, "p2", 5000, {{"message", "hi"}}), ItemJson(2, 311, "p3", 4000, {{"message", "yo"}})});
    for (const auto& item : Messages(10, 1, "p4", 3000)) page.push_back(item);
    SetPage(1, page);
    FeedController& feed = OpenFeed();
    auto* boss = View<TextMessage>(feed, 3);
    auto* nameless = View<TextMessage>(feed, 2);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(boss->nicknameText->GetText(), "Boss");
    EXPECT_EQ(boss->iconView->GetColor().a, 1.0f);
    EXPECT_EQ(boss->messageText->GetText(), "hi");
    EXPECT_EQ(nameless->nicknameText->GetText(), "Player#p3");
    EXPECT_EQ(nameless->iconView->GetColor().a, 0.0f);
}

TEST_F(Message, APooledViewShowsOnlyItsNewItem) {
    gameServer.nicks = {{"p2", "Boss"}};
    SetPage(1, Json::array({ItemJson(3, 311, "p2", 5000, {{"message", "old"}})}));
    FeedController& feed = OpenFeed();
    auto* view = View<TextMessage>(feed, 3);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->nicknameText->GetText(), "Boss");
    // Kept to prove below that the pool handed out this very view; without that check the test
    // could pass on a newly made view, which has nothing old to show.
    const engine::Ref<TextMessage> kept(view);

    // The same view, now for a player whose profile does not load.
    gameServer.fails = std::make_pair(int64_t{7}, std::string("down"));
    // With the profile request failing, no later answer can overwrite the old name and icon.
    // "Boss" and the visible icon vanish only if the view is reset when it takes its new item.
    SetPage(1, Json::array({ItemJson(9, 311, "p9", 6000, {{"message", "new"}})}));
    feed.ReloadFeed(false, true, false);
    ASSERT_TRUE(Settled(feed, 3));
    auto* reused = View<TextMessage>(feed, 9);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused, kept.Get());
    EXPECT_EQ(reused->nicknameText->GetText(), "Player#p9");
    EXPECT_EQ(reused->iconView->GetColor().a, 0.0f);
    EXPECT_EQ(reused->messageText->GetText(), "new");
    // The log line joins the code and the text of the scripted failure, 7 and "down".
    EXPECT_TRUE(log.Contains("ValidateFeedProfiles: 7; down"));
}

// One page of every kind of notice, with the marks the feed sets.
class MessageViewsTest : public MessagesHarness {
protected:
    // Adds a single subscription, "gold", to the usual settings. The outlined sprite is also kept
    // in `goldBadge`, because the test compares sprite pointers: it must be the same object that
    // the settings hold, not an equal copy.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = MessagesHarness::Settings();
        SubscriptionSpritePack gold;
        gold.subscriptionId = "gold";
        gold.simpleSprite = std::make_shared<ui::Sprite>(ui::Sprite{"gold_simple"});
        gold.outlinedSprite = std::make_shared<ui::Sprite>(ui::Sprite{"gold_outlined"});
        goldBadge = gold.outlinedSprite;
        settings.subsSprites.sprites = std::vector<std::optional<SubscriptionSpritePack>>{gold};
        return settings;
    }
    // Set by Settings(), so it is null until the harness has asked for the settings.
    ui::SpritePtr goldBadge;
};

TEST_F(MessageViewsTest, HeadsOwnMarksDatesNoticesBadgesAndLeaders) {
    using Clans::UI::NewLeaderMessage;
    using Clans::UI::UserKickedMessage;
    using Clans::UI::UserPromotedMessage;
    gameServer.nicks = {{"p2", "Boss"}, {"p3", "Miner"}, {"p4", "Mod"}};
    // Only p2 subscribes. The test therefore expects a badge on the texts of p2 and on the
    // promotion he made as moderator, and none on p1, p3 or p4.
    gameServer.subscriptions = {{"p2", "gold"}};
    const int64_t day = 1700000000;  // 2023-11-14 22:13:20
    // Items run from newest to oldest. In the kick and the promotion the item's player is the
    // member concerned, and `admin_id` is the moderator who acted: p4 kicks p3, and p2 promotes
    // p3.
    Json page = Json::array({
        ItemJson(30, 311, "p2", day, {{"message", "newer"}}),
        ItemJson(29, 311, "p2", day - 10, {{"message", "older"}}),
        ItemJson(28, 311, "p1", day - 20, {{"message", "mine"}}),
        ItemJson(27, 302, "p3", day - 30, {{"admin_id", "p4"}}),
        ItemJson(26, 309, "p3", day - 40, {{"admin_id", "p2"}}),
        ItemJson(25, 315, "", day - 50, {{"player_top", Json::array({{{"player_id", "p2"}, {"score", 1e15}},
                                                                          {{"player_id", "p3"}, {"score", 2.5}}})}}),
    });
    for (const auto& item : Messages(6, 20, "p4", day - 4000)) page.push_back(item);
    SetPage(1, page);
    FeedController& feed = OpenFeed();

    // Two texts of p2 are one group; its head is the older one, shown at the top with the header.
    auto* newer = View<TextMessage>(feed, 30);
    auto* older = View<TextMessage>(feed, 29);
    auto* mine = View<TextMessage>(feed, 28);
    ASSERT_TRUE(newer && older && mine);
    struct Case {
        TextMessage* view;
        bool head, own;
        int padding;
        const char* date;
    };
    // Dates use a twelve-hour clock without a day-half mark, followed by month and day: 22:13:20
    // on 14 November becomes "10:13:20 11.14". The text of p1 stands alone, so it is the head of
    // its own group and has the header and the larger top padding.
    const Case cases[] = {
        {newer, false, false, Clans::UI::Message::defaultWithoutHeadPadding, "10:13:20 11.14"},
        {older, true, false, 24, "10:13:10 11.14"},
        {mine, true, true, 24, "10:13:00 11.14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view->messageText->GetText());
        EXPECT_EQ(c.view->IsGroupHead(), c.head);
        EXPECT_EQ(c.view->header->ActiveSelf(), c.head);
        EXPECT_EQ(c.view->GetComponent<ui::LayoutGroup>()->padding.top, c.padding);
        EXPECT_EQ(c.view->playerMessageMark->ActiveSelf(), c.own);
        EXPECT_EQ(c.view->dateText->GetText(), c.date);
    }
    // The badge of a subscriber, none for the others.
    EXPECT_TRUE(older->subsContainer->ActiveSelf());
    EXPECT_EQ(older->subsImage->GetSprite(), goldBadge);
    EXPECT_FALSE(mine->subsContainer->ActiveSelf());

    // Notices name the moderator and the member, each with his own badge.
    auto* kicked = View<UserKickedMessage>(feed, 27);
    auto* promoted = View<UserPromotedMessage>(feed, 26);
    ASSERT_TRUE(kicked && promoted);
    EXPECT_EQ(kicked->moderatorName->GetText(), "Mod");
    EXPECT_EQ(kicked->userName->GetText(), "Miner");
    EXPECT_FALSE(kicked->moderatorSubsContainer->ActiveSelf());
    EXPECT_FALSE(kicked->playerMessageMark->ActiveSelf());
    EXPECT_EQ(promoted->moderatorName->GetText(), "Boss");
    EXPECT_EQ(promoted->userName->GetText(), "Miner");
    EXPECT_TRUE(promoted->moderatorSubsContainer->ActiveSelf());
    EXPECT_EQ(promoted->moderatorSubsImage->GetSprite(), goldBadge);
    EXPECT_FALSE(promoted->userSubsContainer->ActiveSelf());

    // New leaders: one row per entry, scores in the clans' number form, spare rows hidden.
    auto* leaders = View<NewLeaderMessage>(feed, 25);
    ASSERT_NE(leaders, nullptr);
    ASSERT_EQ(leaders->userItems.size(), 3u);
    // Two leaders are sent for three rows, so the last row must be hidden. The score 1e15 turns
    // into exponent form, while 2.5 stays as it is.
    const struct {
        bool shown;
        const char* nick;
        const char* score;
    } rows[] = {{true, "Boss", "1E+15"}, {true, "Miner", "2.5"}, {false, nullptr, nullptr}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(leaders->userItems[i]->ActiveSelf(), rows[i].shown);
        // A hidden row has null expected texts, which must not reach the string comparisons below.
        if (!rows[i].shown) continue;
        EXPECT_EQ(leaders->nicknames[i]->GetText(), rows[i].nick);
        EXPECT_EQ(leaders->scoreTexts[i]->GetText(), rows[i].score);
        EXPECT_TRUE(leaders->icons[i]->GetGameObject()->ActiveSelf());
    }
}

// The Test suffix keeps the fixture apart from the view class ResourceRequestMessage named in the
// using line above.
class ResourceRequestMessageTest : public MessagesHarness {};

TEST_F(ResourceRequestMessageTest, TheSliderAndButtonsFollowTheRequest) {
    struct Case {
        int64_t id;
        const char* player;
        double value, current;
        float slider;
        bool active, inactive;
        float dataHeight;
    };
    // The slider is collected divided by requested, 25 / 100 = 0.25, with two exceptions. A
    // request for 0 gives 0 instead of a division by zero, and it cannot take donations. A request
    // for 0.0005 also shows 0, although 0.0004 / 0.0005 would be 0.8, yet its give button stays
    // active. One's own request shows neither button, and its data block is 120 high instead of
    // 220.
    const std::vector<Case> cases = {
        {9, "p2", 100, 25, 0.25f, true, false, 220},
        {8, "p2", 0, 0, 0.0f, false, true, 220},
        {7, "p2", 0.0005, 0.0004, 0.0f, true, false, 220},
        {6, "p2", 100, 100, 1.0f, false, true, 220},   // filled
        {5, "p1", 100, 10, 0.1f, false, false, 120},   // one's own request
    };
    Json page = Json::array();
    // Each request gets its own request id, "r9" down to "r5", to match its item id.
    for (const Case& c : cases) page.push_back(Request(c.id, c.player, c.value, c.current, "r" + std::to_string(c.id)));
    for (const auto& item : Messages(10, 4, "p3", 3000)) page.push_back(item);
    SetPage(1, page);
    FeedController& feed = OpenFeed();
    Seconds(0.5);  // a request that cannot take donations fades to the greyed button
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto* view = View<ResourceRequestMessage>(feed, c.id);
        ASSERT_NE(view, nullptr);
        EXPECT_FLOAT_EQ(view->slider->Value(), c.slider);
        EXPECT_EQ(view->activeButton->GetGameObject()->ActiveSelf(), c.active);
        EXPECT_EQ(view->inactiveButton->ActiveSelf(), c.inactive);
        EXPECT_FLOAT_EQ(view->dataContainerLayout->minHeight, c.dataHeight);
        EXPECT_FALSE(view->resourceNameText->GetText().empty());
    }
    EXPECT_EQ(View<ResourceRequestMessage>(feed, 9)->resourceCountText->GetText(), "25.000000 / 100.000000");
    // A third of the request (multiplier 1, three donations) on the give button.
    EXPECT_EQ(View<ResourceRequestMessage>(feed, 9)->giveButtonText->GetText(), "Give 33.000000");
}

TEST_F(ResourceRequestMessageTest, ASuccessfulGiveFliesSoftCurrencyAndUpdatesTheRequest) {
    SetPage(1, [] {
        Json page = Json::array({Request(9, "p2", 100, 25)});
        for (const auto& item : Messages(10, 4, "p3", 3000)) page.push_back(item);
        return page;
    }());
    FeedController& feed = OpenFeed();
    auto* system = canvas->GetDropItemSystem();
    ASSERT_NE(system, nullptr);
    // The builder that makes the icons and the receiver that takes them are both tied to the
    // canvas's system, and the builder gets it before it is enabled.
    auto* builder = Clans::UI::ClanDropItems::AddViewBuilder(canvas);
    builder->system = system;
    builder->SetEnabled(true);
    auto* receiver = canvas->Clans().object->GetComponentInChildren<Clans::UI::ClanDropItemReceiver>();
    ASSERT_NE(receiver, nullptr);
    receiver->SetSystem(system);
    Frames(2);

    // The new total after the gift: 25 already collected plus the 33 on the give button make 58,
    // which moves the slider to 0.58.
    fake.Respond("clan-user/give-resource", {{"resource_collected", 58}});
    auto* view = View<ResourceRequestMessage>(feed, 9);
    // The view must drop into the system whose items are counted below.
    view->dropSystem = system;
    view->activeButton->onClick.Invoke();
    // The button is locked from the click until the answer has been handled, so a second click
    // cannot send the same gift twice. It is usable again once the icons fly.
    EXPECT_FALSE(view->activeButton->Interactable());
    ASSERT_TRUE(RunUntil([&] { return system->AmountItems() > 0; }));
    // The count is random within the range of a soft currency drop, so only its bounds can be
    // checked.
    EXPECT_GE(system->AmountItems(), 5);
    EXPECT_LE(system->AmountItems(), 9);
    EXPECT_FLOAT_EQ(view->slider->Value(), 0.58f);
    EXPECT_TRUE(view->activeButton->Interactable());
    // Stops the test here if nothing was queued, since back() on an empty queue is undefined.
    ASSERT_FALSE(notifications->Queue().empty());
    EXPECT_EQ(notifications->Queue().back().message, "Thank you! You got 120.000000 coins.");
    EXPECT_EQ(notifications->Queue().back().type, NotificationType::Positive);
    // The coins credited to the game are the same 120 that the notification names.
    EXPECT_EQ(resourceGame.soft, 120);
}

TEST_F(ResourceRequestMessageTest, AFailedGiveLogsAndGreysTheButton) {
    SetPage(1, [] {
        Json page = Json::array({Request(9, "p2", 100, 25)});
        for (const auto& item : Messages(10, 4, "p3", 3000)) page.push_back(item);
        return page;
    }());
    FeedController& feed = OpenFeed();
    fake.Always("clan-user/give-resource", Answer::Refusal(12, "late"));
    auto* view = View<ResourceRequestMessage>(feed, 9);
    view->activeButton->onClick.Invoke();
    // The log entry marks the moment when the refusal has been handled. It carries -1 and not the
    // server's code 12, while the player is told that the request has expired.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("SendResource: -1; "); }));
    // Leaves time for the change from the give button to the greyed one to finish before the
    // buttons are checked.
    Seconds(1.2);
    EXPECT_EQ(notifications->Queue().back().message, "This request has expired.");
    // The refused gift is not counted: the slider still stands at 25 of 100.
    EXPECT_FLOAT_EQ(view->slider->Value(), 0.25f);
    // The server refused: no more donations to it, so the greyed button shows.
    EXPECT_FALSE(view->activeButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(view->inactiveButton->ActiveSelf());
}

}  // namespace

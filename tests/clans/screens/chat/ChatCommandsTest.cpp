/*
 * Runs the chat's commands against scripted server answers and checks what the player gets to see:
 * menu rows, alerts, toasts, the text input and the request bar. The harness scripts the player's
 * role, opens the landing panel and waits until the feed has settled; tests then call the feed's
 * command handler, its input or the core's warehouse directly. Answers are scripted before the
 * command that needs them, and their effects are awaited with RunUntil or Settled, while decisions
 * made on the device are checked right after the call. The countdown tests also move the clock
 * "now" by hand and then let engine time pass so that the bar refreshes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/fragments/profile/ProfileFragment.h"
#include "clans/screens/chat/ChatCommands.h"
#include "clans/screens/chat/FeedController.h"
#include "clans/screens/photo/PhotoController.h"
#include "foundation/core/DateUtils.h"
#include "framework/core/FeatureStorageUtils.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using namespace chattest;
using Clans::UI::ChatCommandHandler;
using Clans::UI::ChatingControl;
using Clans::UI::RequestController;

// Opens a feed for a given role and reads the context menu back as plain strings, so that a test
// can compare a whole menu at once.
class CommandsHarness : public ChatHarness {
protected:
    FeedController& OpenFeed(int role = 1) {
        // The role is scripted before the panel opens, so that the opening already meets it. The
        // panel is remembered for MenuRows() and for tests that look at its loader, photo viewer
        // or fragments.
        ScriptMember(role);
        LandingClanPanel& panel = Open();
        panel_ = &panel;
        FeedController& feed = Feed(panel);
        EXPECT_TRUE(Settled(feed));
        return feed;
    }
    // The rows of the shown menu: "header", then the item keys without "CLANS_MENU_".
    std::vector<std::string> MenuRows() {
        std::vector<std::string> rows;
        auto* menu = panel_->contextController->menuController->GetMenu().get();
        // No menu at all gives an empty list, which differs from a menu with only its header.
        if (menu == nullptr) return rows;
        for (const auto& item : menu->Items()) {
            // "CLANS_MENU_" has 11 characters, so "CLANS_MENU_KICK" becomes "KICK". A row text
            // shorter than that would make substr throw. Items of other kinds add nothing to the
            // list.
            if (dynamic_cast<Clans::UI::ProfileMenuItem*>(item.get()) != nullptr) rows.push_back("header");
            else if (auto* row = dynamic_cast<Clans::UI::IconTextMenuItem*>(item.get())) rows.push_back(row->text.substr(11));
        }
        return rows;
    }
    // Not owned, and null until OpenFeed has run; MenuRows() must not be called before that.
    LandingClanPanel* panel_ = nullptr;
};

class ChatCommandHandlerTest : public CommandsHarness {};

TEST_F(ChatCommandHandlerTest, TheContextMenuFollowsTheOwnAndTheTargetRole) {
    // Members of "c1": p2 administrator, p3 member, p4 moderator; p9 is no member.
    struct Case {
        int ownRole;
        const char* target;
        std::vector<std::string> rows;
    };
    // Own role 1 may only look and answer. Role 2 can also kick a member, but neither the
    // moderator nor the administrator. Role 3 gets PROMOTE for a member, DEMOTE for a moderator
    // and KICK for both. A target outside the clan leaves just the profile row, even for role 3.
    const std::vector<Case> cases = {
        {1, "p3", {"header", "PROFILE", "ANSWER"}},
        {1, "p2", {"header", "PROFILE", "ANSWER"}},
        {1, "p9", {"header", "PROFILE"}},
        {2, "p3", {"header", "PROFILE", "ANSWER", "KICK"}},
        {2, "p4", {"header", "PROFILE", "ANSWER"}},
        {2, "p2", {"header", "PROFILE", "ANSWER"}},
        {3, "p3", {"header", "PROFILE", "ANSWER", "PROMOTE", "KICK"}},
        {3, "p4", {"header", "PROFILE", "ANSWER", "DEMOTE", "KICK"}},
        {3, "p9", {"header", "PROFILE"}},
    };
    // The cases are grouped by own role, so the role is loaded three times for nine cases: once by
    // opening the feed and twice by validating the core.
    int openedRole = -1;
    FeedController* feed = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ownRole) + " " + c.target);
        if (openedRole != c.ownRole) {
            if (feed == nullptr) {
                feed = &OpenFeed(c.ownRole);
            } else {
                ScriptMember(c.ownRole);
                // The feed is already open, so the new role reaches it through a validation of the
                // core. The menu may be asked for only after that has finished, or it would still
                // follow the old role.
                bool validated = false;
                core->Validate([&] { validated = true; }, nullptr);
                ASSERT_TRUE(RunUntil([&] { return validated; }));
            }
            openedRole = c.ownRole;
        }
        // Closes the menu of the previous case and gives it time to go, so that the rows read
        // below belong to this target.
        panel_->contextController->Close();
        Seconds(0.3);
        feed->CommandHandler()->TryShowContextMenu(c.target, {500, 900});
        EXPECT_EQ(MenuRows(), c.rows);
    }
    // One's own message opens no menu.
    panel_->contextController->Close();
    Seconds(0.3);
    feed->CommandHandler()->TryShowContextMenu("p1", {500, 900});
    EXPECT_FALSE(panel_->contextController->IsShown());
}

TEST_F(ChatCommandHandlerTest, AProfileOpenedFromTheChatShowsTheSharedClan) {
    gameServer.nicks = {{"p2", "Boss"}};
    FeedController& feed = OpenFeed();
    feed.CommandHandler()->OpenPlayerProfile("p2");
    // Gives the page time to open and its data time to arrive before the fragment is looked up.
    Seconds(1);
    auto* page = dynamic_cast<Clans::UI::ProfileFragment*>(panel_->fragmentsController->CurrentFragment());
    ASSERT_NE(page, nullptr);
    Clans::UI::ClanInfo* plate = page->clanInfo.Get();
    ASSERT_NE(plate, nullptr);
    // The plate must carry the clan of the core's own state; the name and the two containers below
    // show that it was drawn from it too.
    EXPECT_EQ(plate->Clan(), core->State().Clan());
    EXPECT_TRUE(plate->inClanContainer->ActiveSelf());
    EXPECT_FALSE(plate->notInClanContainer->ActiveSelf());
    EXPECT_EQ(plate->clanNameText->GetText(), "Deep Diggers");
    EXPECT_TRUE(page->onlineContainer->ActiveSelf());
}

TEST_F(ChatCommandHandlerTest, TheKickAlertNamesAPlayerTheCacheHasNotLoadedByHisTemporaryName) {
    gameServer.nicks = {{"p2", "Boss"}};
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    ASSERT_NE(alerts, nullptr);
    alerts->SetRoot(AlertsRoot{true, "alerts"});  // alerts queue only once they have a root
    FeedController& feed = OpenFeed(3);
    // p2 is loaded into the cache first, so his alert can use the nickname. p7 is not requested
    // here, so his alert has to fall back to "Player#p7".
    bool loaded = false;
    core->State().ProfileCache()->GetPlayerAsync("p2", [&](Clans::IPlayerProfile*) { loaded = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return loaded; }));
    const struct {
        const char* id;
        const char* name;
    } cases[] = {{"p7", "Player#p7"}, {"p2", "Boss"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        feed.CommandHandler()->KickPlayerFromContextMenu(c.id);
        auto alert = alerts->CurrentAlert();
        auto* yesNo = dynamic_cast<YesNoAlert*>(alert.get());
        ASSERT_NE(yesNo, nullptr);
        EXPECT_EQ(yesNo->message, std::string(c.name) + " will be removed from the clan.");
        // The alert is released so that the one of the next case can become the current alert and
        // not wait behind it.
        alerts->ReleaseAlert(alert.get());
    }
}

TEST_F(ChatCommandHandlerTest, APromotionFromTheMenuReloadsTheFeedAndAFailureIsLogged) {
    FeedController& feed = OpenFeed(3);
    fake.Respond("clan-user/promote-user", {{"successful", true}});
    // Counted before the command, so that waiting for before + 1 can be met only by a page request
    // made after the promotion, which is the reload.
    const size_t before = PageRequestCount();
    feed.CommandHandler()->PromotePlayerFromContextMenu("p3");
    // A requester is held on the loader while the command is under way. It has to be given back
    // after success and after failure alike, hence the checks for 0 below.
    EXPECT_GE(panel_->loader->RequestersCount(), 1u);
    ASSERT_TRUE(Settled(feed, before + 1));
    EXPECT_EQ(panel_->loader->RequestersCount(), 0u);

    fake.Always("clan-user/demote-user", Answer::Refusal(4, "no"));
    feed.CommandHandler()->DemotePlayerFromContextMenu("p4");
    // The log line joins the code and the message of the refusal, here 4 and "no".
    ASSERT_TRUE(RunUntil([&] { return log.Contains("DemotePlayerFromContextMenu: 4; no"); }));
    EXPECT_EQ(panel_->loader->RequestersCount(), 0u);
}

TEST_F(ChatCommandHandlerTest, DonationFailuresShowTheirToasts) {
    struct Case {
        int64_t code;
        const char* toast;  // "" for none
    };
    // Codes 9 and 12 share one toast and 13 has its own, while 5 has none and must fail silently.
    const std::vector<Case> cases = {
        {9, "This request has expired."},
        {12, "This request has expired."},
        {13, "You cannot give more to this request."},
        {5, ""},
    };
    FeedController& feed = OpenFeed();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        fake.Always("clan-user/give-resource", Answer::Refusal(c.code, "refused"));
        // Every case takes a fresh id, because a refused request can be closed on the device. The
        // local cases further down use this: "r0", refused here with code 9, is turned down there
        // without asking the server.
        const std::string requestId = "r" + std::to_string(index++);
        auto item = Item(50, 305, "p2", 10,
                         {{"request_id", requestId}, {"resource_type", 1}, {"resource_id", 7}, {"value", 90}, {"cur_value", 0}});
        // Length and last message are kept so that the silent case can prove that neither changed;
        // an empty queue counts as an empty last message.
        const size_t queued = notifications->Queue().size();
        const std::string last = queued > 0 ? notifications->Queue().back().message : std::string();
        std::vector<int64_t> failures;
        // The caller does not see the server's own answer: a refusal with code 13 and the text
        // "refused" arrives as -1 with an empty message. The toast is the only place where the
        // codes differ.
        feed.CommandHandler()->SendResource(item, nullptr, [&](int64_t code, const std::string& message) {
            failures.push_back(code);
            EXPECT_EQ(message, "");
        });
        ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }));
        EXPECT_EQ(failures, std::vector<int64_t>{-1});
        if (std::string(c.toast).empty()) {
            EXPECT_EQ(notifications->Queue().size(), queued);
            EXPECT_EQ(notifications->Queue().empty() ? std::string() : notifications->Queue().back().message, last);
        } else {
            ASSERT_FALSE(notifications->Queue().empty());
            EXPECT_EQ(notifications->Queue().back().message, c.toast);
            EXPECT_EQ(notifications->Queue().back().type, NotificationType::Information);
        }
    }
    // Refused on the device: -1 (the request is done with) and -2 (not enough to give).
    const struct {
        const char* requestId;
        double stock;
        const char* toast;
    } local[] = {{"r0", 1000, "This request has expired."}, {"r-new", 0, "You do not have enough of this resource."}};
    // Each case isolates one reason. "r0" has a stock of 1000, well above the 90 asked for, so
    // only its used-up id can refuse it; "r-new" has an unused id, so only the stock of 0 can.
    for (const auto& c : local) {
        SCOPED_TRACE(c.requestId);
        // The key is the resource type and id, the same 1 and 7 as in the item below.
        resourceGame.stocks[{1, 7}] = c.stock;
        auto item = Item(51, 305, "p2", 10,
                         {{"request_id", c.requestId}, {"resource_type", 1}, {"resource_id", 7}, {"value", 90}, {"cur_value", 0}});
        bool failed = false;
        feed.CommandHandler()->SendResource(item, nullptr, [&](int64_t, const std::string&) { failed = true; });
        // No frame runs before this check: a refusal on the device reports within the call.
        EXPECT_TRUE(failed);
        ASSERT_FALSE(notifications->Queue().empty());
        EXPECT_EQ(notifications->Queue().back().message, c.toast);
    }
}

class ChatingControlTest : public CommandsHarness {};

TEST_F(ChatingControlTest, ABlankTextSendsNothingAndIsKept) {
    FeedController& feed = OpenFeed();
    ChatingControl* input = feed.GetChatingControl();
    // Opens the input, so that the later checks can show it closing again.
    input->OnWriteMessageRequest();
    EXPECT_TRUE(input->inputContainer->ActiveSelf());
    EXPECT_FALSE(input->buttonsContainer->ActiveSelf());
    input->messageInputField->SetText("   \t ");
    // Counted just before sending; the four frames after the call leave time for a request to go
    // out, and the count must not move.
    const size_t before = fake.RequestCount();
    feed.SendMessageRequest(input->messageInputField->GetText());
    Frames(4);
    EXPECT_EQ(fake.RequestCount(), before);
    // The blank text stays in the field even though the input gives way to the buttons.
    EXPECT_EQ(input->messageInputField->GetText(), "   \t ");
    EXPECT_FALSE(input->inputContainer->ActiveSelf());
    EXPECT_TRUE(input->buttonsContainer->ActiveSelf());
}

TEST_F(ChatingControlTest, AnAnswerPrefixesTheNicknameUnlessAnEarlyCommaIsThere) {
    struct Case {
        std::string text;
        std::string after;
        bool opens;
    };
    // The position of the first comma decides. Up to character 16 the text is taken as already
    // addressed to somebody and stays as it is, and the input stays closed; at 17, or with no
    // comma, the nickname is put in front and the input opens.
    const std::vector<Case> cases = {
        {"abcd, hello", "abcd, hello", false},                              // first comma at 4
        {"", "Boss, ", true},                                                // none
        {"no comma here", "Boss, no comma here", true},                      // none
        {"0123456789abcdefg, x", "Boss, 0123456789abcdefg, x", true},        // first comma at 17
        {"0123456789abcdef, x", "0123456789abcdef, x", false},               // first comma at 16
        // Characters count, not bytes: 12 Cyrillic letters are 24 bytes, the comma at 12.
        {"\u0411\u043e\u0440\u0438\u0441\u0411\u043e\u0440\u0438\u0441\u0411\u043e, x",
         "\u0411\u043e\u0440\u0438\u0441\u0411\u043e\u0440\u0438\u0441\u0411\u043e, x", false},
    };
    gameServer.nicks = {{"p2", "Boss"}};
    // A message by p2 puts him in the feed, so his nickname is loaded by the time the feed has
    // settled.
    SetPage(1, Json::array({ItemJson(3, 311, "p2", 5000, {{"message", "hi"}})}));
    FeedController& feed = OpenFeed();
    ChatingControl* input = feed.GetChatingControl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Closes the input left open by the previous case, so that its state afterwards tells what
        // this answer did.
        input->CloseWriting();
        input->messageInputField->SetText(c.text);
        feed.CommandHandler()->AnswerToPlayer("p2");
        EXPECT_EQ(input->messageInputField->GetText(), c.after);
        EXPECT_EQ(input->inputContainer->ActiveSelf(), c.opens);
    }
    // A player the cache has not loaded is answered under his temporary name.
    input->messageInputField->SetText("");
    feed.CommandHandler()->AnswerToPlayer("p8");
    EXPECT_EQ(input->messageInputField->GetText(), "Player#p8, ");
}

TEST_F(ChatingControlTest, ARefusedOrFailedMessageKeepsTheTextAndToasts) {
    FeedController& feed = OpenFeed();
    ChatingControl* input = feed.GetChatingControl();
    // The field is filled by hand with the same text that is sent, so that a cleared field would
    // show up in both halves of the test.
    input->messageInputField->SetText("hello");
    // This answer arrives normally but says the message was not sent, which must end in a toast
    // just like a failure. The second half has the call itself refused and waits for the log line
    // with code 5.
    fake.Respond("clan-user/send-message", {{"sent_successful", false}});
    feed.SendMessageRequest("hello");
    ASSERT_TRUE(RunUntil([&] { return !notifications->Queue().empty(); }));
    EXPECT_EQ(notifications->Queue().back().message, "Your message was not sent. Please try again.");
    EXPECT_EQ(input->messageInputField->GetText(), "hello");

    fake.Always("clan-user/send-message", Answer::Refusal(5, "down"));
    feed.SendMessageRequest("hello");
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Send Message Fail: 5; down"); }));
    EXPECT_FALSE(notifications->Queue().empty());
    EXPECT_EQ(input->messageInputField->GetText(), "hello");
}

// Turns the request bar on in the constructor, before a feed is opened; without it the bar shows
// no buttons.
class RequestControllerTest : public CommandsHarness {
protected:
    RequestControllerTest() { requestBar = true; }
};

TEST_F(RequestControllerTest, CountsDownAndShowsTheRequestButtonWithinASecondAfter) {
    FeedController& feed = OpenFeed();
    RequestController* bar = feed.requestControl.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->requestButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->requestLocked->ActiveSelf());

    // A request blocks the next one for the interval (3600 s).
    fake.Respond("clan-user/request-resource", {{"requested", true}});
    bool requested = false;
    const auto& resources = core->Warehouse()->GenerateAvailableResourcesList();
    ASSERT_FALSE(resources.empty());
    // The request goes through the warehouse and not the bar, so the bar has to notice the block
    // by itself; one frame is given for that.
    core->Warehouse()->RequestResource(&resources.front(), 50, [&] { requested = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return requested; }));
    Frames(1);
    EXPECT_FALSE(bar->requestButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(bar->requestLocked->ActiveSelf());
    EXPECT_EQ(bar->timerText->GetText(), DateUtils::SecondsToHHMMSS(3600));
    // 3600 - 3599 leaves one second, shown as "00:00:01". The clock is moved by hand, and 1.1
    // seconds of engine time let the bar refresh.
    now += 3599;
    Seconds(1.1);
    EXPECT_EQ(bar->timerText->GetText(), "00:00:01");
    // Now 3601 seconds have gone by, one past the end, so the lock has to be lifted.
    now += 2;
    Seconds(1.1);
    EXPECT_TRUE(bar->requestButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->requestLocked->ActiveSelf());
}

TEST_F(RequestControllerTest, AtExactlyZeroTheCountdownStillShowsThenTheButtonReturns) {
    FeedController& feed = OpenFeed();
    RequestController* bar = feed.requestControl.Get();
    ASSERT_NE(bar, nullptr);
    fake.Respond("clan-user/request-resource", {{"requested", true}});
    bool requested = false;
    const auto& resources = core->Warehouse()->GenerateAvailableResourcesList();
    ASSERT_FALSE(resources.empty());
    core->Warehouse()->RequestResource(&resources.front(), 50, [&] { requested = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return requested; }));
    Frames(1);
    ASSERT_TRUE(bar->requestLocked->ActiveSelf());
    // Puts the clock exactly on the end of the block. Zero seconds left still count as locked, so
    // the bar shows "00:00:00" and no button.
    now = core->Warehouse()->State().RequestBlockingTime();
    Seconds(1.1);
    EXPECT_EQ(bar->timerText->GetText(), "00:00:00");
    EXPECT_TRUE(bar->requestLocked->ActiveSelf());
    EXPECT_FALSE(bar->requestButton->GetGameObject()->ActiveSelf());
    // One second past the end is the first moment at which the button is back.
    now += 1;
    Seconds(1.1);
    EXPECT_FALSE(bar->requestLocked->ActiveSelf());
    EXPECT_TRUE(bar->requestButton->GetGameObject()->ActiveSelf());
}

TEST_F(RequestControllerTest, OnlyTheTakeButtonShowsWhileDonationsWait) {
    FeedController& feed = OpenFeed();
    resourceGame.acceptsResources = false;  // donations stay with the clans until taken
    // The answer holds one request, "q1", with one donation of 5 from p2. As the game does not
    // accept it yet, it stays in the warehouse as incoming and the take button appears.
    fake.Respond("clan-user/check-resource",
                 {{"requests",
                   {{"q1",
                     {{"request_id", "q1"},
                      {"donations", Json::array({{{"donation_id", "d1"}, {"player_id", "p2"}, {"value", 5},
                                                  {"resource_type", 1}, {"resource_id", 7}, {"grab_time", 0}}})}}}}}});
    // Scripted ahead because collecting the donations below asks the server for them.
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    RequestController* bar = feed.requestControl.Get();
    bool validated = false;
    core->Warehouse()->ValidateWithServer([&] { validated = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return validated; }));
    Frames(1);
    // Makes sure the donation really is waiting; otherwise the button checks would test nothing.
    ASSERT_TRUE(core->Warehouse()->State().HasIncomingDonations());
    EXPECT_TRUE(bar->takeButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->requestButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->requestLocked->ActiveSelf());

    // Once collected, the request button returns.
    resourceGame.acceptsResources = true;
    // The game accepts resources now, so sending empties the incoming donations; the bar then
    // needs its refresh to swap the buttons.
    core->Warehouse()->SendAllIncomingDonationsToGame();
    Seconds(1.1);
    EXPECT_FALSE(bar->takeButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(bar->requestButton->GetGameObject()->ActiveSelf());
}

// Belongs to the fixture that leaves requestBar alone, so this covers the bar in its default
// state.
TEST_F(ChatCommandHandlerTest, WithoutTheSettingTheRequestBarShowsNoButton) {
    FeedController& feed = OpenFeed();
    RequestController* bar = feed.requestControl.Get();
    EXPECT_FALSE(bar->requestButton->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(bar->takeButton->GetGameObject()->ActiveSelf());
}

TEST_F(ChatCommandHandlerTest, ShowPhotoOpensTheLandingsViewerWithItsPicture) {
    FeedController& feed = OpenFeed();
    Clans::UI::PhotoController* photo = panel_->photoController.Get();
    ASSERT_NE(photo, nullptr);
    // The feed has no viewer of its own but points at the one of the landing panel, so opening it
    // through the feed shows the panel's.
    EXPECT_EQ(feed.photoController.Get(), photo);
    EXPECT_FALSE(photo->GetGameObject()->ActiveSelf());
    // The viewer gets its picture before the command, which takes no argument and shows what the
    // viewer already holds.
    auto texture = std::make_shared<ui::Texture>();
    texture->width = 800;
    texture->height = 600;
    photo->image->SetTexture(texture);
    feed.CommandHandler()->ShowPhoto();
    EXPECT_TRUE(photo->GetGameObject()->ActiveSelf());
}

}  // namespace

/*
 * Drives the invites page on a page stack against a scripted game server and referral module, then
 * reads back its rows, texts, log lines, toasts and recorded calls. Opening the page starts a
 * chain: the link, then the invite list, then the profiles of the invited players, and rows appear
 * once the whole chain has answered. Cases therefore set up referals and gameServer first,
 * connect, put the player in a clan if needed, and open the page last. Time moves when a case
 * steps it, which lets delays and fades be checked at chosen moments.
 */
#include "clans/fragments/profile/NumberTexts.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "tests/clans/fragments/PlayerPagesTestSupport.h"

namespace {

using Clans::UI::InviteCellController;
using Clans::UI::InvitesFragment;
using Clans::UI::RewardController;
using Clans::UI::UncollectedInviteController;
using playerpagestest::Json;

// Each TEST_F gets a fresh fixture, so referral settings do not leak between cases. Passes of a
// loop inside one case do share them, along with the profile cache.
class InvitesFragmentTest : public playerpagestest::PlayerPagesTest {
protected:
    // The page is fetched right after it is pushed, and 0.6 s then run so that the load chain has
    // finished before the caller looks at rows. A page that closes itself while loading would no
    // longer be on the stack when this returns.
    InvitesFragment* Open() {
        stack->ShowInvites();
        auto* page = Top<InvitesFragment>();
        Seconds(0.6);
        return page;
    }
    // Counts direct children. The cast to int lets results be summed and compared with plain
    // literals without mixing signed and unsigned.
    static int Rows(const engine::Ref<ui::RectTransform>& root) { return static_cast<int>(root->GetGameObject()->ChildCount()); }
    template <class T>
    static T* Row(const engine::Ref<ui::RectTransform>& root, size_t index) {
        // The index must be below Rows for the same root. A null result means the row lacks that
        // component, which the collected row relies on to prove it has no take button.
        return root->GetGameObject()->GetChild(index)->GetComponent<T>();
    }
    bool OverlayShown(InvitesFragment* page) const {
        return page->Error() != nullptr && page->Error()->GetGameObject()->ActiveInHierarchy();
    }
    // Writes the membership straight into the core's state instead of playing a server answer.
    // Call it after Connect and before Open, since the page decides on its clan code block from
    // the state it finds.
    void JoinClan() {
        const Json node{{"id", "c1"}, {"title", "Deep Diggers"}, {"tag", "DD7"}};
        // The core hands out its state read-only, hence the const_cast. The cast to a reference
        // throws if the state is of another type, so a mismatch fails the case at once.
        auto& state = const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State()));
        state.SetValidated(true);
        state.SetUserStatus(Clans::UserStatus::InClan);
        state.SetClan(std::make_shared<Clans::Clan>(&node));
        const Json member{{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}};
        state.SetUser(std::make_shared<Clans::ClanUser>(member));
    }
};

TEST_F(InvitesFragmentTest, TheChainLoadsLinkListAndProfilesThenFillsThePage) {
    gameServer.nicks = {{"p7", "Pebble"}, {"p8", "Quartz"}};
    // Each triple is the install id, the invited player and whether the reward was taken: i1 goes
    // to the available list, i2 to the collected one. The second argument holds times of
    // uncollected invites.
    referals.SetInformation({{"i1", "p7", false}, {"i2", "p8", true}}, {1700000000});
    Connect(true);
    InvitesFragment* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(log.Contains("Clans: page Invites opened (1)"));
    EXPECT_EQ(referals.linkLoads, 1);
    EXPECT_EQ(referals.infoLoads, 1);
    EXPECT_EQ(TextOf(page->linkText), "https://delvmar.example/i/p1");
    EXPECT_EQ(TextOf(page->rewardText), "+50");
    EXPECT_FALSE(Shown(page->clanCodeContainer));  // no clan: no code block
    ASSERT_EQ(Rows(page->availableRoot), 1);
    ASSERT_EQ(Rows(page->collectedRoot), 1);
    ASSERT_EQ(Rows(page->uncollectedRoot), 1);
    EXPECT_EQ(TextOf(Row<InviteCellController>(page->availableRoot, 0)->nicknameText), "Pebble");
    EXPECT_EQ(TextOf(Row<InviteCellController>(page->collectedRoot, 0)->nicknameText), "Quartz");
    EXPECT_EQ(Row<RewardController>(page->collectedRoot, 0), nullptr);  // taken: no take button
    // 1700000000 falls at 22:13:20 UTC, so the text uses a twelve-hour clock and puts the month
    // before the day.
    EXPECT_EQ(TextOf(Row<UncollectedInviteController>(page->uncollectedRoot, 0)->timeText), "10:13:20 11.14");
    EXPECT_FALSE(Shown(page->noEventsCap));
    EXPECT_EQ(page->RewardButtons().size(), 1u);
}

TEST_F(InvitesFragmentTest, WhatTheModuleHoldsIsNotLoadedAgain) {
    // A link already held skips the link request, while the invite list is still asked for.
    referals.link = "https://delvmar.example/i/held";
    Connect(true);
    InvitesFragment* page = Open();
    EXPECT_EQ(referals.linkLoads, 0);
    EXPECT_EQ(referals.infoLoads, 1);
    EXPECT_EQ(TextOf(page->linkText), "https://delvmar.example/i/held");
}

TEST_F(InvitesFragmentTest, ARewardOfZeroOrLessHidesTheBlockWhileRowsShowIt) {
    for (const double reward : {0.0, -5.0}) {
        referals.inviteReward = reward;
        referals.SetInformation({{"i1", "p7", false}}, {});
        Connect(true);
        InvitesFragment* page = Open();
        // The text's parent is the block that gets hidden, so its own active flag is checked
        // rather than the text's.
        EXPECT_FALSE(page->rewardText->GetGameObject()->Parent()->ActiveSelf()) << reward;
        EXPECT_EQ(TextOf(Row<RewardController>(page->availableRoot, 0)->rewardText), "+" + Clans::UI::NumberTexts::Default(reward)) << reward;
        // Closing the page makes the next pass build a new one, which reads the changed reward.
        stack->CloseAll();
        Seconds(0.5);
    }
}

TEST_F(InvitesFragmentTest, NoRowsShowOnlyTheEmptyCapAndAPlayerInAClanGetsTheCodeBlock) {
    Connect(true);
    JoinClan();
    InvitesFragment* page = Open();
    EXPECT_TRUE(Shown(page->noEventsCap));
    // Counts cannot be negative, so a sum of zero proves each of the three lists empty.
    EXPECT_EQ(Rows(page->availableRoot) + Rows(page->collectedRoot) + Rows(page->uncollectedRoot), 0);
    EXPECT_TRUE(Shown(page->clanCodeContainer));
    EXPECT_EQ(TextOf(page->clanCodeDescription), "Friends find your clan by searching for its code #DD7.");
}

TEST_F(InvitesFragmentTest, OneAnswerNamingSeveralInstallsSwitchesEachOfThem) {
    referals.SetInformation({{"i1", "p7", false}, {"i2", "p8", false}, {"i3", "p9", false}}, {});
    // The press asks for i1 alone, yet the answer names i1 and i3. Rows must follow the names in
    // the answer, so the middle row stays untouched.
    referals.takeNames = {"i1", "i3"};
    referals.takeCount = 2;
    Connect(true);
    InvitesFragment* page = Open();
    auto* first = Row<RewardController>(page->availableRoot, 0);
    first->button->onClick.Invoke();
    // Checked before any frame runs: the press itself disables the button, which keeps a second
    // tap from sending another take.
    EXPECT_FALSE(first->button->Interactable());
    EXPECT_EQ(referals.takes, (std::vector<std::string>{"i1"}));
    // Long enough for the whole sequence of pauses, loader and cross-fade, 2.1 s in total.
    Seconds(3);
    EXPECT_TRUE(first->Item()->RewardTaken());
    EXPECT_FALSE(Row<RewardController>(page->availableRoot, 1)->Item()->RewardTaken());
    EXPECT_TRUE(Row<RewardController>(page->availableRoot, 2)->Item()->RewardTaken());
    EXPECT_FLOAT_EQ(first->takenGroup->alpha, 1);
    EXPECT_FLOAT_EQ(first->awardGroup->alpha, 0);
    EXPECT_FLOAT_EQ(Row<RewardController>(page->availableRoot, 1)->takenGroup->alpha, 0);
    EXPECT_EQ(Rows(page->availableRoot), 3);  // the rows stay; only their look changes
    // Two rewards granted by one answer reach the game as a single add.
    EXPECT_EQ(game.What(), (std::vector<std::string>{"add"}));
}

TEST_F(InvitesFragmentTest, ATakenRowPausesBeforeAndAfterItsLoaderStopsThenCrossFades) {
    referals.SetInformation({{"i1", "p7", false}}, {});
    referals.takeNames = {"i1"};
    referals.takeCount = 1;
    Connect(true);
    InvitesFragment* page = Open();
    auto* row = Row<RewardController>(page->availableRoot, 0);
    row->button->onClick.Invoke();
    // Timing starts when the item turns taken. The fade runs from 1.9 s to 2.1 s after that, so
    // the looks at 1.75 s and 2.25 s fall just before and just after it.
    ASSERT_TRUE(RunUntil([&] { return row->Item()->RewardTaken(); }));
    // 0.5 s pause, 0.9 s of the loader's success look, 0.5 s pause, then 0.2 s of cross-fade.
    Seconds(1.75);
    EXPECT_FLOAT_EQ(row->takenGroup->alpha, 0);
    EXPECT_FLOAT_EQ(row->awardGroup->alpha, 1);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(row->takenGroup->alpha, 1);
    EXPECT_FLOAT_EQ(row->awardGroup->alpha, 0);
}

TEST_F(InvitesFragmentTest, ATakeThatGrantsNothingOrFailsToastsAndReadiesItsRow) {
    referals.SetInformation({{"i1", "p7", false}}, {});
    for (const bool grantsNothing : {true, false}) {
        // The count stays zero in the second pass, so the logged code 3 shows that a failed
        // request is reported with its own code and not as an empty grant.
        if (grantsNothing) referals.takeCount = 0;
        else referals.takeFails = {{3, "busy"}};
        Connect(true);
        InvitesFragment* page = Open();
        auto* row = Row<RewardController>(page->availableRoot, 0);
        row->button->onClick.Invoke();
        Frames(2);
        EXPECT_TRUE(log.Contains(grantsNothing ? "OnRewardTakeFailed: -1; No reward granted." : "OnRewardTakeFailed: 3; busy."));
        ASSERT_FALSE(notifications->Queue().empty());
        // The newest entry is compared because the first pass may have left its toast in the
        // queue.
        EXPECT_EQ(notifications->Queue().back(),
                  Notification(NotificationType::Warning, "Could not take the reward. Please try again."));
        EXPECT_TRUE(row->button->Interactable());
        EXPECT_FALSE(row->Item()->RewardTaken());
        stack->CloseAll();
        Seconds(0.5);
    }
}

TEST_F(InvitesFragmentTest, EachFailingLoadLogsItsLineAndShowsTheOverlayWhoseRepeatGoesOn) {
    // fail arms one broken service and heal clears it again, so each pass breaks a single link of
    // the chain.
    struct Case {
        const char* line;
        std::function<void()> fail, heal;
    };
    // The profile case first: a loaded profile stays fresh in the cache for the others.
    const std::vector<Case> cases = {
        {"OnProfilessValidateFailed: 6; no players.", [this] { gameServer.fails = {{6, "no players"}}; },
         [this] { gameServer.fails.reset(); }},
        {"OnLinkLoadFailed: 4; no link", [this] { referals.linkFails = {{4, "no link"}}; },
         [this] { referals.linkFails.reset(); }},
        {"OnInvitesLoadFailed: 5; no list", [this] { referals.infoFails = {{5, "no list"}}; },
         [this] { referals.infoFails.reset(); }},
    };
    referals.SetInformation({{"i1", "p7", false}}, {});
    gameServer.nicks = {{"p7", "Pebble"}};
    Connect(true);
    for (const Case& c : cases) {
        // The previous pass left a link behind, and a held link is not loaded again. Without this
        // reset the link failure could not occur.
        referals.link.reset();
        c.fail();
        InvitesFragment* page = Open();
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_TRUE(OverlayShown(page)) << c.line;
        // No partial list is shown: a failure at any of the three steps leaves the rows unfilled.
        EXPECT_EQ(Rows(page->availableRoot), 0) << c.line;
        // The service must work again before the repeat is pressed, since the press starts the
        // load that should now fill the row.
        c.heal();
        page->Error()->repeatButton->onClick.Invoke();
        Seconds(0.6);
        EXPECT_EQ(Rows(page->availableRoot), 1) << c.line;
        stack->CloseAll();
        Seconds(0.5);
    }
}

TEST_F(InvitesFragmentTest, SharingTheLinkAndTheClanCodeGoesToTheShareSheet) {
    auto bridge = std::make_shared<android::RecordingAndroidBridge>();
    // Has to be in place before the buttons are pressed, so that the started intents land in the
    // recording.
    android::ScopedBridge scoped(bridge);
    Connect(true);
    JoinClan();
    InvitesFragment* page = Open();
    page->linkCodeButton->onClick.Invoke();
    page->clanCodeButton->onClick.Invoke();
    ASSERT_EQ(bridge->started.size(), 2u);
    auto shared = [&](size_t index) {
        const auto& target = bridge->started[index].intent.target;
        const std::string* text = target ? target->Extra(android::kExtraText) : nullptr;
        return text != nullptr ? *text : std::string("<none>");
    };
    EXPECT_EQ(shared(0), "Dig with me in Delvmar! https://delvmar.example/i/p1");
    EXPECT_EQ(shared(1), "Join my clan in Delvmar! Search for the clan code #DD7. ");
}

class InvitesWithoutReferrals : public InvitesFragmentTest {
protected:
    // Set in the constructor because GoogleTest runs it before SetUp, so the flag is in place when
    // the fixture prepares its services.
    InvitesWithoutReferrals() { withReferals = false; }
};

TEST_F(InvitesWithoutReferrals, ThePageClosesItself) {
    Connect(true);
    stack->ShowInvites();
    Seconds(0.6);
    // The number in the log line is the stack depth after the change, here zero because no other
    // page lies below.
    EXPECT_TRUE(log.Contains("Clans: page Invites closed (0)"));
    EXPECT_EQ(stack->FragmentsCount(), 0);
}

}  // namespace

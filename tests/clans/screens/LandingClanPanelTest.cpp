/*
 * Drives the real landing panel against scripted server replies and checks what the player sees
 * for each clan status, after failures, with pages open, over the keyboard and in the player menu.
 * LandingHarness holds the shared steps: ScriptView sets the replies, Open connects the core and
 * returns the shown panel, and Shown waits for one more landing line in the log. Replies have to
 * be scripted before the call that requests them. The log is kept for a whole test, so a count is
 * taken before an action and compared after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "clans/screens/LandingClanPanel.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using clansscreenstest::ClansScreensHarness;
using Clans::UI::LandingClanPanel;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

// Builds the reply for a player tied to clan c1. The state stays 0 and the role alone tells the
// cases apart: 0 is a waiting join request, 1 a member, 2 a moderator and 3 an administrator.
Json Member(int role) {
    return {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", role}}}};
}

// The numbers feed later checks: p1 is second of the three members, which gives "Your place: 2 of
// 3", and place 12 after 15 is a rise, which turns the change icon on.
const Json kClanView = {{"clan",
                         {{"id", "c1"},
                          {"title", "Deep Diggers"},
                          {"score", 1520.5},
                          {"place", 12},
                          {"old_place", 15},
                          {"amount_users", 3},
                          {"clan_members",
                           Json::array({{{"player_id", "p2"}, {"role", 3}, {"score", 20}},
                                        {{"player_id", "p1"}, {"role", 1}, {"score", 10}},
                                        {{"player_id", "p3"}, {"role", 0}, {"score", 5}}})}}}};

// The real landing template on the clans core's harness.
class LandingHarness : public ClansScreensHarness {
protected:
    LandingHarness() { withLanding = false; }

    // Only the player's own view differs between calls; the clan and the other replies stay the
    // same. Call it before Open, and again before a validation that should see another status.
    void ScriptView(const Json& view) {
        fake.Respond("clan-user/view", view);
        fake.Respond("clan/view", kClanView);
        fake.Respond("clan-user/main-info", {{"last_entry", 5}, {"unread", 0}});
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1520.5}});
        // A member's landing shows the chat, which loads the clan's (empty) timeline.
        fake.Respond("clan/get-timeline", {{"timeline", Json::array()}});
    }

    // A registered player whose first validation has ended; the landing panel opened.
    LandingClanPanel& Open() {
        // The server has to be scripted by now, because connecting starts the first validation.
        // The panel is shown only after that validation has ended, so it opens with a ready state.
        Connect(true);
        EXPECT_TRUE(RunUntil([&] { return core->State().Initialized(); }));
        core->Show(canvas->Clans());
        auto* panel = dynamic_cast<LandingClanPanel*>(Controller().CurrentPanel());
        EXPECT_NE(panel, nullptr);
        return *panel;
    }

    // Frames until the panel has shown a state once more.
    bool Shown(size_t before) {
        // The comparison is strict, so pass the count read before the action. With 0, right after
        // Open, the first landing line is enough; later a stale count would be met by an old line
        // at once.
        return RunUntil([&] { return log.Count("Clans: landing shows") > before; });
    }

    // Goes through the whole log and keeps the latest match, so lines from earlier cases are
    // overwritten. The result is empty if the landing has shown nothing.
    std::string LastShown() const {
        std::string last;
        for (const auto& line : log.Lines())
            if (line.text.find("Clans: landing shows") != std::string::npos) last = line.text;
        return last;
    }

    // A reference that is not set counts as inactive, so the checks need no null test of their
    // own.
    static bool Active(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }
};

class LandingClanPanelTest : public LandingHarness {};

// All cases run on one panel, so each also checks that the views of the case before it were
// switched off. For example, "kicked" follows the join request and must find the request panel
// hidden.
TEST_F(LandingClanPanelTest, EachStatusAndRoleShowsItsViews) {
    struct Case {
        const char* name;
        Json view;
        // The word the landing logs after "Clans: landing shows ". Several statuses share one:
        // "left" and "no clan" both log Newbie.
        const char* shows;
        bool plate, noClan;
        const char* panel;  // the no-clan part's status panel
        // True for the statuses in which the player may look for a clan. A waiting join request
        // has its own panel but no search buttons.
        bool search;
    };
    const Json kicked = {{"state", 1}, {"clan_title", "Old Ones"}, {"kicked_by", "k9"}};
    const std::vector<Case> cases = {
        {"member", Member(1), "Feed", true, false, "", false},
        {"moderator", Member(2), "Feed", true, false, "", false},
        {"administrator", Member(3), "Feed", true, false, "", false},
        {"a join request", Member(0), "Request", false, true, "Request", false},
        {"kicked", kicked, "Kicked", false, true, "Kicked", true},
        {"left", {{"state", 2}, {"clan_title", "Old Ones"}}, "Newbie", false, true, "Newbie", true},
        {"no clan", {{"state", 3}}, "Newbie", false, true, "Newbie", true},
        {"disbanded", {{"state", 4}, {"clan_title", "Old Ones"}}, "Disbanded", false, true, "Disbanded", true},
    };
    ScriptView(cases.front().view);
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    auto* part = panel.noClan.Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptView(c.view);
        // Read before the validation starts, so the wait below can be met only by the line this
        // case produces.
        const size_t before = log.Count("Clans: landing shows");
        panel.RevalidateClan(true, nullptr, nullptr);
        ASSERT_TRUE(Shown(before));
        Seconds(0.4);  // the no-clan part's fade
        EXPECT_EQ(LastShown(), std::string("Clans: landing shows ") + c.shows);
        EXPECT_EQ(panel.clanPlate->GetGameObject()->ActiveSelf(), c.plate);
        EXPECT_EQ(part->GetGameObject()->ActiveSelf(), c.noClan);
        EXPECT_EQ(part->Showed(), c.noClan);
        // With a clan the whole no-clan part is hidden, so the state of the panels inside it does
        // not matter.
        if (!c.noClan) continue;
        const std::string name = c.panel;
        EXPECT_EQ(Active(part->newbiePanel), name == "Newbie");
        EXPECT_EQ(Active(part->kickedPanel), name == "Kicked");
        EXPECT_EQ(Active(part->disbandedPanel), name == "Disbanded");
        EXPECT_EQ(Active(part->clanRequestPanel), name == "Request");
        EXPECT_EQ(Active(part->searchButtonsContainer), c.search);
    }
    // The request view names the requested clan; the kicked view the lost clan and the kicker.
    EXPECT_EQ(part->requestClanViews->clanName->GetText(), "Deep Diggers");
    EXPECT_EQ(part->kickedViews->clanName->GetText(), "Old Ones");
}

// Checks the stack and the log together: a waiting request must open no ClanEdit page at all, not
// one that closes again.
TEST_F(LandingClanPanelTest, TheCreateButtonOpensTheFormUnlessAJoinRequestWaits) {
    const struct {
        const char* name;
        Json view;
        int pages;
    } cases[] = {
        {"a join request", Member(0), 0},
        {"no clan", {{"state", 3}}, 1},
    };
    // The order of the cases matters. The join request goes first, while the stack is empty; after
    // "no clan" its ClanEdit page would still be open and the count would be 1 instead of 0.
    ScriptView(cases[0].view);
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    auto* stack = panel.fragmentsController.Get();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptView(c.view);
        const size_t before = log.Count("Clans: landing shows");
        panel.RevalidateClan(true, nullptr, nullptr);
        ASSERT_TRUE(Shown(before));
        Seconds(0.4);
        const size_t opened = log.Count("Clans: page ClanEdit opened");
        panel.noClan->createClanButton->onClick.Invoke();
        Seconds(0.5);
        EXPECT_EQ(stack->FragmentsCount(), c.pages);
        EXPECT_EQ(log.Count("Clans: page ClanEdit opened") - opened, static_cast<size_t>(c.pages));
    }
}

// The kicked view first names the kicker "Player#" plus the id, then asks the game server for the
// nickname. An empty answer or a failed request must leave that temporary name in place.
TEST_F(LandingClanPanelTest, TheKickersTemporaryNameYieldsOnlyToANonEmptyNickname) {
    struct Case {
        const char* kicker;
        std::map<std::string, std::string> nicks;
        bool fails;
        std::string shown;
    };
    // Each case has its own kicker id, so a nickname learnt in an earlier case cannot answer for a
    // later one.
    const std::vector<Case> cases = {
        {"k1", {{"k1", "Boss"}}, false, "Boss"},
        {"k2", {{"k2", ""}}, false, "Player#k2"},
        {"k3", {}, true, "Player#k3"},
    };
    ScriptView({{"state", 3}});
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kicker);
        gameServer.nicks = c.nicks;
        // Code 7 and the text "down" come back in the log as "SetDataToNoClanViews: 7; down",
        // which ties the log line to this failure.
        if (c.fails) gameServer.fails = std::make_pair(int64_t{7}, std::string("down"));
        ScriptView({{"state", 1}, {"clan_title", "Old Ones"}, {"kicked_by", c.kicker}});
        const size_t before = log.Count("Clans: landing shows");
        panel.RevalidateClan(false, nullptr, nullptr);
        ASSERT_TRUE(Shown(before));
        // The view is shown before the nickname has to be there, so the name gets a little more
        // time to arrive.
        Seconds(0.2);
        EXPECT_EQ(panel.noClan->kickedViews->kickerName->GetText(), c.shown);
        // This searches the whole log, so the failing case has to stay last: a case after it would
        // find its line and not match fails = false.
        EXPECT_EQ(log.Contains("SetDataToNoClanViews: 7; down"), c.fails);
        gameServer.fails.reset();
    }
}

TEST_F(LandingClanPanelTest, AFailedValidationShowsTheErrorPlateWhoseRepeatRunsItAgain) {
    ScriptView(Member(1));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    // The refusal stays in force for later requests too, so the first repeat below fails without
    // being scripted again.
    fake.Always("clan-user/view", Answer::Refusal(5, "no net"));
    std::vector<int64_t> failures;
    panel.RevalidateClan(true, nullptr, [&](int64_t code, const std::string& message) {
        failures.push_back(code);
        EXPECT_EQ(message, "");
    });
    ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }));
    Seconds(0.4);
    // The caller gets the panel's own code -1 and an empty message. The server's 5 and "no net" do
    // not reach this callback.
    EXPECT_EQ(failures, std::vector<int64_t>{-1});
    auto* plate = panel.error.Get();
    EXPECT_TRUE(plate->Showed());
    EXPECT_EQ(plate->errorDescription->GetText(), "We could not load this page. Please check your connection, then try again.");
    EXPECT_FALSE(panel.loader->Showed());
    // The plate under the error keeps what it showed.
    EXPECT_TRUE(panel.clanPlate->GetGameObject()->ActiveSelf());

    // The repeat fails again with the same callbacks, then succeeds once the server answers.
    plate->Repeat();
    ASSERT_TRUE(RunUntil([&] { return failures.size() == 2; }));
    ScriptView(Member(1));
    // Counts the Feed lines alone, since this test needs the member's view back and not just
    // another shown state.
    const size_t before = log.Count("Clans: landing shows Feed");
    Seconds(0.4);
    plate->Repeat();
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: landing shows Feed") > before; }));
    Seconds(0.4);
    EXPECT_FALSE(plate->Showed());
    EXPECT_FALSE(plate->GetGameObject()->ActiveSelf());
    // Still two: the repeat that succeeded must not call the failure callback again.
    EXPECT_EQ(failures.size(), 2u);
}

// Here the core never got through its first validation, so the panel has no state to show. The
// plate's repeat has to initialise the core itself, and not merely validate a clan again.
TEST_F(LandingClanPanelTest, AnUninitialisedStateShowsThePlateWithTheReinitialisation) {
    fake.Always("clan-user/view", Answer::Refusal(5, "no net"));
    Connect(true);
    // A counted request has only been sent. The 0.3 seconds after it let the refusal arrive, and
    // the check on Initialized confirms that the core is still not ready.
    ASSERT_TRUE(RunUntil([&] { return fake.RequestCount() >= 1; }));
    Seconds(0.3);
    ASSERT_FALSE(core->State().Initialized());
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    Frames(2);
    ASSERT_TRUE(panel->error->Showed());
    ASSERT_TRUE(panel->error->HasRepeat());
    EXPECT_EQ(log.Count("Clans: landing shows"), 0u);

    ScriptView(Member(2));
    panel->error->Repeat();
    // The loader has to be up within the Repeat call itself, as no frame runs between the two
    // lines.
    EXPECT_TRUE(panel->loader->Showed());
    ASSERT_TRUE(Shown(0));
    EXPECT_TRUE(core->State().Initialized());
    EXPECT_TRUE(log.Contains("Clans: landing shows Feed"));
    Seconds(0.4);
    // The member's chat holds the loader too until its first timeline page has arrived.
    EXPECT_TRUE(RunUntil([&] { return !panel->loader->Showed(); }));
}

// The same refused cancel has two outcomes. With a validated state the player gets a warning and
// stays on the view; without one the panel validates the clan again, and that replaces both the
// warning and the log line.
TEST_F(LandingClanPanelTest, AFailedRequestCancelToastsWhileValidatedAndValidatesOtherwise) {
    ScriptView(Member(0));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    fake.Always("clan-user/leave-clan", Answer::Refusal(8, "busy"));
    int succeeded = 0;
    panel.CancelClanRequest([&] { ++succeeded; });
    ASSERT_TRUE(RunUntil([&] { return log.Contains("CancelClanRequest: 8; busy"); }));
    Frames(2);
    EXPECT_EQ(succeeded, 0);
    // The loader counts who holds it, so 0 shows that the failed cancel let go of its hold.
    EXPECT_EQ(panel.loader->RequestersCount(), 0u);
    ASSERT_EQ(notifications->Queue().size(), 1u);
    EXPECT_EQ(notifications->Queue().front(),
              Notification(NotificationType::Warning, "Could not cancel your request. Please try again."));

    // Not validated: the failure turns into a validation that holds the loader until it ends.
    const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State())).SetValidated(false);
    const size_t before = log.Count("Clans: landing shows");
    // The second failure must add no line of its own, so the number of lines is kept here and
    // compared at the end.
    const size_t lines = log.Count("CancelClanRequest:");
    // The whole reply is written out, with the view inside "response". It keeps the player's role
    // at 0, so the validation ends on the join request again.
    fake.Always("clan-user/view", Answer::Json({{"error_code", 0}, {"response", Member(0)}}));
    panel.CancelClanRequest([&] { ++succeeded; });
    // Stops at the moment the validation request is the latest one sent, before its reply is
    // shown. Waiting for the shown state first would be too late to see the loader held.
    ASSERT_TRUE(RunUntil([&] { return fake.Requests().back().path == "/clan-user/view"; }));
    EXPECT_EQ(panel.loader->RequestersCount(), 1u);
    ASSERT_TRUE(Shown(before));
    EXPECT_EQ(panel.loader->RequestersCount(), 0u);
    EXPECT_EQ(log.Count("CancelClanRequest:"), lines);
}

// Two pages are stacked to tell "a page closed" from "the last page closed". Only the second may
// unblock the header's errors and refresh the landing.
TEST_F(LandingClanPanelTest, PagesBlockAndUnblockTheEventErrorsAndTheLastCloseRefreshes) {
    ScriptView(Member(1));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    auto* stack = panel.fragmentsController.Get();
    auto* header = panel.header.Get();
    const size_t shows = log.Count("Clans: landing shows");
    stack->ShowSupport();
    EXPECT_TRUE(header->ErrorsBlocked());
    stack->ShowPlayerEdit();
    EXPECT_EQ(stack->FragmentsCount(), 2);
    EXPECT_TRUE(header->ErrorsBlocked());
    EXPECT_EQ(log.Count("Clans: landing shows"), shows);
    // One page is still open after this close, so the landing must not be shown again yet.
    stack->CloseCurrent();
    EXPECT_EQ(log.Count("Clans: landing shows"), shows);
    stack->CloseCurrent();
    EXPECT_EQ(stack->FragmentsCount(), 0);
    EXPECT_FALSE(header->ErrorsBlocked());
    // Exactly one more than before the pages opened: the last close refreshes once, and neither
    // opening nor the first close adds to it.
    EXPECT_EQ(log.Count("Clans: landing shows"), shows + 1);
}

TEST_F(LandingClanPanelTest, TheContentRisesOverTheKeyboardOnlyWithoutAPage) {
    ScriptView(Member(1));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    auto* content = panel.contentRectTransform.Get();
    const float height = content->Height();
    const float offset = panel.keyboardOffsetRect->Height();
    struct Case {
        float ratio;
        bool page;
        float y;
    };
    // The rise is the keyboard's share of the content height less the offset, never below 0. With
    // a height of 800 and an offset of 100, a ratio of 0.5 gives 300, while 0.1 gives -20 and so
    // 0.
    const std::vector<Case> cases = {
        {0.5f, false, std::max(0.0f, height * 0.5f - offset)},
        {0.1f, false, 0},  // below the offset: never under 0
        {0.5f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        // The page stays open once shown, so the case with a page has to be the last in the table.
        if (c.page) panel.fragmentsController->ShowSupport();
        panel.OnKeyboardRatioChanged(c.ratio);
        Seconds(0.3);
        EXPECT_NEAR(content->AnchoredPosition().y, c.y, 0.01f);
    }
    // Guards the first case: if the offset took up half the height, its expected value would be 0
    // and it would pass without any movement.
    EXPECT_GT(height * 0.5f - offset, 0.0f);
}

class ClansLandingFlow : public LandingHarness {};

// Follows one player through a normal opening, a close with the back button, and a second opening
// in which the validation fails. The panel is fetched anew after the second Show instead of
// reusing the first reference.
TEST_F(ClansLandingFlow, AValidatedMemberSeesThePlateAndAFailedViewShowsTheErrorUntilRepeated) {
    ScriptView(Member(1));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    Seconds(0.5);
    EXPECT_TRUE(log.Contains("Clans: panel LandingClanPanel opened"));
    EXPECT_TRUE(log.Contains("Clans: landing shows Feed"));
    auto* plate = panel.clanPlate.Get();
    ASSERT_TRUE(plate->GetGameObject()->ActiveSelf());
    EXPECT_EQ(plate->nameText->GetText(), "Deep Diggers");
    EXPECT_EQ(plate->placeText->GetText(), "#12");
    // The place is p1's position in the member list, where p2 comes first, out of amount_users.
    EXPECT_EQ(plate->playerPlaceText->GetText(), "Your place: 2 of 3");
    EXPECT_TRUE(plate->placeChangeIcon->GetGameObject()->ActiveSelf());
    // A player missing from the member list has place -1.
    plate->UpdateViews(*core->State().Clan(), Clans::ClanUser(Json{{"player_id", "p9"}, {"clan_id", "c1"}, {"role", 1}}));
    EXPECT_EQ(plate->playerPlaceText->GetText(), "Your place: -1 of 3");

    // Opened again while the view fails: the error plate, hidden by a repeat that succeeds.
    PressBack();
    // The controller has to be fully hidden before Show is called again, or the second opening
    // would overlap the closing of the first.
    ASSERT_TRUE(RunUntil([&] { return !Controller().IsShowed(); }));
    fake.Always("clan-user/view", Answer::Refusal(5, "no net"));
    core->Show(canvas->Clans());
    auto* again = dynamic_cast<LandingClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(RunUntil([&] { return again->error->Showed(); }));
    ScriptView(Member(1));
    const size_t before = log.Count("Clans: landing shows Feed");
    Seconds(0.4);
    again->error->Repeat();
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: landing shows Feed") > before; }));
    Seconds(0.4);
    EXPECT_FALSE(again->error->GetGameObject()->ActiveSelf());
}

}  // namespace

namespace {

class ContextController : public LandingHarness {};

// The menu's header reads the profile cache and nothing else. A cached player gets the nickname
// and avatar, an unknown one the "Player#" name and no avatar, and neither case may cause a
// request.
TEST_F(ContextController, TheHeaderShowsACachedNicknameWithItsAvatar) {
    ScriptView(Member(2));
    LandingClanPanel& panel = Open();
    ASSERT_TRUE(Shown(0));
    gameServer.nicks = {{"p2", "Gravel King"}};
    bool loaded = false;
    // Puts p2 into the cache before the menu opens; p7 is left out on purpose and becomes the
    // unknown player.
    core->State().ProfileCache()->GetPlayerAsync("p2", [&](Clans::IPlayerProfile*) { loaded = true; }, nullptr);
    ASSERT_TRUE(RunUntil([&] { return loaded; }));
    auto* menu = panel.contextController.Get();
    // Taken after the cache has been filled, so the request for p2 is already counted and any
    // later growth would come from the menu.
    const size_t asked = gameServer.asked.size();
    struct Case {
        const char* id;
        std::string shown;
        bool avatar;
    };
    for (const Case& c : std::vector<Case>{{"p2", "Gravel King", true}, {"p7", "Player#p7", false}}) {
        SCOPED_TRACE(c.id);
        Clans::UI::Menu::Builder builder(menu->Preferences());
        menu->ShowContextMenu(builder.AddPlayerMenuItem(c.id, nullptr, true).Build(), {100, 100});
        auto* header = menu->menuController->profileItem.Get();
        EXPECT_EQ(header->nicknameText->GetText(), c.shown);
        EXPECT_EQ(header->icon->GetGameObject()->ActiveSelf(), c.avatar);
        EXPECT_EQ(menu->menuController->Rows()[0]->text->GetText(), "Profile");
        menu->Close();
        Seconds(0.3);
    }
    EXPECT_EQ(gameServer.asked.size(), asked);  // the header never asks the server
}

}  // namespace

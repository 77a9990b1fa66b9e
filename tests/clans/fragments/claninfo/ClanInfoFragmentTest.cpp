/*
 * Drives the clan page on the real landing panel against a fake server and checks what the header
 * shows, which requests go out and how a failed action offers its repeat. A test first fills the
 * clan table with SetClan and the player's record with Player, then calls OpenClan, because the
 * first OpenClan connects with the record as it stands at that moment. A later change of the
 * record reaches the page only through another validation. Time moves in two ways: RunUntil waits
 * for a log line or a request, while Seconds steps over the page's own delays. The fixtures
 * further down reuse the harness for the tabs, for a game without alerts and for a page opened
 * with no clan.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/fragments/FragmentOverlays.h"
#include "tests/clans/fragments/claninfo/ClanPageHarness.h"

namespace {

using namespace clanpagetest;

// The two-argument Revalidate hides the harness's plain one, so a test in this fixture that has
// already set the record must call ClanPageHarness::Revalidate() by its full name.
class ClanInfoFragmentTest : public ClanPageHarness {
protected:
    // The player validated again with that record; the landing stays.
    void Revalidate(int role, const std::string& clanId) {
        // The record has to be in place first, since the validation reads whatever the fake server
        // answers at that time.
        Player(role, clanId);
        ClanPageHarness::Revalidate();
    }

    // An overlay that was never made, one that is switched off and one that is not pending all
    // count as not shown, so the tests can ask before any failure has happened.
    static bool ErrorShown(ClanInfoFragment& page) {
        return page.Error() != nullptr && page.Error()->GetGameObject()->ActiveSelf() && page.Error()->Pending();
    }
};

// One page is opened per row of the table, and the header must end up in exactly one of five
// states. The role decides between member, cancel and outsider. For an outsider the clan's places
// and its requirement then decide between full, score and join.
TEST_F(ClanInfoFragmentTest, EachHeaderCaseShowsExactlyItsButtons) {
    struct Case {
        const char* name;
        int role;  // -1: no clan
        std::string playerClan;
        ClanSpec clan;
        const char* shows;  // "member", "cancel", "full", "score", "join"
        bool edit;
    };
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 1, 10)});
    ClanSpec full{"c2"};
    // Amount equals capacity while the requirement stays 0, so the lack of a place is the sole
    // reason for this clan to refuse the player.
    full.amount = 20;
    full.capacity = 20;
    ClanSpec high{"c3"};
    high.requirement = 1235;  // the player's score is 1234
    ClanSpec equal{"c4"};
    // The boundary case: 1234 is not above the player's 1234, so the join button must show. A
    // comparison that also refused equal scores would fail here, while 1235 in the clan above is
    // refused either way.
    equal.requirement = 1234;
    const std::vector<Case> cases = {
        {"member", 1, "c1", own, "member", false},
        {"moderator", 2, "c1", own, "member", true},
        {"administrator", 3, "c1", own, "member", true},
        {"pending application", 0, "c1", own, "cancel", false},
        {"full clan, enough score", -1, "", full, "full", false},
        {"requirement above the score", -1, "", high, "score", false},
        {"equal score", -1, "", equal, "join", false},
    };
    for (const auto& c : cases) SetClan(c.clan);
    SetClan(own);
    Player(-1);
    // The landing is opened before the loop because the first step of each pass is a validation,
    // which needs a connected core. OpenClan would open the landing too late for the first case.
    landing = &OpenLanding();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Revalidate(c.role, c.playerClan);
        ClanInfoFragment& page = OpenClan(c.clan.id);
        auto& header = Header(page);
        const std::string shows = c.shows;
        EXPECT_EQ(Shown(header.inClanButtonsContainer), shows == "member");
        if (shows == "member") {
            EXPECT_TRUE(Shown(header.inviteButton));
            EXPECT_EQ(Shown(header.editButton), c.edit);
        }
        EXPECT_EQ(Shown(header.joinCancelButton), shows == "cancel");
        // Both refusals share the engaged button; what differs is the container inside it, the
        // user amount for a full clan and the score for a requirement that is too high.
        EXPECT_EQ(Shown(header.engagedButton), shows == "full" || shows == "score");
        if (shows == "full" || shows == "score") {
            EXPECT_EQ(Shown(header.engagedButton->userAmountContainer), shows == "full");
            EXPECT_EQ(Shown(header.engagedButton->scoreContainer), shows == "score");
        }
        if (shows == "score") {
            // The requirement is held as a double and must be printed without decimals.
            EXPECT_EQ(header.engagedButton->scoreText->GetText(), "1235");
        }
        EXPECT_EQ(Shown(header.joinButtonController), shows == "join");
        // The invite container only for members; the push switch never.
        EXPECT_EQ(Shown(page.inviteContainer), shows == "member");
        EXPECT_FALSE(Shown(header.pushNotificationContainer));
    }
}

// The same header is read for an open and a closed clan. The button's title, its subtitle and the
// privacy marker depend on isPublic, and the remaining texts must come out the same for both.
TEST_F(ClanInfoFragmentTest, PublicAndPrivateClansReadDifferentlyOnTheJoinButton) {
    ClanSpec open{"c2"};
    ClanSpec closed{"c3"};
    closed.isPublic = false;
    SetClan(open);
    SetClan(closed);
    // Without a clan, with places left and with a requirement of 0, the join button is the one
    // that shows for both clans, so its texts can be compared.
    Player(-1);
    const struct {
        const char* id;
        const char* title;
        const char* subtitle;
        bool privacy;
    } cases[] = {{"c2", "Join", "the clan", false}, {"c3", "Apply", "to join the clan", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClanInfoFragment& page = OpenClan(c.id);
        auto* join = Header(page).GetJoinButtonController();
        EXPECT_EQ(join->title->GetText(), c.title);
        EXPECT_EQ(join->subtitle->GetText(), c.subtitle);
        EXPECT_EQ(Shown(Header(page).privacyMarker), c.privacy);
        EXPECT_EQ(Header(page).clanNameText->GetText(), std::string("Clan ") + c.id);
        // These texts come from the fixed values in ClanSpec and ClanJson: amount 3 of 20 gives
        // "3/20", place 12 gives "#12", country "fr" gives "France" and tag "AB12" gives "#AB12".
        EXPECT_EQ(Header(page).userAmountText->GetText(), "3/20");
        EXPECT_EQ(Header(page).worldPlaceTexts.front()->GetText(), "#12");
        EXPECT_EQ(Header(page).localPlaceCountryText->GetText(), "France");
        // The clan was created 3 * 86400 seconds before the harness clock of 1000000, hence three
        // days.
        EXPECT_EQ(Header(page).createDateText->GetText(), "3 days");
        EXPECT_EQ(page.inviteCodeText->GetText(), "#AB12");
    }
}

// The request is held back for a moment after the press. On success the page validates the player
// again and closes because he is now a member.
TEST_F(ClanInfoFragmentTest, TheJoinGoesAfterTheButtonsWaitAndASuccessClosesThePage) {
    SetClan(ClanSpec{"c2"});
    Player(-1);
    ClanInfoFragment& page = OpenClan("c2");
    fake.Respond("clan-user/join-clan", {{"successful", true}});
    // The record already says member of c2 before the press, because the validation that follows a
    // successful join reads it. With the old record the player would still be without a clan.
    Player(1, "c2");
    PressJoin(page);
    // The button locks at the press itself, not when the request leaves, so a second press during
    // the wait cannot start another join.
    EXPECT_FALSE(Header(page).GetJoinButtonController()->Button()->Interactable());
    // Half a second after the press nothing may have been sent. Another 0.2 s is allowed below,
    // and then the closing of the page is awaited.
    Seconds(0.5);
    EXPECT_EQ(PathCount("clan-user/join-clan"), 0u);
    Seconds(0.2);
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: page ClanInfo closed") > 0; }));
    EXPECT_EQ(PathCount("clan-user/join-clan"), 1u);
}

// Joining c2 while in c1 first asks for confirmation. The pass with role 1 is asked about leaving
// and the pass with role 3, the administrator, about disbanding. Each pass first cancels and then
// accepts on the same page.
TEST_F(ClanInfoFragmentTest, JoiningFromAnotherClanAsksFirstAndLeavesBeforeTheJoin) {
    const struct {
        int role;
        const char* alert;
    } cases[] = {{1, "Leave the clan?"}, {3, "Disband the clan?"}};
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 1, 10)});
    SetClan(own);
    SetClan(ClanSpec{"c2"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        Player(c.role, "c1");
        // On the first pass the landing does not exist yet and OpenClan connects with the record
        // just set. On the second pass it is already connected, so the new role has to be
        // validated explicitly.
        if (landing != nullptr) ClanPageHarness::Revalidate();
        ClanInfoFragment& page = OpenClan("c2");
        auto* join = Header(page).GetJoinButtonController();
        // Cancel: the loader stops as failed, nothing is sent.
        const size_t before = fake.RequestCount();
        PressJoin(page);
        // The confirmation appears after the button's wait, not at the press, so the test steps
        // past that wait before looking for it.
        Seconds(0.7);
        ASSERT_NE(CurrentAlert(), nullptr);
        EXPECT_EQ(CurrentAlert()->header, c.alert);
        AnswerAlert(false);
        // The loader does not stop at the moment of the cancel. Three seconds let it run out,
        // after which the button must accept a press again.
        Seconds(3);
        EXPECT_TRUE(join->Button()->Interactable());
        EXPECT_FALSE(join->loaderAnimator->LoadingStarted());
        EXPECT_EQ(fake.RequestCount(), before);
        // Accept: leave, then join.
        fake.Respond("clan-user/leave-clan", {{"successful", true}});
        fake.Respond("clan-user/join-clan", {{"successful", true}});
        PressJoin(page);
        Seconds(0.7);
        AnswerAlert(true);
        // Set before the answers are awaited, so the validation after the join finds the player in
        // c2 and the page can close.
        Player(1, "c2");
        ASSERT_TRUE(RunUntil([&] { return PathCount("clan-user/join-clan") > 0; }));
        std::vector<std::string> sent;
        for (const auto& path : Paths())
            if (path == "/clan-user/leave-clan" || path == "/clan-user/join-clan") sent.push_back(path);
        EXPECT_EQ(sent, (std::vector<std::string>{"/clan-user/leave-clan", "/clan-user/join-clan"}));
        ASSERT_TRUE(RunUntil([&] { return Stack().FragmentsCount() == 0; }));
        fake.Respond("clan-user/leave-clan", {{"successful", false}});
        fake.Respond("clan-user/join-clan", {{"successful", false}});
    }
}

// The refusal code chooses the path. Code 10 reloads the clan quietly, since the page's numbers
// are out of date; code 5 stands for the others and gives a toast, followed by the overlay with
// its repeat.
TEST_F(ClanInfoFragmentTest, AFullClanRefusalReloadsWithoutAToastAnyOtherShowsTheRepeat) {
    SetClan(ClanSpec{"c2"});
    Player(-1);
    ClanInfoFragment& page = OpenClan("c2");
    // Opening the page has already read the clan, so the reload is recognised by the count rising
    // above this value.
    const size_t views = PathCount("clan/view");
    fake.Always("clan-user/join-clan", Answer::Refusal(10, "no place"));
    PressJoin(page);
    ASSERT_TRUE(RunUntil([&] { return PathCount("clan/view") > views; }));
    Settle();
    EXPECT_EQ(log.Count("OnJoinFailed: 10; no place"), 1u);
    EXPECT_TRUE(Toasts().empty());
    EXPECT_FALSE(ErrorShown(page));
    // The button is ready for another try, not left spinning.
    Seconds(3);
    auto* join = Header(page).GetJoinButtonController();
    EXPECT_FALSE(join->loaderAnimator->LoadingStarted());
    EXPECT_TRUE(join->Button()->Interactable());

    // The new refusal replaces the earlier one, so the same page and the same button now take the
    // other path.
    fake.Always("clan-user/join-clan", Answer::Refusal(5, "rocks"));
    PressJoin(page);
    ASSERT_TRUE(RunUntil([&] { return log.Count("OnJoinFailed: 5; rocks") > 0; }));
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Could not join the clan. Please try again."}));
    // The toast comes first and the overlay 0.25 s later; it must not be up yet here, and 0.3 s is
    // enough to see it.
    EXPECT_FALSE(ErrorShown(page));
    Seconds(0.3);
    ASSERT_TRUE(ErrorShown(page));
    // The repeat joins at once, without the button's wait.
    page.Error()->OnRepeatButtonClick();
    // Three joins in all: the one refused with 10, the one refused with 5 and the repeat. The
    // repeat goes out although the server still refuses.
    ASSERT_TRUE(RunUntil([&] { return PathCount("clan-user/join-clan") == 3; }));
}

// Goes through both ways a leave can fail to succeed. A refusal gives the toast and the overlay,
// while an answer with successful set to false makes the page look at the player's record again.
TEST_F(ClanInfoFragmentTest, AFailedLeaveValidatesOrShowsTheRepeat) {
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 1, 10), Member("p2", 3, 50)});
    SetClan(own);
    Player(1, "c1");
    ClanInfoFragment& page = OpenClan("c1");
    // Validated: toast, log, overlay 0.25 s later.
    fake.Always("clan-user/leave-clan", Answer::Refusal(3, "busy"));
    // The exit button sends nothing by itself; the request follows the accepted confirmation.
    Header(page).ExitButton()->onClick.Invoke();
    ASSERT_NE(CurrentAlert(), nullptr);
    EXPECT_EQ(CurrentAlert()->header, "Leave the clan?");
    AnswerAlert(true);
    ASSERT_TRUE(RunUntil([&] { return log.Count("OnExitFailed: 3; busy") > 0; }));
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"Could not leave the clan. Please try again."}));
    Seconds(0.3);
    ASSERT_TRUE(ErrorShown(page));
    // A false answer clears the validation: the page validates and closes when out of the clan.
    fake.Respond("clan-user/leave-clan", {{"successful", false}});
    // The record now says no clan, so the validation started by the false answer finds the player
    // outside and closes the page.
    Player(-1);
    page.Error()->OnRepeatButtonClick();
    ASSERT_TRUE(RunUntil([&] { return Stack().FragmentsCount() == 0; }));
    // Still the single entry from the refusal: a false answer is not reported as a failed exit.
    EXPECT_EQ(log.Count("OnExitFailed"), 1u);
    EXPECT_FALSE(core->State().IsUserInClan());
}

// An administrator's exit uses the same leave request as a member's, but the question and the
// toast must both speak of disbanding. The role alone makes the difference.
TEST_F(ClanInfoFragmentTest, AFailedDisbandSaysSo) {
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 3, 10)});
    SetClan(own);
    Player(3, "c1");
    ClanInfoFragment& page = OpenClan("c1");
    fake.Always("clan-user/leave-clan", Answer::Refusal(3, "busy"));
    Header(page).ExitButton()->onClick.Invoke();
    ASSERT_NE(CurrentAlert(), nullptr);
    EXPECT_EQ(CurrentAlert()->header, "Disband the clan?");
    AnswerAlert(true);
    ASSERT_TRUE(RunUntil([&] { return log.Count("OnExitFailed: 3; busy") > 0; }));
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"The clan could not be disbanded"}));
}

// The toggle means muted, the opposite of the accept_pushes flag in the player's record. A refused
// change leaves it in the new position for a second and then turns it back.
TEST_F(ClanInfoFragmentTest, ThePushToggleSendsOnceAndTurnsBackASecondAfterAFailure) {
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 1, 10)});
    SetClan(own);
    Player(1, "c1");
    ClanInfoFragment& page = OpenClan("c1");
    auto* toggle = Header(page).pushToggle.Get();
    // Pushes are enabled for the player, so the toggle (muted) is off.
    EXPECT_FALSE(toggle->IsOn());
    fake.Always("clan-user/accept-pushes", Answer::Refusal(6, "down"));
    toggle->SetIsOn(true);
    // Turning the toggle on mutes the clan, so the value logged is False.
    EXPECT_EQ(log.Count("TOGGLE: False"), 1u);
    // Locked until the outcome is settled, so the player cannot switch again while the request is
    // under way.
    EXPECT_FALSE(toggle->Interactable());
    ASSERT_TRUE(RunUntil([&] { return log.Count("OnPushSwitchFailed: 6; down.") > 0; }));
    // The failure is already logged, yet the toggle has not moved; the turn back comes with the
    // delay stepped over below.
    EXPECT_TRUE(toggle->IsOn());
    Seconds(1.1);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_TRUE(toggle->Interactable());
    Settle();
    // Turning the toggle back in code changes its value as well. The count of one proves that this
    // change does not send a second request.
    EXPECT_EQ(PathCount("clan-user/accept-pushes"), 1u);
}

// Covers two moments in a page's life: coming back to the top of the stack, where it redraws from
// the clan it already holds, and being closed while its load is still under way.
TEST_F(ClanInfoFragmentTest, FocusRefreshesWithoutARequestAndALateAnswerChangesNothing) {
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 2, 10)});
    SetClan(own);
    Player(2, "c1");
    ClanInfoFragment& page = OpenClan("c1");
    // ClanSpec starts with no join requests, so even a moderator sees no button yet.
    EXPECT_FALSE(Shown(page.requestsButton));
    // Another page on top takes the focus away; closing it later is what triggers the refresh.
    Stack().ShowSupport();
    Settle();
    // The clan learns of an application meanwhile; the page shows it when it is on top again.
    page.GetClan()->SetJoinRequests(2);
    const size_t before = fake.RequestCount();
    Stack().CloseCurrent();
    Settle();
    // The count of 2 below therefore comes from the clan object in memory and not from the server.
    EXPECT_EQ(fake.RequestCount(), before);
    EXPECT_TRUE(Shown(page.requestsButton));
    EXPECT_EQ(page.requestsCountText->GetText(), "2");

    // Closed before its load is answered.
    Stack().ShowClanInfo(std::make_shared<Clans::Clan>("c1"));
    // Closed before any frame has run since it was shown, so the answer can arrive only after the
    // page has left the stack.
    Stack().CloseAll();
    Settle();
    Seconds(1);
    EXPECT_EQ(Stack().FragmentsCount(), 0);
    // A late answer for a closed page must not be reported as a failed reload either.
    EXPECT_EQ(log.Count("OnClanReloadFailed"), 0u);
}

// The harness refuses an id that is not in its table, which makes the first load fail. OpenClan
// settles for longer than the overlay's 0.25 s delay, so the overlay is already up when it
// returns.
TEST_F(ClanInfoFragmentTest, AReloadFailureShowsTheRepeatOfTheReload) {
    Player(-1);
    ClanInfoFragment& page = OpenClan("c9");  // not in the table
    EXPECT_EQ(log.Count("OnClanReloadFailed: 4; no such clan"), 1u);
    ASSERT_TRUE(ErrorShown(page));
    // The table is read at each request, so adding the clan now is enough for the repeat to
    // succeed.
    SetClan(ClanSpec{"c9"});
    page.Error()->OnRepeatButtonClick();
    Settle();
    EXPECT_EQ(Header(page).clanNameText->GetText(), "Clan c9");
}

// The main road: a player without a clan joins a public clan from its page.
class ClansMainRoad : public ClanPageHarness {};

// Follows one join from the press to the landing's feed and checks the order and the fields of the
// requests it causes.
TEST_F(ClansMainRoad, APlayerWithoutAClanJoinsAPublicClanFromItsPage) {
    ClanSpec target{"c2"};
    target.members = Json::array({Member("p2", 3, 500)});
    SetClan(target);
    Player(-1);
    ClanInfoFragment& page = OpenClan("c2");
    fake.Respond("clan-user/join-clan", {{"successful", true}});
    Player(1, "c2");
    // Marks where the join's own requests begin. The list also holds those of the connect and of
    // the page's first load.
    const size_t before = fake.RequestCount();
    PressJoin(page);
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: page ClanInfo closed (0)") > 0; }));
    // The landing reaches its feed after the page has closed, so both lines are awaited before the
    // requests are copied.
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: landing shows Feed") > 0; }));
    const auto requests = fake.Requests();
    std::vector<std::string> after;
    for (size_t i = before; i < requests.size(); ++i) after.push_back(requests[i].path);
    // Ends the test before the three indexed reads if fewer requests were sent.
    ASSERT_GE(after.size(), 3u);
    // The join must come first, then the player's record, then the main info.
    EXPECT_EQ(after[0], "/clan-user/join-clan");
    EXPECT_EQ(after[1], "/clan-user/view");
    EXPECT_EQ(after[2], "/clan-user/main-info");
    // The index is the count taken before the press, so this is the same request as the first
    // entry of after.
    const auto& join = requests[before];
    EXPECT_EQ(join.Field("player_id"), "p1");
    EXPECT_EQ(join.Field("clan_id"), "c2");
    EXPECT_EQ(join.Field("score"), "1234");
    EXPECT_TRUE(fake.TakeMismatches().empty());  // the signature held
    EXPECT_TRUE(core->State().IsUserInClan());
}

}  // namespace

namespace {

using Clans::UI::InfoType;
using Clans::UI::LandscapeSwitchController;

class LandscapeSwitchControllerTest : public clanpagetest::ClanPageHarness {};

// Builds a tab controller by hand on the opened page, wires it to the page and checks both sides:
// which types are raised and which root is visible afterwards.
TEST_F(LandscapeSwitchControllerTest, ATabTurningOnRaisesItsTypeAndThePageShowsItsRoot) {
    clanpagetest::ClanSpec spec{"c2"};
    SetClan(spec);
    Player(-1);
    ClanInfoFragment& page = OpenClan("c2");
    auto* holder = ui::CreateRect("Landscape", page.GetComponent<ui::RectTransform>(), {100, 100});
    // The holder stays inactive while the toggles and roots are assigned, so the controller comes
    // to life with its fields filled when the holder is switched on.
    holder->GetGameObject()->SetActive(false);
    auto toggle = [&](const char* name) { return ui::CreateRect(name, holder)->GetGameObject()->AddComponent<ui::Toggle>(); };
    auto root = [&](const char* name) { return ui::CreateRect(name, holder)->GetGameObject(); };
    auto* tabs = holder->GetGameObject()->AddComponent<LandscapeSwitchController>();
    tabs->info = toggle("Info");
    tabs->users = toggle("Users");
    tabs->requests = toggle("Requests");
    page.clanInfoRoot = root("InfoRoot");
    page.usersRoot = root("UsersRoot");
    page.requestsRoot = root("RequestsRoot");
    holder->GetGameObject()->SetActive(true);
    std::vector<InfoType> raised;
    // The listener both records the type and passes it to the page, so one click is seen from both
    // ends.
    tabs->OnTopTypeChanged().AddListener([&](InfoType type) {
        raised.push_back(type);
        page.OnTabChanged(type);
    });
    tabs->users->SetIsOn(true);
    tabs->users->SetIsOn(false);  // turning off raises nothing
    tabs->requests->SetIsOn(true);
    // Three switches give two entries: Users turned on, then Requests turned on.
    EXPECT_EQ(raised, (std::vector<InfoType>{InfoType::Users, InfoType::Requests}));
    EXPECT_EQ(tabs->TopType(), InfoType::Requests);
    EXPECT_EQ(page.CurrentTab(), InfoType::Requests);
    EXPECT_FALSE(Shown(page.clanInfoRoot));
    EXPECT_FALSE(Shown(page.usersRoot));
    EXPECT_TRUE(Shown(page.requestsRoot));
    // The same tab again changes nothing.
    page.requestsRoot->SetActive(false);
    // The root was hidden by hand just before. If the page applied the current tab a second time,
    // the root would show again, so its staying hidden proves the early exit.
    page.OnTabChanged(InfoType::Requests);
    EXPECT_FALSE(Shown(page.requestsRoot));
}

}  // namespace

namespace {

class ClanInfoFragmentWithoutAlerts : public clanpagetest::ClanPageHarness {
protected:
    // Set in the constructor, which runs before SetUp, so the environment is built without the
    // alerts feature.
    ClanInfoFragmentWithoutAlerts() { withAlerts = false; }
};

// Joining from another clan needs a confirmation, and here nothing can show one. The join then has
// to end as after a refusal by the player: no request, the loader stopped and the page still open.
TEST_F(ClanInfoFragmentWithoutAlerts, AJoinFromAnotherClanCountsAsCancelled) {
    ClanSpec own{"c1"};
    own.members = Json::array({Member("p1", 1, 10)});
    SetClan(own);
    SetClan(ClanSpec{"c2"});
    Player(1, "c1");
    ClanInfoFragment& page = OpenClan("c2");
    ASSERT_EQ(alerts, nullptr);
    auto* join = Header(page).GetJoinButtonController();
    const size_t before = fake.RequestCount();
    PressJoin(page);
    Seconds(0.7);
    EXPECT_TRUE(join->loaderAnimator->LoadingStarted());  // still stopping, as after a cancel
    Seconds(3);
    EXPECT_FALSE(join->loaderAnimator->LoadingStarted());
    EXPECT_TRUE(join->Button()->Interactable());
    EXPECT_EQ(fake.RequestCount(), before);
    EXPECT_EQ(Stack().CurrentFragment(), &page);
}

class ClanInfoFragmentWithoutClan : public clanpagetest::ClanPageHarness {};

// A page opened without a clan has nothing to load, so its overlay's repeat closes the page
// instead of trying again.
TEST_F(ClanInfoFragmentWithoutClan, ShowsTheErrorOverlayWhoseRepeatClosesThePage) {
    Player(-1);
    // The landing is opened directly because OpenClan would wrap an id in a clan, and this test
    // needs a null one.
    landing = &OpenLanding();
    const size_t views = PathCount("clan/view");
    Stack().ShowClanInfo(nullptr);
    auto* page = dynamic_cast<ClanInfoFragment*>(Stack().CurrentFragment());
    ASSERT_NE(page, nullptr);
    Settle();
    EXPECT_EQ(log.Count("ClanInfo: opened without a clan"), 1u);
    ASSERT_NE(page->Error(), nullptr);
    ASSERT_TRUE(page->Error()->Pending());
    page->Error()->OnRepeatButtonClick();
    ASSERT_TRUE(RunUntil([&] { return Stack().FragmentsCount() == 0; }));
    EXPECT_EQ(PathCount("clan/view"), views);  // it never loaded anything
}

}  // namespace

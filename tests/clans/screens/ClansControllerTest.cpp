/*
 * Checks when the clans screen opens a panel, which kind it picks and when it reports itself shown
 * or hidden. The shows list records those reports in order, so {true, false} means one full
 * opening and closing with nothing extra in between. Panels slide in and pages take time to close,
 * so the tests step frames or seconds between calls. A second fixture repeats the opening with a
 * landing slot that holds no panel, and the last test checks the texts and callbacks of the three
 * confirmation alerts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/screens/PlayerRegisterClanPanel.h"
#include "clans/widgets/ScreenHelpers.h"
#include "tests/clans/ClansScreensHarness.h"

namespace {

using clansscreenstest::ClansScreensHarness;
using Clans::UI::ClanPanel;

class ClansController : public ClansScreensHarness {
protected:
    void SetUp() override {
        // The base has to run first, since it sets up the core that the callback is added to. No
        // test has shown anything yet, so shows misses no report.
        ClansScreensHarness::SetUp();
        core->AddOnClansShowStateChanged([this](bool shown) { shows.push_back(shown); });
    }
    std::vector<bool> shows;
};

TEST_F(ClansController, TwoOpensMakeOnePanelAndOneTrueTheKindByRegistration) {
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered);
        // The core hands out its state as const. The cast lets the test set the registration
        // directly, without a server answer.
        Clans::State& state = const_cast<Clans::State&>(dynamic_cast<const Clans::State&>(core->State()));
        state.SetRegistered(registered);
        // Both rounds share one fixture, so the reports of the first must go before the second is
        // checked.
        shows.clear();
        core->Show(canvas->Clans());
        core->Show(canvas->Clans());
        EXPECT_EQ(shows, (std::vector<bool>{true}));
        ASSERT_EQ(Panels().size(), 1u);
        const std::string expected = registered ? "TestLandingPanel" : "PlayerRegisterClanPanel";
        EXPECT_EQ(Panels().front()->ClassName(), expected);
        EXPECT_EQ(Controller().CurrentPanel(), Panels().front());
        EXPECT_TRUE(log.Contains("Clans: panel " + expected + " opened"));
        // Outlasts the 0.2 s slide-in, so the panel is closed from its fully shown state.
        Seconds(0.5);
        Panels().front()->Close();
        Seconds(0.5);
        EXPECT_EQ(shows, (std::vector<bool>{true, false}));
        EXPECT_TRUE(Panels().empty());
    }
    // The log is not cleared between rounds: two rounds with one report each make 2, even though
    // Show was called four times.
    EXPECT_EQ(log.Count("Clans: shown"), 2u);
    EXPECT_EQ(log.Count("Clans: hidden"), 2u);
}

TEST_F(ClansController, PanelClosedIsIgnoredWhenHiddenOrFromAPanelThatIsNotCurrent) {
    Controller().PanelClosed(nullptr);
    core->Show(canvas->Clans());
    ClanPanel* current = Controller().CurrentPanel();
    // A real panel under the same canvas, but not the one the controller opened. Its closing must
    // not hide the screen.
    auto* stranger = engine::Instantiate(LandingTemplate(), canvas->Clans().object.Get())->GetComponent<ClanPanel>();
    Controller().PanelClosed(stranger);
    Controller().PanelClosed(nullptr);
    EXPECT_TRUE(Controller().IsShowed());
    EXPECT_EQ(Controller().CurrentPanel(), current);
    EXPECT_EQ(shows, (std::vector<bool>{true}));
}

TEST_F(ClansController, BackDuringTheSlideInIsConsumedAndTheClosedPanelReportsHidden) {
    core->Show(canvas->Clans());
    ClanPanel* panel = Controller().CurrentPanel();
    Frames(2);  // 0.1 s into the 0.2 s slide-in
    // The key press is taken, so it goes no further, yet nothing closes: a panel still sliding in
    // also refuses a close request.
    EXPECT_TRUE(panel->OnBackPress());
    EXPECT_FALSE(panel->CloseRequest());
    Seconds(0.5);
    EXPECT_EQ(Controller().CurrentPanel(), panel);
    EXPECT_TRUE(Controller().IsShowed());
    PressBack();  // shown now: the back key closes it
    Seconds(0.5);
    EXPECT_FALSE(Controller().IsShowed());
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
}

TEST_F(ClansController, AFragmentsPanelWhoseLastPageClosesReportsHiddenAtOnce) {
    core->ShowFragment(canvas->ClansFragment(), FragmentKind::PlayerEdit);
    ASSERT_EQ(Panels().size(), 1u);
    auto* panel = dynamic_cast<Clans::UI::FragmentsPanel*>(Panels().front());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.Contains("Clans: panel FragmentsPanel opened"));
    EXPECT_TRUE(log.Contains("Clans: page PlayerEdit opened (1)"));
    Seconds(0.3);
    panel->fragmentsController->CurrentFragment()->CloseRequest();
    EXPECT_TRUE(log.Contains("Clans: page PlayerEdit closed (0)"));
    // Together with the next wait this brackets the report: still shown 0.2 s after the close,
    // hidden by 0.25 s. No further slide-out of the panel is added on top.
    Seconds(0.2);
    EXPECT_TRUE(Controller().IsShowed());
    Seconds(0.05);  // 0.21 s after the close: the stack's closed event ends the panel at once
    EXPECT_FALSE(Controller().IsShowed());
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
    // Hidden is reported first; the panel object is gone only a frame later.
    Frames(1);
    EXPECT_TRUE(Panels().empty());
}

// A panel of a page that does not open would stay over the game with nothing to close it.
TEST_F(ClansController, AKindWithoutAPageOpensNothing) {
    core->ShowFragment(canvas->ClansFragment(), FragmentKind::ClanTop);
    core->ShowFragment(canvas->ClansFragment(), "no such page", {}, true);
    Frames(1);
    EXPECT_FALSE(Controller().IsShowed());
    EXPECT_TRUE(Panels().empty());
    // Not even a true followed by a false: the kind is turned down before the screen counts as
    // shown.
    EXPECT_TRUE(shows.empty());
}

class ClansControllerWithoutLanding : public ClansController {
protected:
    void SetUp() override {
        // Must be set before the base SetUp, which prepares the screens.
        withLanding = false;
        ClansController::SetUp();
    }
    // The screens fill an empty landing slot with their template; a slot holding no panel
    // stands for a build without one.
    Clans::ClanFullSettings Settings() override {
        Clans::ClanFullSettings settings = ClansController::Settings();
        settings.configuration->panels.landing = Holder();
        return settings;
    }
};

TEST_F(ClansControllerWithoutLanding, AnEmptySlotOpensNothingAndWarnsOnce) {
    // A registered player is led to the landing panel, the very one that has no template here. The
    // second Show fails the same way but must not log the warning again.
    Connect(true);
    core->Show(canvas->Clans());
    core->Show(canvas->Clans());
    EXPECT_FALSE(Controller().IsShowed());
    EXPECT_TRUE(Panels().empty());
    EXPECT_EQ(log.Count("No template for the landing panel"), 1u);
}

TEST_F(ClansControllerWithoutLanding, ARegistrationWithNoLandingToShowClosesTheScreen) {
    fake.Respond("clan-user/view", {{"state", 3}});
    Connect(false);
    core->Show(canvas->Clans());
    auto* panel = dynamic_cast<Clans::UI::PlayerRegisterClanPanel*>(Controller().CurrentPanel());
    ASSERT_NE(panel, nullptr);
    Seconds(0.5);
    panel->nameInput->SetText("Miner42");
    panel->ValidateInput("Miner42");
    Frames(2);
    panel->SaveRequest();
    // Saving waits for the server's answer, after which the player would move on to the landing
    // panel. With none to show, the screen closes, and the registration still stands.
    ASSERT_TRUE(RunUntil([&] { return !Controller().IsShowed(); }));
    EXPECT_TRUE(core->State().Registered());
    EXPECT_EQ(shows, (std::vector<bool>{true, false}));
}

// Has the same name as the class it tests, which is why the builders below are written with their
// full namespace.
class AlertsBuilder : public ClansScreensHarness {};

TEST_F(AlertsBuilder, TheThreeConfirmations) {
    using Build = std::function<std::shared_ptr<YesNoAlert>(Block<>, Block<>)>;
    struct Case {
        Build build;
        AlertType type;
        const char *header, *message, *action;
    };
    // The kick alert also needs a player name, so a lambda supplies it to fit the common
    // signature. The name contains "{1}", which must reach the message unchanged and not be
    // treated as a placeholder.
    const std::vector<Case> cases = {
        {Clans::UI::AlertsBuilder::CreateLeaveClanAlert, AlertType::Negative, "Leave the clan?",
         "You will leave your clan and its chat.", "Leave"},
        {Clans::UI::AlertsBuilder::CreateDestroyClanAlert, AlertType::Destructive, "Disband the clan?",
         "The clan and its chat will be gone for every member.", "Disband"},
        {[](Block<> ok, Block<> cancel) { return Clans::UI::AlertsBuilder::CreateKickUserAlert("Miner {1}", ok, cancel); },
         AlertType::Negative, "Remove the player?", "Miner {1} will be removed from the clan.", "Remove"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each alert starts from zero and exactly one call per
        // callback is expected.
        int accepted = 0, cancelled = 0;
        auto alert = c.build([&] { ++accepted; }, [&] { ++cancelled; });
        EXPECT_EQ(alert->type, c.type);
        EXPECT_EQ(alert->header, c.header);
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->actionButtonText, c.action);
        EXPECT_EQ(alert->cancelButtonText, "Cancel");
        alert->onActionCallback();
        alert->onCancelCallback();
        EXPECT_EQ(accepted, 1);
        EXPECT_EQ(cancelled, 1);
    }
}

}  // namespace

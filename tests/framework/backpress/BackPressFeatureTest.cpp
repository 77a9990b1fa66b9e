/*
 * Follows a back press from the device key or a direct ProcessPress call, through the listeners
 * from newest to oldest, to the exit question that appears when none of them consumes it. The view
 * of a shown alert is itself a listener, so the fixture builds the alerts and back press features
 * together behind DOZA. DOZA keeps global state, which is why it is reset around each test.
 * Nothing is delivered until Enable is called.
 */
#include <gtest/gtest.h>

#include "framework/alerts/AlertsFeature.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/core/DOZA.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

struct Listener : IBackPressListener {
    Listener(std::vector<std::string>& t, std::string n, bool c) : trace(t), name(std::move(n)), consume(c) {}
    bool OnBackPress() override {
        trace.push_back(name);
        // Runs after the name is recorded, so the trace is complete even if the callback removes
        // this listener.
        if (onPress) onPress();
        return consume;
    }
    std::vector<std::string>& trace;
    std::string name;
    bool consume;
    std::function<void()> onPress;
};

struct BackPressFixture : ::testing::Test {
    engine::Engine engine;
    fakes::ManualRoot root;
    GCConfig config;
    BackPressFeature* backPress = nullptr;
    AlertsFeature* alerts = nullptr;
    std::vector<std::string> trace;

    void SetUp() override {
        // Clears what an earlier test may have left behind, so that InternalInit starts from an
        // empty state.
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            auto a = std::make_unique<AlertsFeature>(nullptr);
            auto b = std::make_unique<BackPressFeature>();
            // The raw pointers are taken before the moves below; afterwards the storage owns both
            // features.
            alerts = a.get();
            backPress = b.get();
            list.push_back(std::move(a));
            list.push_back(std::move(b));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        FeaturesInitData data;
        data.alertsRoot = AlertsRoot{true, "alerts"};
        // The alerts get their root first, since the exit question needs it to become visible.
        alerts->Initialize(data, nullptr, nullptr);
        backPress->Initialize(data, nullptr, nullptr);
    }
    // Runs before the fixture's members are destroyed, while the config and root that DOZA was
    // given by address still exist.
    void TearDown() override { DOZA::Reset(); }
};

TEST_F(BackPressFixture, PressesBeforeEnableDoNothingThenTheNewestListenerIsAskedFirst) {
    Listener a(trace, "A", true), b(trace, "B", false);
    EXPECT_TRUE(backPress->AddListener(&a));
    EXPECT_TRUE(backPress->AddListener(&b));
    // A second registration is refused; otherwise "B" would appear twice in the trace.
    EXPECT_FALSE(backPress->AddListener(&b));
    backPress->ProcessPress();
    EXPECT_TRUE(trace.empty());
    backPress->Enable();
    backPress->ProcessPress();
    // B is asked first and returns false, so A gets the press too. A consumes it, and no exit
    // question opens.
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(alerts->CurrentAlert(), nullptr);
}

TEST_F(BackPressFixture, AListenerThatRemovesItselfPassesTheNextPressToTheOneBelow) {
    backPress->Enable();
    Listener a(trace, "A", true), b(trace, "B", true);
    // The listener leaves the list while the press is still being handled. It also consumes that
    // press, so A is not reached until the next one.
    b.onPress = [&] { backPress->RemoveListener(&b); };
    backPress->AddListener(&a);
    backPress->AddListener(&b);
    backPress->ProcessPress();
    backPress->ProcessPress();
    EXPECT_EQ(trace, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(backPress->RemoveListener(&b));
}

TEST_F(BackPressFixture, AnUnconsumedPressAsksToLeaveAndConfirmingRunsTheExitHandlersAndQuits) {
    backPress->Enable();
    int exits = 0;
    backPress->OnExit().Add([&] { ++exits; });
    backPress->ProcessPress();
    auto* view = dynamic_cast<YesNoAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->header, "DOZA_EXIT_HEADER");
    EXPECT_EQ(view->Model()->type, AlertType::Negative);
    backPress->ProcessPress();  // the alert's view is the newest listener: cancel
    EXPECT_EQ(alerts->CurrentAlert(), nullptr);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    backPress->ProcessPress();  // the same alert again
    // The cancelled view is gone, so the pointer has to be fetched again for the new one.
    view = dynamic_cast<YesNoAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    view->Action();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(engine::Application::IsQuitRequested());
}

TEST_F(BackPressFixture, TheDevicesBackKeyReachesTheListenersOncePerPressWhileEnabled) {
    Listener a(trace, "A", true);
    backPress->AddListener(&a);
    engine::Input::PressKey(engine::KeyCode::Escape);  // before the end of start-up: not polled
    // Ticks make the engine look at its keys. These two let the early press pass, so it cannot
    // show up after Enable.
    engine.Tick(0.02);
    engine.Tick(0.02);
    EXPECT_TRUE(trace.empty());
    backPress->Enable();
    engine::Input::PressKey(engine::KeyCode::Escape);
    engine::Input::PressKey(engine::KeyCode::Escape);  // two presses between frames: two frames
    engine.Tick(0.02);
    EXPECT_EQ(trace.size(), 1u);
    // Still down in the frame that delivered it; the second press is held back for the next Tick.
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    engine.Tick(0.02);
    // Two spare frames: a key that repeated without a new press would push the count above 2.
    engine.Tick(0.02);
    engine.Tick(0.02);
    EXPECT_EQ(trace.size(), 2u);
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    // With no listener left, the same key now leads to the exit question.
    backPress->RemoveListener(&a);
    engine::Input::PressKey(engine::KeyCode::Escape);
    engine.Tick(0.02);
    auto* view = dynamic_cast<YesNoAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->header, "DOZA_EXIT_HEADER");
}

}  // namespace

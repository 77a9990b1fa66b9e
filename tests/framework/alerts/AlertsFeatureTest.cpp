/*
 * Drives the alert queue from outside: the tests add alert models, downcast the current view to
 * reach its buttons, press them and check which alert comes next. An alert shows only once a
 * filled root is set, so most tests call Initialize with WithRoot() first. Texts that would appear
 * on screen are read from the engine log, so a LogCapture has to exist before the alert it should
 * record is shown.
 */
#include <gtest/gtest.h>

#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "platform/engine/Log.h"

namespace {

// A default AlertsRoot{} leaves alerts waiting in the queue, so tests that need a view pass this
// filled one.
FeaturesInitData WithRoot() {
    FeaturesInitData data;
    data.alertsRoot = AlertsRoot{true, "alerts"};
    return data;
}

TEST(ErrorAlert, TheCodeIsAppendedUnlessZero) {
    EXPECT_EQ(ErrorAlert("T", "Desc", "B", nullptr, 0).desc, "Desc");
    EXPECT_EQ(ErrorAlert("T", "Desc", "B", nullptr, 404).desc, "Desc\n\n(Error: 404)");
    // A negative code is still a code: the check is for zero, not for greater than zero.
    EXPECT_EQ(ErrorAlert("T", "Desc", "B", nullptr, -1).desc, "Desc\n\n(Error: -1)");
}

TEST(AlertsFeature, AnAlertQueuedBeforeTheRootIsShownWhenTheRootIsSet) {
    engine::LogCapture log;
    AlertsFeature alerts(nullptr);
    int retries = 0;
    // The empty root passed here is not enough to show a view, so the alert waits until Initialize
    // brings a usable one.
    alerts.ShowInitError(-1, InitErrorCause::Connection, AlertsRoot{}, [&] { ++retries; });
    EXPECT_EQ(alerts.CurrentAlert(), nullptr);
    EXPECT_EQ(alerts.QueuedCount(), 1u);
    alerts.Initialize(WithRoot(), nullptr, nullptr);
    ASSERT_NE(alerts.CurrentAlert(), nullptr);
    // The -1 given to ShowInitError ends up in the description, and the bracketed button is logged
    // because the alert has a callback.
    EXPECT_TRUE(log.Contains("ErrorAlert: DOZA_INIT_ERROR_TITLE | DOZA_INIT_ERROR_DESC\n\n(Error: -1) | [DOZA_INIT_ERROR_BTN]"));
    auto* view = dynamic_cast<ErrorAlertView*>(alerts.CurrentView());
    ASSERT_NE(view, nullptr);
    view->Accept();
    // Accept released the alert and its view may be gone, so the pointer is cleared before anyone
    // can use it again.
    view = nullptr;
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(alerts.CurrentAlert(), nullptr);
}

TEST(AlertsFeature, OneAtATimeInQueueOrderAndAnAlertQueuedByAButtonWaitsForTheRelease) {
    engine::LogCapture log;
    AlertsFeature alerts(nullptr);
    alerts.Initialize(WithRoot(), nullptr, nullptr);
    int actions = 0;
    auto first = std::make_shared<YesNoAlert>(AlertType::Negative, "H1", "M1", "OK", "NO",
                                              [&] {
                                                  ++actions;
                                                  alerts.AddAlert(std::make_shared<ErrorAlert>("T3", "D3", "B3", nullptr, 0));
                                                  // The alert on screen is not counted: T2 was already
                                                  // waiting and T3 has just joined, which makes 2.
                                                  EXPECT_EQ(alerts.QueuedCount(), 2u);  // waits for the release
                                              },
                                              nullptr);
    alerts.AddAlert(first);
    alerts.AddAlert(std::make_shared<ErrorAlert>("T2", "D2", "B2", [] {}, 0));
    // A null alert is ignored. Had it been queued, the count inside the callback would be 3.
    alerts.AddAlert(nullptr);
    EXPECT_EQ(alerts.CurrentAlert(), first);
    auto* yesNo = dynamic_cast<YesNoAlertView*>(alerts.CurrentView());
    ASSERT_NE(yesNo, nullptr);
    // The first press releases the alert, so this reference keeps the view alive for the second
    // call through the raw pointer.
    auto keep = alerts.CurrentView()->shared_from_this();
    yesNo->Action();
    yesNo->Action();  // a double press runs the callback once
    EXPECT_EQ(actions, 1);
    auto* error = dynamic_cast<ErrorAlertView*>(alerts.CurrentView());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Model()->title, "T2");
    EXPECT_TRUE(error->OnBackPress());  // swallowed
    EXPECT_EQ(alerts.CurrentView(), error);
    error->Accept();
    EXPECT_EQ(dynamic_cast<ErrorAlertView*>(alerts.CurrentView())->Model()->title, "T3");
}

TEST(AlertsFeature, AnAlertWithoutAViewIsDroppedAndTheNextOneShows) {
    // A model type the feature has no view for; being local, it cannot be matched by accident.
    struct Unknown : Alert {};
    AlertsFeature alerts(nullptr);
    alerts.Initialize(WithRoot(), nullptr, nullptr);
    engine::LogCapture log;
    alerts.AddAlert(std::make_shared<Unknown>());
    EXPECT_EQ(alerts.CurrentAlert(), nullptr);
    // The dropped alert must not keep the queue occupied, or this one would wait forever.
    alerts.AddAlert(std::make_shared<ErrorAlert>("T", "D", "B", nullptr, 0));
    EXPECT_NE(alerts.CurrentAlert(), nullptr);
    EXPECT_TRUE(log.Contains("ErrorAlert: T | D"));
    EXPECT_FALSE(log.Contains("[B]"));  // no callback: no button
}

TEST(AlertsFeature, HeadlessRateAlertsArePostponedOrClosedAndConsentSignsUpUntilItSucceeds) {
    engine::LogCapture log;
    AlertsFeature alerts(nullptr);
    alerts.Initialize(WithRoot(), nullptr, nullptr);
    int rated = 0;
    int postponed = 0;
    int signUps = 0;
    // Copies of the view's callbacks, kept so that the test can answer a request late or twice.
    Block<> succeed;
    FailBlock fail;
    // Without a screen the alert answers itself inside AddAlert, so the counters can be checked
    // right after it.
    alerts.AddAlert(std::make_shared<RateAlert>([&](int) { ++rated; }, [&] { ++postponed; }, false));
    alerts.AddAlert(std::make_shared<BadRateAlert>(true));
    EXPECT_EQ(postponed, 1);
    EXPECT_EQ(rated, 0);
    EXPECT_EQ(alerts.CurrentAlert(), nullptr);  // each released the queue as it answered
    EXPECT_TRUE(log.Contains("RateAlert: postponed"));
    EXPECT_TRUE(log.Contains("BadRateAlert: closed"));

    alerts.AddAlert(std::make_shared<GDPRAlert>([&](Block<> onSuccess, FailBlock onFail) {
        ++signUps;
        succeed = onSuccess;
        fail = onFail;
    }));
    alerts.AddAlert(std::make_shared<ErrorAlert>("Next", "d", "b", [] {}, 0));
    auto* consent = dynamic_cast<GDPRAlertView*>(alerts.CurrentView());
    ASSERT_NE(consent, nullptr);
    // The first request starts when the view is shown, before the test calls SignUp.
    EXPECT_EQ(signUps, 1);
    consent->SignUp();  // one request at a time
    EXPECT_EQ(signUps, 1);
    // A failure ends the request but not the alert, which is what lets the later SignUp send
    // request number 2.
    fail(7, "offline");
    fail(7, "again");  // a second answer to the same request is ignored
    EXPECT_TRUE(log.Contains("GDPRAlert: DOZA_GDPR_SIGN_UP_ERROR (code 7)"));
    EXPECT_TRUE(consent->OnBackPress());  // swallowed: only signing up leaves it
    EXPECT_EQ(alerts.CurrentView(), consent);
    consent->SignUp();
    EXPECT_EQ(signUps, 2);
    // The second request has overwritten both stored callbacks, so this answers that one and
    // closes the consent view.
    succeed();
    ASSERT_NE(dynamic_cast<ErrorAlertView*>(alerts.CurrentView()), nullptr);
    EXPECT_EQ(static_cast<ErrorAlertView*>(alerts.CurrentView())->Model()->title, "Next");
    succeed();  // late answers after the view is gone are dropped
    fail(1, "late");
    EXPECT_EQ(static_cast<ErrorAlertView*>(alerts.CurrentView())->Model()->title, "Next");
}

TEST(AlertsFeature, HeadlessBonusAlertsCloseSoTheAlertsBehindThemShow) {
    engine::LogCapture log;
    AlertsFeature alerts(nullptr);
    alerts.Initialize(WithRoot(), nullptr, nullptr);
    alerts.AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{25, false}));
    alerts.AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{0, true}));
    alerts.AddAlert(std::make_shared<ErrorAlert>("After", "d", "b", [] {}, 0));
    EXPECT_TRUE(log.Contains("BonusAlert: +25; taken"));
    EXPECT_TRUE(log.Contains("BonusAlert: +0 and more; taken"));
    auto* error = dynamic_cast<ErrorAlertView*>(alerts.CurrentView());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Model()->title, "After");
    // The error alert is on screen and no longer waiting, so the count is 0.
    EXPECT_EQ(alerts.QueuedCount(), 0u);
}

}  // namespace

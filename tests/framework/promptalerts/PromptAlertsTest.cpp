/*
 * Plays the prompt alerts through the real AlertsFeature: an added alert gets its view under the
 * alerts root, taps and direct handler calls act on the view, and CurrentAlert shows when the
 * queue has moved on. Time passes through the UiDriver in frames of 0.05 s, so slides and fades
 * are stepped by Run. The moment of release differs by view: the rating alert frees the queue at
 * the tap, the consent alert at the end of its fade-out, and the forced update when its view is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/rate/RateFeature.h"
#include "framework/promptalerts/PromptAlertViews.h"
#include "framework/promptalerts/PromptAlerts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/framework/AlertsTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

using alertstest::BackStack;

class PromptAlertsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "promptalerts";
        engine_ = std::make_unique<engine::Engine>(options);
        DOZA::Reset();
        DOZA::InternalInit(&config_, &frameworkRoot_, [](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> features;
            RateFeatureConfig rate;
            // Lights stars 0 to 3 when the rating view opens, which the first test checks as j <
            // 4.
            rate.defaultStars = 4;
            features.push_back(std::make_unique<RateFeature>(&rate));
            // The cast gives the null a definite pointer type, which picks the constructor taking
            // a LocalizationFeatureConfig.
            features.push_back(std::make_unique<LocalizationFeature>(static_cast<const LocalizationFeatureConfig*>(nullptr)));
            features.push_back(std::make_unique<AlertsFeature>(nullptr));
            features.push_back(std::make_unique<NotificationsFeature>());
            return std::make_unique<FeatureStorage>(std::move(features));
        });
        root_ = alertstest::MakeAlertsRoot();
        alerts_ = FeatureStorageUtils::Get<AlertsFeature>();
        PromptAlerts::Install(*alerts_);
        alertstest::PlaceAlerts(*alerts_, back_, root_);
        driver_ = std::make_unique<ui::testing::UiDriver>(*engine_, 0.05);
    }
    void TearDown() override {
        // The driver was built on the engine, so it goes before it.
        driver_.reset();
        engine_.reset();
        DOZA::Reset();
    }
    void Run(double seconds) { driver_->Frames(static_cast<int>(seconds / 0.05 + 0.5)); }
    template <class V>
    V* Top() const {
        // The search runs from the last child back and skips objects already being destroyed, so a
        // closed view that awaits removal is not returned. Children without a V are passed over,
        // and the result is null when none has one.
        const auto& children = root_->GetGameObject()->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->IsDestroying())
                if (auto* v = (*it)->GetComponent<V>()) return v;
        return nullptr;
    }

    GCConfig config_;
    fakes::ManualRoot frameworkRoot_;
    std::unique_ptr<engine::Engine> engine_;
    ui::RectTransform* root_ = nullptr;
    AlertsFeature* alerts_ = nullptr;
    std::unique_ptr<ui::testing::UiDriver> driver_;
    BackStack back_;
};

TEST_F(PromptAlertsTest, ARateTapLightsNothingNewCallsBackWithTheStarsAndClosesAtOnce) {
    std::vector<int> rated;
    int postponed = 0;
    alerts_->AddAlert(std::make_shared<RateAlert>([&](int stars) { rated.push_back(stars); }, [&] { ++postponed; }, true));
    alerts_->AddAlert(std::make_shared<BadRateAlert>(false));
    Run(0.5);
    auto* view = Top<RateAlertController>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->rateOnStars.size(), 5u);
    for (size_t j = 0; j < 5; ++j) EXPECT_EQ(view->rateOnStars[j]->ActiveSelf(), j < 4) << j;
    EXPECT_TRUE(view->overlay->ActiveSelf());
    EXPECT_FALSE(back_.Press());  // not a back-button listener
    // Index 2 is the third star, so the callback gets 3.
    ASSERT_TRUE(driver_->Click(view->rateButtons[2]->GetGameObject()));
    EXPECT_EQ(rated, (std::vector<int>{3}));
    EXPECT_TRUE(dynamic_cast<BadRateAlert*>(alerts_->CurrentAlert().get()) != nullptr);  // released at once
    // The view is on its way out but still exists, so its handlers can still be called; neither a
    // second rating nor a postponement may get through.
    view->OnRateButtonClick(5);  // already hiding
    view->OnCancelButtonClick();
    EXPECT_EQ(rated.size(), 1u);
    EXPECT_EQ(postponed, 0);
    // A Ref turns false once its object is destroyed, where the raw pointer would dangle.
    engine::Ref<RateAlertController> ref(view);
    Run(0.5);
    EXPECT_FALSE(ref);  // slid out and destroyed

    auto* bad = Top<BadRateAlertController>();
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->overlay->ActiveSelf());
    engine::LogCapture log;
    bad->OnWriteMessageButtonClick();  // no core defaults: nothing to write to, the alert still closes
    EXPECT_TRUE(log.Contains("No support mail address"));
    EXPECT_EQ(alerts_->CurrentAlert(), nullptr);
}

TEST_F(PromptAlertsTest, ARateCallbackThatHidesTheViewItselfIsNotHiddenTwice) {
    // Captured by reference and filled in after the view appears; the callback does not run before
    // that.
    RateAlertController* view = nullptr;
    int rated = 0;
    alerts_->AddAlert(std::make_shared<RateAlert>(
        [&](int) {
            ++rated;
            view->Hide();
        },
        nullptr, false));
    Run(0.5);
    view = Top<RateAlertController>();
    ASSERT_NE(view, nullptr);
    // A second hide would start a second slide-out, so the tween count may grow by just one
    // although the callback closes the view before the click handler has finished.
    const size_t tweensBefore = tween::ActiveCount();
    view->OnRateButtonClick(1);
    EXPECT_EQ(rated, 1);
    EXPECT_EQ(tween::ActiveCount(), tweensBefore + 1);  // one slide-out
    EXPECT_EQ(alerts_->CurrentAlert(), nullptr);
}

TEST_F(PromptAlertsTest, ConsentSignUpRunsOneRequestAFailureWarnsAndTheRetryCloses) {
    int requests = 0;
    Block<> succeed;
    FailBlock fail;
    alerts_->AddAlert(std::make_shared<GDPRAlert>([&](Block<> onSuccess, FailBlock onFail) {
        ++requests;
        // Kept so the test can answer later; the retry overwrites both, and succeed() below
        // answers the second request.
        succeed = onSuccess;
        fail = onFail;
    }));
    Run(0.3);
    auto* view = Top<GDPRAlertController>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(back_.Press());  // swallowed
    EXPECT_NE(alerts_->CurrentAlert(), nullptr);
    ASSERT_TRUE(driver_->Click(view->signUpButton->GetGameObject()));
    EXPECT_FALSE(view->signUpButton->Interactable());
    // Called directly, this bypasses the disabled button, so the handler itself has to refuse a
    // second request while one is running.
    view->OnSignUpButtonClick();  // a second quick tap
    Run(1.5);                     // the loader is fully shown
    EXPECT_EQ(requests, 1);

    fail(7, "offline");
    fail(7, "again");  // a second answer to the same request is ignored
    auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>();
    // No notification view is attached in this fixture, so the toast stays in the queue to be
    // inspected.
    ASSERT_EQ(toasts->Queue().size(), 1u);
    EXPECT_EQ(toasts->Queue().front().type, NotificationType::Warning);
    EXPECT_EQ(toasts->Queue().front().message, "DOZA_GDPR_SIGN_UP_ERROR");
    Run(1.5);
    EXPECT_TRUE(view->signUpButton->Interactable());
    EXPECT_NE(alerts_->CurrentAlert(), nullptr);

    view->OnSignUpButtonClick();
    Run(1.5);
    EXPECT_EQ(requests, 2);
    succeed();
    EXPECT_NE(alerts_->CurrentAlert(), nullptr);  // released at the end of the fade-out
    Run(0.3);
    EXPECT_EQ(alerts_->CurrentAlert(), nullptr);
    EXPECT_TRUE(back_.listeners.empty());
    // This belongs to the second request, which has already succeeded, so the queue keeps just the
    // toast from the first failure.
    fail(1, "late");  // an answer after the view is gone is dropped
    EXPECT_EQ(toasts->Queue().size(), 1u);
}

TEST_F(PromptAlertsTest, TheForcedUpdateAlertSwallowsTheBackButtonAndStays) {
    alerts_->AddAlert(AppUpdateAlert::Instance());
    alerts_->AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{1, false}));
    Run(0.3);
    auto* view = Top<AppUpdateAlertController>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(AppUpdateAlert::Instance(), AppUpdateAlert::Instance());
    EXPECT_TRUE(back_.Press());
    engine::LogCapture log;
    view->OnStoreButtonClick();
    EXPECT_TRUE(log.Contains("No store link"));
    Run(1.0);
    EXPECT_EQ(Top<AppUpdateAlertController>(), view);
    // The bonus alert is the one counted; the alert on screen is not part of QueuedCount.
    EXPECT_EQ(alerts_->QueuedCount(), 1u);
    // Destroying it releases the queue.
    engine::DestroyImmediate(view->GetGameObject());
    EXPECT_TRUE(dynamic_cast<BonusAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    EXPECT_TRUE(back_.listeners.empty());
}

}  // namespace

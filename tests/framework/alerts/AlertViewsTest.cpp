/*
 * Drives the alert queue and its views through a simulated engine, frame by frame, and checks what
 * is shown, when the queue moves on and what happens to each view afterwards. The fixture places
 * an alerts service under a root object with a back-press stack; tests add alerts, advance time
 * with Run, find the front view with Top and press its buttons. Confirmation views go back to a
 * pool after sliding out, whereas error and award views are destroyed. The last tests tear down
 * the service while a view is still on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/assets/UICache.h"
#include "framework/alerts/AlertViews.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/CoreAlertsParams.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/framework/AlertsTestSupport.h"

namespace {

using Korvel::Dodevirur::EditableAtlas;
using Korvel::GameCore::Graphic::UICache;

using alertstest::BackStack;

class AlertViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "alertviews";
        engine_ = std::make_unique<engine::Engine>(options);
        auto atlas = std::make_shared<EditableAtlas>();
        for (const char* name : {"alert_btn_positive", "alert_btn_negative", "alert_btn_destructive"}) {
            auto s = std::make_shared<ui::Sprite>();
            s->name = name;
            atlas->AddSprite(s);
        }
        // The cache is a shared instance, so TearDown has to unregister this atlas or it would
        // carry over into the next test.
        UICache::Instance().RegisterAtlas("core", atlas);
        root_ = alertstest::MakeAlertsRoot();
        alerts_ = std::make_unique<AlertsFeature>(nullptr);
        alertstest::PlaceAlerts(*alerts_, back_, root_);
        driver_ = std::make_unique<ui::testing::UiDriver>(*engine_, 0.05);
    }
    void TearDown() override {
        // The driver refers to the engine and so goes first. Resetting alerts_ does nothing in the
        // tests that already dropped the service.
        driver_.reset();
        engine_.reset();
        alerts_.reset();
        UICache::Instance().UnregisterAtlas("core");
    }
    // The step is 0.05 s, and adding 0.5 rounds to the nearest frame: 0.15 / 0.05 can land just
    // under 3 in floating point and would be cut to 2 without it. Run(0.3) is 6 frames.
    void Run(double seconds) { driver_->Frames(static_cast<int>(seconds / 0.05 + 0.5)); }
    // The topmost alert view of type V under the root, or null.
    template <class V>
    V* Top() const {
        const auto& children = root_->GetGameObject()->Children();
        // Later siblings come first, so a new view is found ahead of an older one still sliding
        // out. Pooled views are inactive and views being destroyed can linger as children, hence
        // both checks.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->ActiveInHierarchy() && !(*it)->IsDestroying())
                if (auto* v = (*it)->GetComponent<V>()) return v;
        return nullptr;
    }
    size_t ViewCount() const { return root_->GetGameObject()->ChildCount(); }
    // Both callbacks hold the trace pointer, so the vector must outlive any press. Confirmation
    // views show their header in upper case, so a test that compares header text needs one such as
    // A that this leaves unchanged.
    std::shared_ptr<YesNoAlert> YesNo(const std::string& header, std::vector<std::string>* trace,
                                      AlertType type = AlertType::Negative) {
        return std::make_shared<YesNoAlert>(type, header, "message", "ok", "cancel",
                                            [trace, header] { trace->push_back(header + " ok"); },
                                            [trace, header] { trace->push_back(header + " cancel"); });
    }

    std::unique_ptr<engine::Engine> engine_;
    ui::RectTransform* root_ = nullptr;
    std::unique_ptr<AlertsFeature> alerts_;
    std::unique_ptr<ui::testing::UiDriver> driver_;
    // Declared after alerts_ and so destroyed before it by default; TearDown releases the service
    // earlier, while this stack still exists.
    BackStack back_;
};

TEST_F(AlertViewsTest, AlertsShowOneAtATimeInQueueOrderAndEachKindReleasesAtItsOwnPoint) {
    std::vector<std::string> trace;
    int accepted = 0;
    alerts_->AddAlert(YesNo("A", &trace));
    alerts_->AddAlert(std::make_shared<ErrorAlert>("B", "desc", "retry", [&] { ++accepted; }, 0));
    alerts_->AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{25, false}));
    alerts_->AddAlert(YesNo("D", &trace));
    EXPECT_EQ(alerts_->QueuedCount(), 3u);
    Run(0.3);  // started, shown at the end of that frame, slid in
    auto* a = Top<YesNoAlertController>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->header->GetText(), "A");
    EXPECT_EQ(a->content->AnchoredPosition(), (engine::Vector2{0, 0}));
    ASSERT_TRUE(driver_->Click(a->okButton->GetGameObject()));
    EXPECT_EQ(trace, (std::vector<std::string>{"A ok"}));
    // Released at the press, while it still slides out: the error alert is current.
    EXPECT_TRUE(dynamic_cast<ErrorAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    Run(0.3);
    auto* b = Top<ErrorAlertController>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(alerts_->Screens().PoolSize(), 1u);  // A is back in the pool
    EXPECT_FALSE(a->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(driver_->Click(b->acceptButton->GetGameObject()));
    EXPECT_EQ(accepted, 1);
    // The error alert holds the queue through its 0.2 s fade-out.
    EXPECT_TRUE(dynamic_cast<ErrorAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    // Two frames bring the 0.2 s fade to about 0.1 s; the three after that take it to about 0.25
    // s, past its end.
    Run(0.1);
    EXPECT_TRUE(dynamic_cast<ErrorAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    Run(0.15);
    EXPECT_TRUE(dynamic_cast<BonusAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    Run(0.3);
    auto* c = Top<AwardAlertController>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->currencyText->GetText(), "+25");
    EXPECT_TRUE(c->currencyRewardContainer->ActiveSelf());
    ASSERT_TRUE(driver_->Click(c->takeButton->GetGameObject()));
    // The award releases as its hide starts; the next confirmation reuses the pooled view.
    EXPECT_TRUE(dynamic_cast<YesNoAlert*>(alerts_->CurrentAlert().get()) != nullptr);
    // D took A's view out of the pool within the same press, with no frame in between.
    EXPECT_EQ(alerts_->Screens().PoolSize(), 0u);
    EXPECT_EQ(Top<YesNoAlertController>(), a);
    EXPECT_EQ(a->header->GetText(), "D");
    Run(0.5);
    EXPECT_EQ(ViewCount(), 1u);  // the error and award views are destroyed
}

TEST_F(AlertViewsTest, ErrorTextsAppendANonZeroCodeAndANullCallbackHasNoButton) {
    engine::LogCapture log;
    alerts_->AddAlert(std::make_shared<ErrorAlert>("Title", "Something failed", "Retry", [] {}, 404));
    Run(0.1);
    auto* view = Top<ErrorAlertController>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->descriptionText->GetText(), "Something failed\n\n(Error: 404)");
    EXPECT_EQ(view->headerText->GetText(), "Title");
    EXPECT_EQ(view->acceptButtonText->GetText(), "Retry");
    EXPECT_TRUE(view->acceptButton->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(log.Contains("ErrorAlert: Title | Something failed\n\n(Error: 404) | [Retry]"));
    view->OnAcceptButtonClick();
    Run(0.3);
    alerts_->AddAlert(std::make_shared<ErrorAlert>("Title", "Plain", "Retry", nullptr, 0));
    Run(0.1);
    view = Top<ErrorAlertController>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->descriptionText->GetText(), "Plain");
    EXPECT_FALSE(view->acceptButton->GetGameObject()->ActiveSelf());
}

TEST_F(AlertViewsTest, ADoublePressRunsItsActionOnce) {
    std::vector<std::string> trace;
    int accepted = 0;
    alerts_->AddAlert(YesNo("A", &trace));
    alerts_->AddAlert(std::make_shared<ErrorAlert>("E", "d", "b", [&] { ++accepted; }, 0));
    alerts_->AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{1, true}));
    alerts_->AddAlert(YesNo("Z", &trace));
    Run(0.3);
    auto* yesNo = Top<YesNoAlertController>();
    // The handlers are called directly, bypassing input, so the views themselves must ignore
    // repeats. After an accepted OK a cancel is ignored too.
    yesNo->OnOkButtonClick();
    yesNo->OnOkButtonClick();
    yesNo->OnCancelButtonClick();
    EXPECT_EQ(trace, (std::vector<std::string>{"A ok"}));
    Run(0.3);
    auto* error = Top<ErrorAlertController>();
    ASSERT_NE(error, nullptr);
    error->OnAcceptButtonClick();
    error->OnAcceptButtonClick();  // while it fades out
    EXPECT_EQ(accepted, 1);
    Run(0.3);
    auto* award = Top<AwardAlertController>();
    ASSERT_NE(award, nullptr);
    EXPECT_FALSE(award->currencyRewardContainer->ActiveSelf());  // more than currency: row hidden
    EXPECT_EQ(award->currencyText->GetText(), "+1");
    award->OnTakeButtonClick();
    award->OnTakeButtonClick();
    // Had the second take released the queue again, Z would have been dropped and no alert would
    // be current.
    EXPECT_EQ(alerts_->QueuedCount(), 0u);
    EXPECT_TRUE(dynamic_cast<YesNoAlert*>(alerts_->CurrentAlert().get()) != nullptr);
}

TEST_F(AlertViewsTest, TheBackButtonCancelsAConfirmationIsSwallowedByAnErrorAndPassesAnAward) {
    std::vector<std::string> trace;
    alerts_->AddAlert(YesNo("A", &trace));
    Run(0.1);
    ASSERT_EQ(back_.listeners.size(), 1u);
    // Press returns true when a listener consumed it. The cancel callback, the listener's removal
    // and the queue's release all happen inside this call, without waiting for the slide-out.
    EXPECT_TRUE(back_.Press());
    EXPECT_EQ(trace, (std::vector<std::string>{"A cancel"}));
    EXPECT_TRUE(back_.listeners.empty());
    EXPECT_EQ(alerts_->CurrentAlert(), nullptr);

    int accepted = 0;
    alerts_->AddAlert(std::make_shared<ErrorAlert>("E", "d", "b", [&] { ++accepted; }, 0));
    Run(0.1);
    // The error listens merely to consume the press: its action does not run and it stays current
    // until its own button is pressed.
    EXPECT_TRUE(back_.Press());
    EXPECT_EQ(accepted, 0);
    EXPECT_NE(alerts_->CurrentAlert(), nullptr);
    Top<ErrorAlertController>()->OnAcceptButtonClick();
    Run(0.3);
    EXPECT_TRUE(back_.listeners.empty());

    alerts_->AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{5, false}));
    Run(0.1);
    EXPECT_FALSE(back_.Press());  // not a listener: the press goes on
    EXPECT_NE(alerts_->CurrentAlert(), nullptr);
}

TEST_F(AlertViewsTest, AConfirmationDestroyedOnScreenReleasesTheQueue) {
    std::vector<std::string> trace;
    alerts_->AddAlert(YesNo("A", &trace));
    alerts_->AddAlert(YesNo("B", &trace));
    Run(0.3);
    auto* a = Top<YesNoAlertController>();
    // Destroys the view on the spot, with no press and no slide-out; its destruction alone must
    // remove the back listener and free the queue for B.
    engine::DestroyImmediate(a->GetGameObject());
    EXPECT_TRUE(back_.listeners.empty());
    Run(0.3);
    auto* b = Top<YesNoAlertController>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->header->GetText(), "B");
    EXPECT_TRUE(trace.empty());  // no callback of A ran
    // A pooled view destroyed while waiting is skipped.
    b->OnOkButtonClick();
    Run(0.3);
    EXPECT_EQ(alerts_->Screens().PoolSize(), 1u);
    // Leaves the pool with no usable view, so C needs a newly created one.
    engine::DestroyImmediate(b->GetGameObject());
    alerts_->AddAlert(YesNo("C", &trace));
    Run(0.3);
    ASSERT_NE(Top<YesNoAlertController>(), nullptr);
    EXPECT_EQ(Top<YesNoAlertController>()->header->GetText(), "C");
}

TEST_F(AlertViewsTest, AConfirmationQueuedWhileAnotherSlidesOutGetsASecondViewThenViewsAreReusedInPoolOrder) {
    std::vector<std::string> trace;
    alerts_->AddAlert(YesNo("A", &trace));
    alerts_->AddAlert(YesNo("B", &trace));
    Run(0.3);
    auto* first = Top<YesNoAlertController>();
    // The press releases the queue while this view is still sliding out, so the pool is empty and
    // B gets a new view at once.
    first->OnOkButtonClick();
    auto* second = Top<YesNoAlertController>();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    Run(0.3);
    second->OnCancelButtonClick();
    Run(0.3);
    EXPECT_EQ(alerts_->Screens().PoolSize(), 2u);
    // The pool hands out the view that came back earliest: first for C. D then gets second, since
    // first is sliding out again.
    alerts_->AddAlert(YesNo("C", &trace));
    EXPECT_EQ(Top<YesNoAlertController>(), first);
    Top<YesNoAlertController>()->OnOkButtonClick();
    alerts_->AddAlert(YesNo("D", &trace));
    EXPECT_EQ(Top<YesNoAlertController>(), second);
    EXPECT_EQ(trace, (std::vector<std::string>{"A ok", "B cancel", "C ok"}));
}

TEST_F(AlertViewsTest, ConfirmationLooksComeFromTheViewDataOfItsType) {
    CoreAlertsParams params;
    EXPECT_EQ(params.ViewDataByType(AlertType::Positive), nullptr);
    // alertType 0 is Positive and 1 is Negative. Destructive has no entry, so it falls back to the
    // first, while an empty list gives null. A six-digit colour gets full alpha.
    params.yesNoAlertViewDataParams = CoreAlertsParams::ViewDataFromJson(
        {{"viewsData",
          {{{"alertType", 0}, {"headerColor", "#00FF00FF"}, {"buttonSpriteName", "alert_btn_positive"}},
           {{"alertType", 1}, {"headerColor", "#FF0000"}, {"buttonSpriteName", "alert_btn_negative"}}}}});
    ASSERT_NE(params.ViewDataByType(AlertType::Destructive), nullptr);
    EXPECT_EQ(params.ViewDataByType(AlertType::Destructive)->alertType, AlertType::Positive);  // the first entry
    EXPECT_EQ(params.ViewDataByType(AlertType::Negative)->headerColor, (engine::Color{1, 0, 0, 1}));
    params.yesNoAlertViewDataParams = CoreAlertsParams::ViewDataFromJson({{"viewsData", nlohmann::ordered_json::array()}});
    EXPECT_EQ(params.ViewDataByType(AlertType::Positive), nullptr);

    std::vector<std::string> trace;
    // This half uses the service's own view data, not the params above. Header and button labels
    // are shown in upper case, the message as written.
    alerts_->AddAlert(std::make_shared<YesNoAlert>(AlertType::Destructive, "Leave the clan?", "sure?", "leave",
                                                   "stay", nullptr, nullptr));
    Run(0.3);
    auto* view = Top<YesNoAlertController>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->header->GetText(), "LEAVE THE CLAN?");
    EXPECT_EQ(view->message->GetText(), "sure?");
    EXPECT_EQ(view->okButtonText->GetText(), "LEAVE");
    EXPECT_EQ(view->cancelButtonText->GetText(), "STAY");
    EXPECT_EQ(view->okButtonImage->GetSprite()->name, "alert_btn_destructive");
    EXPECT_FLOAT_EQ(view->alertBack->GetColor().a, view->alertBackColor.a);
    view->OnOkButtonClick();  // null callbacks are skipped and the alert still closes
    EXPECT_EQ(alerts_->CurrentAlert(), nullptr);
}

TEST_F(AlertViewsTest, AViewThatOutlivesTheServiceStillClosesAndLeavesTheBackButton) {
    std::vector<std::string> trace;
    alerts_->AddAlert(YesNo("A", &trace));
    Run(0.3);
    // A Ref turns false once its object is destroyed, which the last check relies on; a raw
    // pointer could not show that.
    engine::Ref<YesNoAlertController> view(Top<YesNoAlertController>());
    ASSERT_TRUE(view);
    alerts_.reset();
    view->OnOkButtonClick();
    EXPECT_TRUE(back_.listeners.empty());
    Run(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"A ok"}));
    EXPECT_FALSE(view);  // no service to pool it: destroyed
}

TEST_F(AlertViewsTest, AViewDestroyedAfterTheServiceAndTheBackButtonStackNeverTouchesTheStack) {
    // At quit the features (alerts, then the back button) go before the screen objects.
    auto stack = std::make_unique<BackStack>();
    // Replaces the fixture's stack before the alert is added, since the view registers its
    // listener with the stack set when it is shown. A heap stack can be freed in the middle of the
    // test.
    alerts_->Screens().SetBackPressRegistry(stack.get());
    std::vector<std::string> trace;
    alerts_->AddAlert(YesNo("A", &trace));
    Run(0.3);
    engine::Ref<YesNoAlertController> view(Top<YesNoAlertController>());
    ASSERT_TRUE(view);
    ASSERT_EQ(stack->listeners.size(), 1u);
    alerts_.reset();
    // Destroying the service takes the view's listener off the stack while the stack is still
    // alive.
    EXPECT_TRUE(stack->listeners.empty());
    stack.reset();
    // The stack is freed by now, so a view that still tried to unregister here would reach into
    // dead memory.
    engine::DestroyImmediate(view->GetGameObject());
    EXPECT_TRUE(trace.empty());
}

}  // namespace

/*
 * Checks the toast queue of NotificationsFeature together with the view that shows it, by stepping
 * an engine in fixed frames. ShowNotification puts a toast in the queue, an attached view plays
 * the front one, and the view's free event removes it and starts the next. A toast therefore stays
 * in the queue while it is on screen. The fixture records frees with their times, so the tests can
 * check the 2.4 second cycle and the hand-over within one frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/assets/UICache.h"
#include "framework/notifications/NotificationViews.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

namespace {

using Korvel::Dodevirur::EditableAtlas;
using Korvel::GameCore::Graphic::UICache;

ui::SpritePtr Sprite(const std::string& name) {
    auto s = std::make_shared<ui::Sprite>();
    s->name = name;
    return s;
}

const Notification kA{NotificationType::Warning, "A"};
const Notification kB{NotificationType::Positive, "B"};
const Notification kC{NotificationType::Information, "C"};

class ToastsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "toasts";
        engine_ = std::make_unique<engine::Engine>(options);
        auto atlas = std::make_shared<EditableAtlas>();
        for (const char* name : {"toast_icon_positive", "toast_icon_warning", "toast_icon_info"})
            atlas->AddSprite(Sprite(name));
        UICache::Instance().RegisterAtlas("core", atlas);
        auto* canvas = ui::CreateCanvas("Service", {1080, 1920});
        view_ = BuildNotificationView(canvas->GetComponent<ui::RectTransform>());
        engine_->Tick(0);  // the view starts
    }
    // Attaches the view; frees are recorded after the feature has handled them.
    void Inject() {
        feature_->Inject(view_);
        // Added after Inject, so the feature's own listener runs first and may already have
        // started the next toast. The text stored here is then the next toast's, not the finished
        // one's.
        view_->OnFree().AddListener([this] { frees_.push_back({now_, view_->IsBusy(), view_->text->GetText()}); });
    }
    void TearDown() override {
        feature_.reset();
        engine_.reset();
        UICache::Instance().UnregisterAtlas("core");
    }
    void Run(double seconds, double dt = 0.05) {
        // Adding 0.5 rounds to the nearest frame count: 2.4 / 0.05 may come out just under 48, and
        // plain truncation would then lose a frame. now_ moves before the tick, so a free raised
        // inside a frame gets that frame's end time.
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < frames; ++i) {
            now_ += dt;
            engine_->Tick(dt);
        }
    }
    std::vector<std::string> QueueTexts() const {
        std::vector<std::string> out;
        for (const auto& n : feature_->Queue()) out.push_back(n.message);
        return out;
    }
    struct Free {
        double at;
        bool busyAgain;
        std::string text;
    };
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<NotificationsFeature> feature_ = std::make_unique<NotificationsFeature>();
    // Not owned: the view lives on its game object, so a test that destroys that object must also
    // clear this pointer.
    NotificationController* view_ = nullptr;
    std::vector<Free> frees_;
    double now_ = 0;
};

TEST_F(ToastsTest, ThreeToastsShowInOrderAtZeroTwoPointFourAndFourPointEightSeconds) {
    Inject();
    for (const auto& n : {kA, kB, kC}) feature_->ShowNotification(n);
    auto* rect = view_->GetComponent<ui::RectTransform>();
    auto* group = view_->GetComponent<ui::CanvasGroup>();
    EXPECT_EQ(view_->text->GetText(), "A");
    EXPECT_TRUE(view_->background->ActiveSelf());
    Run(0.2);
    EXPECT_EQ(rect->AnchoredPosition(), (engine::Vector2{0, 0}));
    EXPECT_EQ(group->Alpha(), 1.0f);
    Run(2.0);  // 2.2 s: slid out, canvas off, still occupied
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, rect->Height() + 14);
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_TRUE(view_->IsBusy());
    Run(5.2);
    ASSERT_EQ(frees_.size(), 3u);
    const double expected[] = {2.4, 4.8, 7.2};
    // The label is not cleared, so the last free, with nothing left to show, still reads "C".
    const char* nextText[] = {"B", "C", "C"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(frees_[i].at, expected[i], 1e-6) << i;
        EXPECT_EQ(frees_[i].text, nextText[i]) << i;
        EXPECT_EQ(frees_[i].busyAgain, i < 2) << i;  // the next toast starts in the same frame
    }
    EXPECT_TRUE(feature_->Queue().empty());
}

TEST_F(ToastsTest, ARepeatOfTheToastOnScreenCutsItShortAndShowsItAgain) {
    Inject();
    feature_->ShowNotification(kA);
    Run(1.0);
    feature_->ShowNotification(Notification(NotificationType::Warning, "A"));
    // The toast on screen is still the front entry, and the repeat waits behind it. The repeat
    // comes at 1.0 s and ends the first showing at 1.2 s instead of 2.4 s; the second showing then
    // runs from 1.2 s to 3.6 s.
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"A", "A"}));
    Run(0.2);
    ASSERT_EQ(frees_.size(), 1u);
    EXPECT_NEAR(frees_[0].at, 1.2, 1e-6);
    EXPECT_TRUE(frees_[0].busyAgain);
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"A"}));
    Run(2.4);  // a fresh full cycle
    ASSERT_EQ(frees_.size(), 2u);
    EXPECT_NEAR(frees_[1].at, 3.6, 1e-6);
    // The same text with another type is another toast: it waits its turn.
    feature_->ShowNotification(kA);
    feature_->ShowNotification(Notification(NotificationType::Positive, "A"));
    EXPECT_EQ(feature_->Queue().size(), 2u);
}

TEST_F(ToastsTest, QueueRulesWhileNoViewIsAttached) {
    // A request equal to the last waiting toast is dropped, while one equal to an earlier entry is
    // kept: A, B, C, C, B loses only the second C. With no view, a repeat of a lone waiting A is
    // dropped too, unlike a repeat of a toast on screen.
    const struct {
        std::vector<Notification> requests;
        std::vector<std::string> queue;
    } cases[] = {
        {{kA, kB, kB}, {"A", "B"}},
        {{kA, kB, kA}, {"A", "B", "A"}},
        {{kA, kA, kA}, {"A"}},
        {{kA, kB, kC, kC, kB}, {"A", "B", "C", "B"}},
    };
    for (const auto& c : cases) {
        // A new feature per case starts with an empty queue; the one from the last case is
        // attached to the view after the loop.
        feature_ = std::make_unique<NotificationsFeature>();
        for (const auto& n : c.requests) feature_->ShowNotification(n);
        EXPECT_EQ(QueueTexts(), c.queue);
    }
    // Attaching the view shows the first waiting toast at once.
    feature_->Inject(view_);
    EXPECT_TRUE(view_->IsBusy());
    EXPECT_EQ(view_->text->GetText(), "A");
}

TEST_F(ToastsTest, ATypeChangeRestylesAndTheSameTypeLeavesTheStylerAlone) {
    auto* styler = view_->GetComponent<NotificationStyler>();
    // A baseline, since the view may have been styled already when it was built or started.
    const int styled = styler->StyleCount();
    feature_->Inject(view_);
    feature_->ShowNotification(kA);  // warning
    EXPECT_EQ(styler->StyleCount(), styled + 1);
    EXPECT_EQ(styler->icon->GetSprite()->name, "toast_icon_warning");
    EXPECT_EQ(styler->decoration->GetColor(), styler->warningColor);
    feature_->ShowNotification(Notification(NotificationType::Warning, "A2"));
    Run(2.4);
    EXPECT_EQ(view_->text->GetText(), "A2");
    EXPECT_EQ(styler->StyleCount(), styled + 1);
    feature_->ShowNotification(kC);
    Run(2.4);
    EXPECT_EQ(styler->icon->GetSprite()->name, "toast_icon_info");
    EXPECT_EQ(styler->decoration->GetColor(), styler->infoColor);
    // Without the "core" atlas the previous look stays.
    UICache::Instance().UnregisterAtlas("core");
    feature_->ShowNotification(kB);
    Run(2.4);
    EXPECT_EQ(view_->text->GetText(), "B");
    EXPECT_EQ(styler->icon->GetSprite()->name, "toast_icon_info");
}

TEST_F(ToastsTest, ADestroyedViewOrFeatureLeavesNoDanglingCall) {
    feature_->Inject(view_);
    feature_->ShowNotification(kA);
    feature_->ShowNotification(kB);
    Run(1.0);
    engine::DestroyImmediate(view_->GetGameObject());
    view_ = nullptr;
    EXPECT_EQ(feature_->Controller(), nullptr);
    Run(3.0);  // its timers died with it
    feature_->ShowNotification(kC);
    // A never finished on the destroyed view, so it is still at the front and the next view shows
    // it from the start.
    EXPECT_EQ(QueueTexts(), (std::vector<std::string>{"A", "B", "C"}));

    auto* canvas = ui::CreateCanvas("Other", {1080, 1920});
    auto* other = BuildNotificationView(canvas->GetComponent<ui::RectTransform>());
    feature_->Inject(other);
    EXPECT_EQ(other->text->GetText(), "A");
    // Takes the waiting B and C with it, so nothing follows when A ends on the view.
    feature_.reset();  // the view's free event no longer reaches the feature
    Run(2.4);
    EXPECT_FALSE(other->IsBusy());
}

}  // namespace

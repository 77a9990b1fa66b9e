#pragma once

#include <string>

#include "framework/notifications/Notification.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphics.h"

// Moves and times one toast on the view's rectangle: 0.2 s in, 1.8 s still, 0.2 s out, 0.2 s
// hidden; OnHide is raised when the view is free again.
class NotificationAnimator : public engine::Component {
public:
    static constexpr float kMoveTime = 0.2f;
    static constexpr float kShowTime = 2.0f;
    static constexpr float kHiddenMargin = 14.0f;

    NotificationAnimator() = default;
    // A copy starts without the original's listeners (they belong to the original's controller).
    NotificationAnimator(const NotificationAnimator& other) : engine::Component(other) {}

    ui::Event<>& OnHide() { return onHide; }
    bool Animating() const { return animating_; }

    void Animate();
    void AnimateHide(bool instant);
    void FinishAnimateForced();
    void DisableCanvas();
    void FinishAnimate();

    void Awake() override;
    void OnDestroy() override;

    ui::Event<> onHide;

private:
    ui::RectTransform* Rect() const { return GetComponent<ui::RectTransform>(); }
    ui::CanvasGroup* Group() const { return GetComponent<ui::CanvasGroup>(); }
    bool animating_ = false;
};

// Applies the icon and accent colour of a toast type from the "core" atlas.
class NotificationStyler : public engine::Component {
public:
    engine::Ref<ui::Image> icon;
    engine::Ref<ui::Image> decoration;
    engine::Color positiveColor;
    engine::Color warningColor;
    engine::Color infoColor;
    std::string positiveIconName = "toast_icon_positive";
    std::string warningIconName = "toast_icon_warning";
    std::string infoIconName = "toast_icon_info";

    NotificationStyler();

    NotificationType Type() const { return type_; }
    // Restyles only when the type changes.
    void SetType(NotificationType type);
    void UpdateType();
    // Restyles made so far (tests, diagnostics).
    int StyleCount() const { return styleCount_; }

    void Start() override { UpdateType(); }

private:
    NotificationType type_ = NotificationType::Positive;
    int styleCount_ = 0;
};

// Shows one toast at a time on the persistent toast view and raises OnFree when it is done.
class NotificationController : public engine::Component {
public:
    engine::Ref<ui::Text> text;
    engine::Ref<engine::GameObject> background;

    NotificationController() = default;
    NotificationController(const NotificationController& other)
        : engine::Component(other), text(other.text), background(other.background) {}

    bool IsBusy() const;
    ui::Event<>& OnFree() { return onFree; }
    // Ignored while busy.
    void ShowNotification(const Notification& notification);
    void ForceFinishNotification();

    void Awake() override;

    ui::Event<> onFree;

private:
    NotificationStyler* Styler() const { return GetComponent<NotificationStyler>(); }
    NotificationAnimator* Animator() const { return GetComponent<NotificationAnimator>(); }
    bool wired_ = false;
};

// The toast view built in code: a strip anchored at the top centre of `parent`, hidden above
// it until a toast slides in.
NotificationController* BuildNotificationView(ui::RectTransform* parent, engine::Vector2 size = {900, 140});

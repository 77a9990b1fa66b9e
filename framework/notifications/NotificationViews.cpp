/*
 * Slides a toast in from the top edge of its parent, holds it, slides it out and tells its owner
 * when the next one may start. The controller sets icon, colour and text first, then starts the
 * animator; the end comes back through onHide, which the controller passes on as onFree. The
 * animator's animating_ flag is the shared busy state: while it is set, the controller ignores new
 * toasts. Callbacks test an engine::Ref, so they do nothing once the view is gone.
 */
#include "framework/notifications/NotificationViews.h"

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

using Korvel::GameCore::Graphic::UICache;

void NotificationAnimator::Awake() {
    if (auto* group = Group()) {
        group->SetAlpha(0.0f);
        group->blocksRaycasts = false;
    }
}

void NotificationAnimator::OnDestroy() { tween::CancelAll(GetGameObject()); }

void NotificationAnimator::Animate() {
    if (animating_) return;
    animating_ = true;
    if (auto* group = Group()) {
        group->SetAlpha(1.0f);
        group->blocksRaycasts = true;
    }
    tween::MoveAnchored(Rect(), {0, 0}, kMoveTime).SetEase(tween::Ease::OutQuad);
    engine::Ref<NotificationAnimator> self(this);
    // kShowTime counts from the start of the slide-in, not from its end: 2.0 - 0.2 leaves 1.8 s at
    // rest.
    tween::DelayedCall(GetGameObject(), kShowTime, [self] {
        if (self) self->AnimateHide(false);
    });
}

void NotificationAnimator::AnimateHide(bool instant) {
    engine::Ref<NotificationAnimator> self(this);
    if (auto* rect = Rect()) {
        // A 140-high strip goes to y = 154, the same place BuildNotificationView() starts it from.
        const engine::Vector2 target{rect->AnchoredPosition().x, rect->Height() + kHiddenMargin};
        tween::MoveAnchored(rect, target, kMoveTime).SetEase(tween::Ease::OutQuad).OnComplete([self] {
            if (self) self->DisableCanvas();
        });
    }
    // A normal hide reports the end after 0.4 s, 0.2 s later than the slide; a forced one after
    // 0.2 s, so the next toast can start sooner.
    tween::DelayedCall(GetGameObject(), instant ? kMoveTime : 2.0f * kMoveTime, [self] {
        if (self) self->FinishAnimate();
    });
}

void NotificationAnimator::FinishAnimateForced() {
    // Drops the delayed hide set by Animate(); left running, it would start a second hide and
    // raise onHide again, possibly during the next toast.
    tween::CancelAll(GetGameObject());
    AnimateHide(true);
}

void NotificationAnimator::DisableCanvas() {
    if (auto* group = Group()) {
        group->SetAlpha(0.0f);
        group->blocksRaycasts = false;
    }
}

void NotificationAnimator::FinishAnimate() {
    // The flag has to fall before onHide: the listeners lead to NotificationsFeature, which shows
    // the next toast at once and would find the view still busy.
    animating_ = false;
    onHide.Invoke();
}

NotificationStyler::NotificationStyler()
    : positiveColor(ColorUtils::FromHex(0x59CC76FFu)),
      warningColor(ColorUtils::FromHex(0xE64B3CFFu)),
      infoColor(ColorUtils::FromHex(0x2196EFFFu)) {}

void NotificationStyler::SetType(NotificationType type) {
    // type_ starts as Positive, so a first Positive toast changes nothing here and relies on
    // Start() for its look.
    if (type == type_) return;
    type_ = type;
    UpdateType();
}

void NotificationStyler::UpdateType() {
    auto atlas = UICache::Instance().TakeAtlas("core");
    // Without the atlas the view keeps its present look and the restyle is not counted.
    if (!atlas) return;
    const std::string* name = nullptr;
    const engine::Color* colour = nullptr;
    switch (type_) {
        case NotificationType::Positive: name = &positiveIconName; colour = &positiveColor; break;
        case NotificationType::Warning: name = &warningIconName; colour = &warningColor; break;
        case NotificationType::Information: name = &infoIconName; colour = &infoColor; break;
        default: return;
    }
    ++styleCount_;
    if (icon) icon->SetSprite((*atlas)[*name]);
    if (decoration) decoration->SetColor(*colour);
}

bool NotificationController::IsBusy() const {
    const auto* animator = Animator();
    return animator != nullptr && animator->Animating();
}

void NotificationController::Awake() {
    // wired_ is set once an animator is found, so a call made too early can be repeated. After
    // that the guard keeps a single listener, and onFree is raised once per toast.
    if (wired_) return;
    if (auto* animator = Animator()) {
        wired_ = true;
        engine::Ref<NotificationController> self(this);
        animator->OnHide().AddListener([self] {
            if (self) self->onFree.Invoke();
        });
    }
}

void NotificationController::ShowNotification(const Notification& notification) {
    if (IsBusy()) return;
    Awake();  // the animator may have been added after this component
    if (background) background->SetActive(true);
    if (auto* styler = Styler()) styler->SetType(notification.type);
    if (text) text->SetText(notification.message);
    // Comes last, so the toast is styled and filled before it becomes visible.
    if (auto* animator = Animator()) animator->Animate();
}

void NotificationController::ForceFinishNotification() {
    if (!IsBusy()) return;
    Animator()->FinishAnimateForced();
}

NotificationController* BuildNotificationView(ui::RectTransform* parent, engine::Vector2 size) {
    auto* rect = ui::CreateRect("Notification", parent, size);
    rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect->SetPivot({0.5f, 1.0f});
    // With the pivot on the top edge, y = 140 + 14 = 154 puts the strip's lower edge 14 units
    // above the parent's top.
    rect->SetAnchoredPosition({0, size.y + NotificationAnimator::kHiddenMargin});
    auto* go = rect->GetGameObject();
    // The animator looks this group up on its own object, already in Awake(), so the group is
    // added first.
    go->AddComponent<ui::CanvasGroup>();

    auto* backgroundRect = ui::CreateRect("Background", rect);
    ui::Stretch(backgroundRect);
    ui::AddImage(backgroundRect, ColorUtils::FromHex(0x232C3DF0u));
    backgroundRect->GetGameObject()->SetActive(false);

    auto* decorationRect = ui::CreateRect("Decoration", backgroundRect, {12, size.y});
    decorationRect->SetAnchors({0, 0}, {0, 1});
    decorationRect->SetPivot({0, 0.5f});
    decorationRect->SetSizeDelta({12, 0});
    auto* decoration = ui::AddImage(decorationRect);

    auto* iconRect = ui::CreateRect("Icon", backgroundRect, {72, 72}, {60, 0});
    iconRect->SetAnchors({0, 0.5f}, {0, 0.5f});
    auto* icon = ui::AddImage(iconRect);

    auto* textRect = ui::CreateRect("Text", backgroundRect);
    ui::Stretch(textRect, 120, 24, 16, 16);
    auto* text = textRect->GetGameObject()->AddComponent<ui::Text>();
    text->fontSize = 36;
    text->alignment = ui::TextAnchor::MiddleLeft;
    text->raycastTarget = false;

    auto* styler = go->AddComponent<NotificationStyler>();
    styler->icon = icon;
    styler->decoration = decoration;
    go->AddComponent<NotificationAnimator>();
    auto* controller = go->AddComponent<NotificationController>();
    controller->text = text;
    controller->background = backgroundRect->GetGameObject();
    // Wires the animator right away; if the engine calls Awake() as well, wired_ makes the second
    // call do nothing.
    controller->Awake();
    return controller;
}

/*
 * Fits one picture to the overlay and turns touches into zooming and closing. Show measures the
 * overlay and the texture to get the fit scale, and the pinch floor and closing scale follow from
 * it, so the gesture code needs a Show before it. Pointer events handle taps and the vertical
 * swipe, while Start connects the pinch detector to three handlers of its own. The current zoom is
 * not stored: it is read back from the picture's local scale, which tweens and pinches both write.
 */
#include "clans/screens/photo/PhotoController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

namespace Clans::UI {

using Korvel::UI::Additional::PinchZoomUI;
using Korvel::Utils::View::SafeArea::SafeAreaDataContainer;

namespace {
constexpr float kScaleTolerance = 1e-4f;
}

ui::RectTransform* PhotoController::Rect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

PinchZoomUI* PhotoController::Pinch() {
    if (!pinch) pinch = GetComponent<PinchZoomUI>();
    return pinch.Get();
}

ui::ScrollRect* PhotoController::Scroll() {
    if (!scroll) scroll = GetComponent<ui::ScrollRect>();
    return scroll.Get();
}

ui::CanvasGroup* PhotoController::Group() {
    if (!canvasGroup) canvasGroup = GetComponent<ui::CanvasGroup>();
    return canvasGroup.Get();
}

float PhotoController::ScaleFactor() const {
    auto* data = safeAreaData.Get();
    if (data == nullptr) return 1;
    // Callers divide by the result, so a zero, infinite or NaN factor becomes 1, as does a missing
    // safe area.
    const float factor = data->ScaleFactor();
    return factor != 0 && std::isfinite(factor) ? factor : 1;
}

float PhotoController::ImageScale() const {
    auto* picture = image.Get();
    return picture != nullptr ? picture->GetGameObject()->LocalScale().x : 0;
}

bool PhotoController::AtMinScale() const { return std::fabs(ImageScale() - minScale) <= kScaleTolerance; }

void PhotoController::Start() {
    Korvel::Utils::View::SafeArea::SafeAreaData* data = nullptr;
    if (SafeAreaDataContainer::TryGetData(safeAreaKey, data)) safeAreaData = data;
    if (auto* detector = Pinch(); detector != nullptr && !subscribed) {
        subscribed = true;
        const engine::Ref<PhotoController> self(this);
        detector->OnScaleDiffChanged().AddListener(engine::Guarded(self, [this](float delta) { OnManualScale(delta); }));
        detector->OnPinchStarted().AddListener(engine::Guarded(self, [this] { PinchStarted(); }));
        detector->OnPinchEnded().AddListener(engine::Guarded(self, [this] { PinchEnded(); }));
        detector->scaleSpeed /= ScaleFactor();
    }
}

void PhotoController::OnDestroy() { CancelTweens(); }

void PhotoController::CancelTweens() {
    // Tweens are bound to three objects: the overlay fade, the background fade and the picture's
    // zoom, so each is cleared. The delayed tap has its own id, put back to -1 because that value
    // means no call is pending.
    tween::CancelAll(GetGameObject());
    if (auto* back = background.Get()) tween::CancelAll(back->GetGameObject());
    if (auto* picture = image.Get()) tween::CancelAll(picture->GetGameObject());
    if (clickCall != -1) tween::Cancel(clickCall);
    clickCall = -1;
}

void PhotoController::Show() {
    CancelTweens();
    auto* own = Rect();
    auto* picture = image.Get();
    if (own == nullptr || picture == nullptr) return;
    const ui::TexturePtr& texture = picture->GetTexture();
    // A picture without a size shows nothing (and divides nothing).
    if (!texture || texture->width <= 0 || texture->height <= 0) return;
    picture->SetNativeSize();
    const engine::Vector2 view{own->Width(), own->Height()};
    const float width = static_cast<float>(texture->width);
    const float height = static_cast<float>(texture->height);
    // The smaller ratio lets the whole picture fit. A 2160x1920 texture in a 1080x1920 view gives
    // min(0.5, 1) = 0.5, and so a pinch floor of 0.25 and a closing scale of 0.325.
    minScale = std::min(view.x / width, view.y / height);
    if (!(minScale > 0) || !std::isfinite(minScale)) minScale = 1;  // an overlay without a size
    maxDownscale = 0.5f * minScale;
    closeScale = 0.65f * minScale;
    picture->GetGameObject()->SetLocalScale({minScale, minScale, 1});
    if (auto* rect = picture->GetComponent<ui::RectTransform>()) rect->SetAnchoredPosition({0, 0});

    // Ids left from an earlier showing would keep the list from becoming empty, and OnPointerUp
    // would not finish a gesture.
    pointers.clear();
    clickCount = 0;
    draged = closeBlocked = onClose = false;
    if (auto* group = Group()) {
        group->alpha = 0;
        group->blocksRaycasts = true;
    }
    // A closing swipe leaves the background partly or fully transparent.
    if (auto* back = background.Get()) back->SetAlpha(1);
    GetGameObject()->SetActive(true);
    if (auto* group = Group()) tween::FadeAlpha(group, 1, fadeTime).BindTo(GetGameObject());
}

void PhotoController::Close() {
    CancelTweens();
    auto* group = Group();
    if (group == nullptr) {
        GetGameObject()->SetActive(false);
        return;
    }
    group->blocksRaycasts = false;
    const engine::Ref<engine::GameObject> object(GetGameObject());
    tween::FadeAlpha(group, 0, fadeTime).BindTo(GetGameObject()).OnComplete([object] {
        if (auto* alive = object.Get()) alive->SetActive(false);
    });
}

void PhotoController::OnPointerDown(ui::PointerEventData& e) {
    // A new touch stops a pending single-tap close.
    if (clickCall != -1) tween::Cancel(clickCall);
    clickCall = -1;
    pointers.push_back(e.pointerId);
    // A second finger must not clear the drag mark, or the release could pass for a tap.
    if (pointers.size() == 1) draged = false;
    if (auto* picture = image.Get()) tween::CancelAll(picture->GetGameObject());
}

void PhotoController::OnPointerUp(ui::PointerEventData& e) {
    if (auto it = std::find(pointers.begin(), pointers.end(), e.pointerId); it != pointers.end()) pointers.erase(it);
    if (!pointers.empty()) return;
    closeBlocked = false;
    // When a swipe is about to close the viewer, Close cancels this fade again, so the background
    // keeps its swiped alpha while the whole overlay fades.
    if (auto* back = background.Get()) tween::FadeAlpha(back, 1, fadeTime).BindTo(back->GetGameObject());
    if (auto* detector = Pinch()) detector->SetDetectEnabled(true);
    if (onClose) {
        onClose = false;
        Close();
    }
}

void PhotoController::OnPointerClick(ui::PointerEventData&) {
    if (draged) {
        clickCount = 0;
        return;
    }
    if (clickCount == 0) {
        clickCount = 1;
        const engine::Ref<PhotoController> self(this);
        // The close waits 0.2 s for a second tap. OnPointerDown cancels the call but leaves
        // clickCount at 1, so the next click is taken as the second one.
        clickCall = tween::DelayedCall(GetGameObject(), tapWait, engine::Guarded(self, [this] {
            clickCall = -1;
            ClickClose();
        }));
        return;
    }
    if (clickCount == 1) {
        if (clickCall != -1) tween::Cancel(clickCall);
        clickCall = -1;
        clickCount = 0;
        ZoomTo(AtMinScale() ? maxScale : minScale);
    }
}

void PhotoController::ClickClose() {
    clickCount = 0;
    Close();
}

void PhotoController::ZoomTo(float scale) {
    auto* picture = image.Get();
    if (picture == nullptr) return;
    tween::Scale(picture->GetGameObject(), {scale, scale, 1}, zoomTime).SetEase(tween::Ease::OutQuad).BindTo(picture->GetGameObject());
}

void PhotoController::OnDrag(ui::PointerEventData& e) {
    draged = true;
    auto* detector = Pinch();
    if (detector != nullptr && detector->InPinch()) {
        // A pinch rules out the closing swipe until the last finger lifts, even if the picture is
        // back at the fit.
        closeBlocked = true;
        return;
    }
    // A zoomed picture pans instead.
    if (closeBlocked || !AtMinScale()) return;
    const float distance = std::fabs(e.position.y - e.pressPosition.y) / ScaleFactor();
    if (distance < reactDelta) {
        onClose = false;
        return;
    }
    if (!onClose) {
        onClose = true;
        if (detector != nullptr) detector->SetDetectEnabled(false);
    }
    if (auto* back = background.Get()) {
        // The background fades between 100 and 150 units: at 125, t is 0.5 and the alpha 0.5.
        // Release already closes from 100 on.
        const float t = std::clamp((distance - reactDelta) / (closeDelta - reactDelta), 0.0f, 1.0f);
        back->SetAlpha(1 - t);
    }
}

void PhotoController::PinchStarted() {
    if (auto* view = Scroll()) view->SetEnabled(false);
    if (auto* picture = image.Get()) tween::CancelAll(picture->GetGameObject());
}

void PhotoController::OnManualScale(float deltaScale) {
    auto* picture = image.Get();
    if (deltaScale == 0 || picture == nullptr || !std::isfinite(deltaScale)) return;
    // A positive delta shrinks: from 0.5, a delta of 0.1 gives 0.4. The position below is limited
    // by the new scale, before that scale is applied.
    const float scale = std::clamp(ImageScale() - deltaScale, maxDownscale, maxScale);
    if (auto* rect = picture->GetComponent<ui::RectTransform>()) {
        const engine::Vector2 at = rect->AnchoredPosition();
        const engine::Vector2 size = rect->SizeDelta();
        rect->SetAnchoredPosition({ValidatePos(at.x, scale, size.x), ValidatePos(at.y, scale, size.y)});
    }
    picture->GetGameObject()->SetLocalScale({scale, scale, 1});
}

void PhotoController::PinchEnded() {
    if (auto* view = Scroll()) view->SetEnabled(true);
    const float scale = ImageScale();
    // With a fit of 0.5, release at 0.3 closes, at 0.4 returns to the fit, and at 0.7 stays.
    if (scale <= closeScale + kScaleTolerance) {
        Close();  // cancels the viewer's tweens, so the zoom back to the fit starts after it
        ZoomTo(minScale);
    } else if (scale < minScale - kScaleTolerance) {
        ZoomTo(minScale);
    }
}

float PhotoController::ValidatePos(float pos, float scale, float size) const {
    // Half of what the scaled picture has beyond its fitted size. With size 2000, fit 0.5 and
    // scale 0.75 the limit is 750 - 500 = 250; at or below the fit it is 0, which centres the
    // picture.
    const float limit = std::max(0.0f, size * 0.5f * scale - size * 0.5f * minScale);
    return std::clamp(pos, -limit, limit);
}

PhotoController* BuildPhotoOverlay(engine::GameObject* parent) {
    auto* rect = ui::CreateStretchedRect("PhotoOverlay", parent);
    rect->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0;
    // Sibling components are looked up on first use, so the scroll view and the detector may be
    // added after the controller.
    auto* photo = rect->GetGameObject()->AddComponent<PhotoController>();
    photo->background = ui::AddImage(rect, {0, 0, 0, 1});
    // The picture pans inside the overlay's own scroll view while zoomed.
    auto* content = ui::CreateRect("Picture", rect, {100, 100});
    photo->image = content->GetGameObject()->AddComponent<ui::TextureImage>();
    photo->image->raycastTarget = false;
    auto* view = rect->GetGameObject()->AddComponent<ui::ScrollRect>();
    view->content = content;
    view->movementType = ui::ScrollRect::MovementType::Clamped;
    rect->GetGameObject()->AddComponent<PinchZoomUI>();
    rect->GetGameObject()->SetActive(false);
    return photo;
}

}  // namespace Clans::UI

#include "foundation/ui/ScreenComponents.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Korvel::UI::Additional {

// ---- ScrollPaginator ----

ui::ScrollRect* ScrollPaginator::ScrollRect() {
    if (!scrollRect_) scrollRect_ = GetComponent<ui::ScrollRect>();
    return scrollRect_.Get();
}

ui::RectTransform* ScrollPaginator::RectTransform() {
    if (!rectTransform_) rectTransform_ = GetComponent<ui::RectTransform>();
    return rectTransform_.Get();
}

Vector2 ScrollPaginator::ContentPos() {
    ui::ScrollRect* s = ScrollRect();
    ui::RectTransform* c = s ? s->Content() : nullptr;
    return c ? c->AnchoredPosition() : Vector2{0, 0};
}

void ScrollPaginator::SetCurrentPage(int rawIndex) {
    if (rawIndex == selectedPageIndex) return;
    selectedPageIndex = rawIndex;
    onPageSelected.Invoke(indexOffset - rawIndex);
}

void ScrollPaginator::UpdatePageSize() {
    if (!fullPageSize) return;
    if (ui::RectTransform* r = RectTransform()) pageSize = r->Width();
}

int ScrollPaginator::PosToIndex(float pos) const {
    if (pageSize == 0) return 0;  // no page size yet: everything is page 0
    return static_cast<int>(std::trunc(pos / pageSize));
}

float ScrollPaginator::IndexToPos(int index) {
    const int i = locked ? lockIndex : index;
    float x = pageSize * static_cast<float>(i);
    if (blockOnContentBounds) {
        ui::ScrollRect* s = ScrollRect();
        const float w = s && s->Content() ? s->Content()->Width() : 0.0f;
        if (x > 0) x = 0;
        else if (x < -w) x = pageSize == 0 ? 0.0f : -(pageSize * std::trunc(w / pageSize));
    }
    return x;
}

float ScrollPaginator::ValidateVelocity(float v) const {
    if (std::fabs(v) > minVelocity) return v;
    return v < 0 ? -minVelocity : minVelocity;
}

void ScrollPaginator::MoveToIndex(int index, bool force) {
    const Vector2 target{IndexToPos(-index), ContentPos().y};
    if (force) {
        CancelAnimation();
        ui::ScrollRect* s = ScrollRect();
        if (s) s->StopMovement();
        if (s && s->Content()) s->Content()->SetAnchoredPosition(target);
        return;
    }
    MoveToPos(target, moveNextVelocity);
}

void ScrollPaginator::LockOnIndex(int index, bool force) {
    locked = true;
    lockIndex = -index;
    MoveToIndex(index, force);
}

void ScrollPaginator::MoveToPos(Vector2 target, float velocity) {
    ui::ScrollRect* s = ScrollRect();
    ui::RectTransform* content = s ? s->Content() : nullptr;
    if (content == nullptr) return;
    // A new move replaces the running one, so only the last move reports its end.
    CancelAnimation();
    const float v = ValidateVelocity(velocity);
    float duration = std::fabs((content->AnchoredPosition().x - target.x) / v);
    if (maxTimeMoveToPos != 0) duration = std::min(duration, maxTimeMoveToPos);
    SetCurrentPage(PosToIndex(target.x));
    engine::Ref<ScrollPaginator> self(this);
    animationId = tween::MoveAnchored(content, target, duration)
                      .SetEase(tween::Ease::OutQuad)
                      .OnComplete([self] {
                          if (!self) return;
                          self->animationId = -1;
                          self->onEndMove.Invoke(self->CurrentPage());
                      })
                      .Id();
}

void ScrollPaginator::MoveToClosest(float velocity) {
    const float x = ContentPos().x;
    const int i = PosToIndex(x);
    const float prev = IndexToPos(i - 1), cur = IndexToPos(i), next = IndexToPos(i + 1);
    auto nearest = [x](float a, float b) { return std::fabs(a - x) < std::fabs(b - x) ? a : b; };
    const float target = nearest(nearest(prev, cur), nearest(cur, next));
    MoveToPos({target, ContentPos().y}, velocity);
}

void ScrollPaginator::MoveToNext(float velocity) {
    MoveToPos({IndexToPos(PosToIndex(startDrag) - 1), ContentPos().y}, velocity);
}

void ScrollPaginator::MoveToPrevious(float velocity) {
    MoveToPos({IndexToPos(PosToIndex(startDrag) + 1), ContentPos().y}, velocity);
}

void ScrollPaginator::CancelAnimation() {
    if (animationId >= 0) tween::Cancel(animationId);
    animationId = -1;
}

void ScrollPaginator::OnPointerDown(ui::PointerEventData&) { CancelAnimation(); }

void ScrollPaginator::OnPointerUp(ui::PointerEventData&) {
    if (!onDrag) MoveToClosest(0);
}

void ScrollPaginator::OnBeginDrag(ui::PointerEventData&) {
    onDrag = true;
    startDrag = ContentPos().x;
}

void ScrollPaginator::OnEndDrag(ui::PointerEventData&) {
    onDrag = false;
    ui::ScrollRect* s = ScrollRect();
    const float v = s ? s->Velocity().x : 0.0f;
    if (s) s->SetVelocity({0, 0});
    const float x = ContentPos().x;
    if (std::fabs(v) < moveNextVelocity) {
        if (minDistanceToNextItem != 0 && std::fabs(startDrag - x) > minDistanceToNextItem) {
            if (startDrag - x > 0) MoveToNext(1);
            else MoveToPrevious(1);
        } else {
            MoveToClosest(v);
        }
        return;
    }
    if (canSkipPagesByFling) startDrag = x;
    if (v < 0) MoveToNext(v);
    else MoveToPrevious(v);
}

void ScrollPaginator::OnDestroy() {
    ui::ScrollRect* s = scrollRect_ ? scrollRect_.Get() : GetComponent<ui::ScrollRect>();
    if (s && s->Content()) tween::CancelAll(s->Content()->GetGameObject());
}

// ---- PinchZoomUI ----

void PinchZoomUI::SetDetectEnabled(bool value) {
    detectEnabled_ = value;
    if (!value) pointers_.clear();
}

void PinchZoomUI::SetScaleDiff(float value) {
    scaleDiff_ = value;
    onScaleDiffChanged.Invoke(value);
}

void PinchZoomUI::OnPointerDown(ui::PointerEventData& e) {
    if (!detectEnabled_) return;
    pointers_.push_back(e.pointerId);
    const size_t count = pointers_.size();
    if (count <= 2) {
        positions_[count - 1] = e.position;
        deltas_[count - 1] = e.delta;
    }
    if (count == 2) {
        inPinch_ = true;
        onPinchStarted.Invoke();
    }
}

void PinchZoomUI::OnPointerUp(ui::PointerEventData& e) {
    if (!detectEnabled_) return;
    auto it = std::find(pointers_.begin(), pointers_.end(), e.pointerId);
    if (it != pointers_.end()) pointers_.erase(it);
    // Also for a pointer forgotten while detection was off: a pinch held over that ends here.
    if (pointers_.size() == 1) {
        inPinch_ = false;
        onPinchEnded.Invoke();
    }
}

void PinchZoomUI::OnDrag(ui::PointerEventData& e) {
    if (!detectEnabled_) return;
    for (size_t i = 0; i < pointers_.size() && i < 2; ++i) {
        if (pointers_[i] != e.pointerId) continue;
        positions_[i] = e.position;
        deltas_[i] = e.delta;
        needRecalc_ = true;
        return;
    }
}

void PinchZoomUI::LateUpdate() {
    // Two tracked fingers make the distance; a pinch held over lost fingers does not zoom.
    if (!inPinch_ || !needRecalc_ || pointers_.size() < pinchPointersCount) return;
    needRecalc_ = false;
    const Vector2 q0 = positions_[0] - deltas_[0];
    const Vector2 q1 = positions_[1] - deltas_[1];
    SetScaleDiff((Vector2::Distance(q0, q1) - Vector2::Distance(positions_[0], positions_[1])) * scaleSpeed);
}

void PinchZoomUI::OnDisable() {
    pointers_.clear();
    needRecalc_ = false;
    if (!inPinch_) return;
    inPinch_ = false;
    onPinchEnded.Invoke();
}

void PinchZoomUI::OnDestroy() {
    if (inPinch_) onPinchEnded.Invoke();
    inPinch_ = false;
}

// ---- SubmitableInputField ----

bool SubmitableInputField::IsSubmitNow() const {
    const auto& keyboard = Keyboard();
    const bool keyboardClosed = keyboard && (keyboard->GetStatus() == ui::OnScreenKeyboard::Status::Canceled ||
                                             keyboard->GetStatus() == ui::OnScreenKeyboard::Status::LostFocus);
    return (keyboardClosed || !WasCanceled()) && (lateUpdateNow_ || updateSelectedNow_);
}

void SubmitableInputField::LateUpdate() {
    lateUpdateNow_ = true;
    ui::InputField::LateUpdate();
    lateUpdateNow_ = false;
}

void SubmitableInputField::OnUpdateSelected(ui::BaseEventData& e) {
    updateSelectedNow_ = true;
    ui::InputField::OnUpdateSelected(e);
    updateSelectedNow_ = false;
}

}  // namespace Korvel::UI::Additional

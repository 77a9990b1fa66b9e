/*
 * Moves a content rectangle inside a viewport in answer to drags, the wheel and leftover velocity.
 * Content and view are compared in the viewport's own space, and CalculateOffset tells how far a
 * planned move would leave a gap at an edge. The drag and wheel handlers move the content at once,
 * while LateUpdate springs it back, lets it glide, measures the drag's velocity and raises
 * onValueChanged. Begin, drag and end must come in that order, since OnDrag does nothing until
 * OnBeginDrag has recorded its starting points.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace ui {

namespace {
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void Set(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }
// Turns a pull past the edge into a smaller shift that grows ever more slowly and stays below
// viewSize, with the sign of the pull. For a view of 200, a pull of 100 gives (1 - 1 / 1.275) *
// 200, about 43. An empty view gives 0 and avoids the division.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}
}  // namespace

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = Viewport();
    if (v == nullptr) return {};
    const Rect r = v->GetRect();
    return {{r.XMin(), r.YMin()}, {r.XMax(), r.YMax()}};
}

// The content's corners go through world space into the viewport's space. Taking the minimum and
// maximum of all four gives an upright box even when the content is rotated against the view.
// Without content or viewport the box is all zeros.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.Get();
    RectTransform* v = Viewport();
    if (c == nullptr || v == nullptr) return {};
    Vector2 corners[4];
    c->GetWorldCorners(corners);
    const Affine2 toView = v->LocalToWorld().Inverse();
    Bounds b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
             {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    for (const Vector2& w : corners) {
        const Vector2 p = toView.Apply(w);
        b.min.x = std::min(b.min.x, p.x);
        b.min.y = std::min(b.min.y, p.y);
        b.max.x = std::max(b.max.x, p.x);
        b.max.y = std::max(b.max.y, p.y);
    }
    return b;
}

// Returns the correction to add after moving the content by delta, or zero if the move leaves no
// gap. With a view of 0 to 100 and content of 0 to 300, a delta of 20 puts the low edge at 20, so
// the answer is -20. Axes that are switched off stay at zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted || content.Get() == nullptr) return offset;
    Bounds c = ContentBounds();
    const Bounds v = ViewBounds();
    const Vector2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        float min = Get(c.min, axis) + Get(delta, axis);
        float max = Get(c.max, axis) + Get(delta, axis);
        const float excess = (Get(v.max, axis) - Get(v.min, axis)) - (max - min);
        // The box is widened to the view's size so that the edge tests below can place it. Content
        // 0 to 60 in a view 0 to 100 with pivot 1 becomes -40 to 60, and the offset of 40 brings
        // the content to 40 to 100, against the far edge.
        if (excess > 0) {  // content smaller than the view: keep it where its pivot says
            min -= excess * Get(pivot, axis);
            max += excess * (1 - Get(pivot, axis));
        }
        if (min > Get(v.min, axis)) Set(offset, axis, Get(v.min, axis) - min);
        else if (max < Get(v.max, axis)) Set(offset, axis, Get(v.max, axis) - max);
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    const Vector2 current = c->AnchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    // Skipping an equal position avoids marking the layout as changed for nothing.
    if (!(position == current)) c->SetAnchoredPosition(position);
}

Vector2 ScrollRect::NormalizedPosition() const {
    Vector2 out{0, 0};
    if (content.Get() == nullptr) return out;
    const Bounds c = ContentBounds();
    const Bounds v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        // The length that doesn't fit in the view. With a view of 0 to 100 and content from -50 to
        // 250 it is 200, and the position is 50 / 200 = 0.25. Close to zero the ratio means
        // nothing, so the result is simply 0 or 1.
        const float hidden = (Get(c.max, axis) - Get(c.min, axis)) - (Get(v.max, axis) - Get(v.min, axis));
        if (std::fabs(hidden) < 1e-4f) Set(out, axis, Get(v.min, axis) > Get(c.min, axis) ? 1.0f : 0.0f);
        else Set(out, axis, (Get(v.min, axis) - Get(c.min, axis)) / hidden);
    }
    return out;
}

// Inverse of NormalizedPosition for one axis: finds where the content's low edge must lie and
// moves by the difference. For the 0.25 example there, asking for 0.5 wants the edge at -100 and
// moves the content by -50. Values outside 0 to 1 are not clamped here.
void ScrollRect::SetNormalized(int axis, float value) {
    RectTransform* ct = content.Get();
    if (ct == nullptr) return;
    const Bounds c = ContentBounds();
    const Bounds v = ViewBounds();
    const float hidden = (Get(c.max, axis) - Get(c.min, axis)) - (Get(v.max, axis) - Get(v.min, axis));
    const float wantedMin = Get(v.min, axis) - value * hidden;
    Vector2 pos = ct->AnchoredPosition();
    const float next = Get(pos, axis) + wantedMin - Get(c.min, axis);
    if (std::fabs(next - Get(pos, axis)) > 1e-4f) {
        Set(pos, axis, next);
        ct->SetAnchoredPosition(pos);
    }
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalized(0, value.x);
    SetNormalized(1, value.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }

// Stops a glide under way, and keeps its speed from being blended into the velocity LateUpdate
// measures during the drag.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {0, 0}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || content.Get() == nullptr) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(Viewport(), e.position, local)) return;
    // Measured in the viewport's space, which stays still while the content moves. A space that
    // moved along with the content would feed the drag back into itself.
    pointerStartLocal_ = local;
    contentStartPosition_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !IsActiveAndEnabled() || content.Get() == nullptr) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(Viewport(), e.position, local)) return;
    // Worked out from the start of the drag, not from the last event, so rounding doesn't add up
    // and the content returns exactly when the pointer does.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // The bounds are measured at the content's current place, so the planned position is passed as
    // a difference from it.
    const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    // The offset has already pulled the position back to the edge; this lets part of the overshoot
    // out again. In a view of 200, dragging 100 too far leaves the content about 43 past the edge.
    if (movementType == MovementType::Elastic) {
        const Bounds v = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (Get(offset, axis) != 0)
                Set(position, axis, Get(position, axis) - RubberDelta(Get(offset, axis), Get(v.max, axis) - Get(v.min, axis)));
    }
    SetContentAnchoredPosition(position);
}

// The velocity is kept, so LateUpdate can let the content glide on.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || content.Get() == nullptr) return;
    Vector2 delta = e.scrollDelta;
    // A one-axis view takes the wheel on its own axis.
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    // Turning down (or right) shows what is further down (or right).
    Vector2 position = content->AnchoredPosition() - delta * scrollSensitivity;
    // Elastic views also stop dead at the edge here, with no overshoot from the wheel.
    if (movementType != MovementType::Unrestricted) position += CalculateOffset(position - content->AnchoredPosition());
    velocity_ = {0, 0};
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEnable() {}
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (c == nullptr) return;
    const float dt = static_cast<float>(engine::Time::UnscaledDeltaTime());
    const Vector2 offset = CalculateOffset({0, 0});
    // At rest and within bounds this is skipped, so an idle view doesn't move its content.
    if (dt > 0 && !dragging_ && (!(offset == Vector2{0, 0}) || !(velocity_ == Vector2{0, 0}))) {
        Vector2 position = c->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                float speed = Get(velocity_, axis);
                // Keeps the smoothing time above zero when elasticity is set to 0.
                const float smooth = std::max(elasticity, 1e-4f);
                Set(position, axis,
                    engine::Mathf::SmoothDamp(Get(position, axis), Get(position, axis) + Get(offset, axis), speed, smooth, dt));
                if (std::fabs(speed) < 1) speed = 0;
                Set(velocity_, axis, speed);
            } else if (inertia) {
                // Raising the rate to dt makes the slowdown independent of the frame rate: at
                // 0.135, a speed of 1000 falls to 135 after one second however many frames that
                // takes. Speeds below 1 become 0, or the glide would never end.
                float v = Get(velocity_, axis) * std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                Set(velocity_, axis, v);
                Set(position, axis, Get(position, axis) + v * dt);
            } else {
                Set(velocity_, axis, 0);
            }
        }
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->AnchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // Must run before prevPosition_ is overwritten below. Blending over several frames, with a
        // weight of 0.16 at a dt of 0.016, keeps one uneven frame from deciding the speed at
        // release.
        const Vector2 fresh = (c->AnchoredPosition() - prevPosition_) / dt;
        velocity_ = Vector2::Lerp(velocity_, fresh, dt * 10);
    }
    const Bounds cb = ContentBounds();
    const Bounds vb = ViewBounds();
    const Vector2 pos = c->AnchoredPosition();
    // The boxes are compared too, because resizing the view or the content changes the normalised
    // position without moving the content.
    const bool changed = !(pos == prevPosition_) || !(cb.min == prevContentBounds_.min) ||
                         !(cb.max == prevContentBounds_.max) || !(vb.min == prevViewBounds_.min) ||
                         !(vb.max == prevViewBounds_.max);
    // Stored before the listeners run, so if one of them moves the content, the next frame sees
    // the difference and reports it.
    prevPosition_ = pos;
    prevContentBounds_ = cb;
    prevViewBounds_ = vb;
    if (changed) onValueChanged.Invoke(NormalizedPosition());
}

}  // namespace ui

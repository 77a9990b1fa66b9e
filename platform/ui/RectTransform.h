#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace ui {

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

// A 2D affine transform (rotation, scale and translation in the screen plane).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a*x + c*y + tx; y' = b*x + d*y + ty
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const;
    Affine2 Inverse() const;  // identity when singular
    static Affine2 Compose(Vector2 translation, float zDegrees, Vector2 scale);
};

enum class Axis { Horizontal = 0, Vertical = 1 };

// The rectangle of a UI element, laid out against its parent's rectangle.
// World space of a screen-space canvas is screen pixels with the origin at the bottom left.
class RectTransform : public engine::Component {
public:
    Vector2 AnchorMin() const { return anchorMin_; }
    Vector2 AnchorMax() const { return anchorMax_; }
    Vector2 Pivot() const { return pivot_; }
    Vector2 AnchoredPosition() const { return anchoredPosition_; }
    Vector2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

    // Corner offsets from the anchors (lower left and upper right).
    Vector2 OffsetMin() const;
    Vector2 OffsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The computed rectangle in the element's own space (the pivot at the origin).
    Rect GetRect() const;
    Vector2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // Where the pivot sits in the parent's space.
    Vector2 LocalPositionInParent() const;
    RectTransform* ParentRect() const;

    // Local-to-world (screen pixels) and its inverse.
    Affine2 LocalToWorld() const;
    Vector2 TransformPoint(Vector2 local) const { return LocalToWorld().Apply(local); }
    Vector2 InverseTransformPoint(Vector2 world) const { return LocalToWorld().Inverse().Apply(world); }
    // The pivot's world position; setting it moves the anchored position.
    Vector2 WorldPosition() const { return TransformPoint({0, 0}); }
    void SetWorldPosition(Vector2 world);
    // Corners in world space: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector2 out[4]) const;

    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // Writes the computed local position into the engine transform so engine-side reads agree.
    void SyncTransform();

private:
    friend class Canvas;
    friend struct LayoutTracking;
    // A value changed: the layout around this rectangle is due again.
    void Changed();
    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    bool queued_ = false;  // on the UI pass's list of layouts to rebuild
};

// Screen-to-local conversions for screen-space canvases.
namespace RectTransformUtility {
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& local);
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint);
}  // namespace RectTransformUtility

}  // namespace ui

/*
 * Places a UI rectangle relative to its parent's and converts points between its own space and the
 * world. Setters store anchors, pivot, position or size, call Changed() when a stored value
 * differs, then SyncTransform copies the resulting local position to the engine object. Nothing
 * computed is cached: Size, LocalPositionInParent and LocalToWorld walk up the parents on each
 * call, so a read reflects the parents' current values and costs more the deeper the element sits.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/engine/GameObject.h"

namespace ui {

// The right operand is applied first: (p * l).Apply(v) equals p.Apply(l.Apply(v)). That is why
// LocalToWorld puts the parent on the left.
Affine2 Affine2::operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

// Inverts the 2x2 part, then runs the negated translation through it. A determinant near zero, as
// with a zero scale, gives the identity, so a caller that must tell the two apart has to test the
// determinant itself.
Affine2 Affine2::Inverse() const {
    const float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return {};
    Affine2 r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Scales first, then rotates counter-clockwise, then translates. With 90 degrees and scale (2, 1),
// the point (1, 0) becomes (2, 0), then (0, 2), then moves by t.
Affine2 Affine2::Compose(Vector2 t, float zDegrees, Vector2 s) {
    const float rad = zDegrees * engine::Mathf::Deg2Rad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Affine2 m;
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    return m;
}

namespace {
// Sets field to value; true when that changed it.
bool Assign(Vector2& field, Vector2 value) {
    if (field == value) return false;
    field = value;
    return true;
}
}  // namespace

// SyncTransform runs even when the value is unchanged, because the local position also depends on
// the parent's rectangle, which may have changed since the last call. The other setters follow the
// same pattern.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (Assign(anchorMin_, v)) Changed();
    SyncTransform();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (Assign(anchorMax_, v)) Changed();
    SyncTransform();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    const bool a = Assign(anchorMin_, min);
    // Assign stands before the || so that the second anchor is stored even when the first one
    // changed. One Changed() then covers both.
    if (Assign(anchorMax_, max) || a) Changed();
    SyncTransform();
}
void RectTransform::SetPivot(Vector2 v) {
    if (Assign(pivot_, v)) Changed();
    SyncTransform();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (Assign(anchoredPosition_, v)) Changed();
    SyncTransform();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (Assign(sizeDelta_, v)) Changed();
    SyncTransform();
}

Vector2 RectTransform::OffsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::OffsetMax() const {
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2(1 - pivot_.x, 1 - pivot_.y));
}
// Moves the lower left corner and leaves the upper right one in place. With pivot 0.5, position 0
// and size delta 100, the offsets are -50 and 50. Setting the minimum to -30 shifts it by 20, so
// the size delta becomes 80 and the position 10, which gives -30 and 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 offset = v - OffsetMin();
    const bool a = Assign(sizeDelta_, sizeDelta_ - offset);
    if (Assign(anchoredPosition_, anchoredPosition_ + Vector2::Scale(offset, Vector2(1 - pivot_.x, 1 - pivot_.y))) || a)
        Changed();
    SyncTransform();
}
// Mirror of SetOffsetMin: the size grows by the shift and the position moves by the pivot's share
// of it, so OffsetMin stays put.
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 offset = v - OffsetMax();
    const bool a = Assign(sizeDelta_, sizeDelta_ + offset);
    if (Assign(anchoredPosition_, anchoredPosition_ + Vector2::Scale(offset, pivot_)) || a) Changed();
    SyncTransform();
}

// Looks at the direct parent alone. A plain object in between makes this null, and the rectangle
// is then sized and placed as a root.
RectTransform* RectTransform::ParentRect() const {
    engine::GameObject* go = GetGameObject();
    if (go == nullptr || go->Parent() == nullptr) return nullptr;
    return go->Parent()->GetComponent<RectTransform>();
}

Vector2 RectTransform::Size() const {
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) return sizeDelta_;
    const Vector2 ps = parent->Size();
    // The anchors claim a share of the parent and the size delta is added to it. In a parent 800
    // wide, anchors 0 to 1 with a delta of -20 give 780; equal anchors give the delta itself.
    return Vector2::Scale(ps, anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::GetRect() const {
    const Vector2 s = Size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// Solves Size() for the size delta on one axis. With a parent 800 wide and anchors 0 to 0.5,
// asking for 500 stores 500 - 400 = 100. Without a parent rectangle the size is stored as it is.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const RectTransform* parent = ParentRect();
    const Vector2 ps = parent ? parent->Size() : Vector2{0, 0};
    Vector2 sd = sizeDelta_;
    if (i == 0) sd.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
    else sd.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
    if (Assign(sizeDelta_, sd)) Changed();
    SyncTransform();
}

Vector2 RectTransform::LocalPositionInParent() const {
    const RectTransform* parent = ParentRect();
    if (parent == nullptr) {
        const engine::GameObject* go = GetGameObject();
        return go ? go->LocalPosition().XY() : Vector2{0, 0};
    }
    // The anchored position counts from a point between the anchors, picked by this element's own
    // pivot. In a parent 800 wide with a centred pivot, x starts at -400; anchors 0.25 and 0.75
    // with pivot 0.5 give -400 + 800 * 0.5 = 0.
    const Rect pr = parent->GetRect();
    const Vector2 anchorRef{
        pr.x + pr.width * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
        pr.y + pr.height * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
    return anchorRef + anchoredPosition_;
}

Affine2 RectTransform::LocalToWorld() const {
    const engine::GameObject* go = GetGameObject();
    if (go == nullptr) return {};
    const Vector3 s = go->LocalScale();
    const Affine2 local = Affine2::Compose(LocalPositionInParent(), go->LocalRotationZ(), {s.x, s.y});
    const engine::GameObject* parent = go->Parent();
    if (parent == nullptr) return local;
    if (const RectTransform* prt = parent->GetComponent<RectTransform>()) return prt->LocalToWorld() * local;
    // A plain parent: compose its engine transform chain.
    Affine2 chain;
    std::vector<const engine::GameObject*> up;
    // Collected from the parent up to the root, then multiplied in reverse, since the outermost
    // transform must stand leftmost in the product.
    for (const engine::GameObject* o = parent; o != nullptr; o = o->Parent()) up.push_back(o);
    for (auto it = up.rbegin(); it != up.rend(); ++it) {
        const Vector3 ps = (*it)->LocalScale();
        chain = chain * Affine2::Compose((*it)->LocalPosition().XY(), (*it)->LocalRotationZ(), {ps.x, ps.y});
    }
    return chain * local;
}

void RectTransform::SetWorldPosition(Vector2 world) {
    const engine::GameObject* go = GetGameObject();
    if (go == nullptr) return;
    Affine2 parentToWorld;
    if (RectTransform* prt = ParentRect()) parentToWorld = prt->LocalToWorld();
    else if (go->Parent() != nullptr) {
        const Vector3 p = go->Parent()->TransformPoint({0, 0, 0});
        const Vector3 ex = go->Parent()->TransformPoint({1, 0, 0}) - p;
        const Vector3 ey = go->Parent()->TransformPoint({0, 1, 0}) - p;
        parentToWorld.a = ex.x;
        parentToWorld.b = ex.y;
        parentToWorld.c = ey.x;
        parentToWorld.d = ey.y;
        parentToWorld.tx = p.x;
        parentToWorld.ty = p.y;
    }
    const Vector2 inParent = parentToWorld.Inverse().Apply(world);
    // Adds the distance between the wanted and the current place in the parent, so anchors, pivot
    // and size keep their values.
    if (Assign(anchoredPosition_, anchoredPosition_ + (inParent - LocalPositionInParent()))) Changed();
    SyncTransform();
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
    const Rect r = GetRect();
    const Affine2 m = LocalToWorld();
    out[0] = m.Apply({r.XMin(), r.YMin()});
    out[1] = m.Apply({r.XMin(), r.YMax()});
    out[2] = m.Apply({r.XMax(), r.YMax()});
    out[3] = m.Apply({r.XMax(), r.YMin()});
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    const Vector2 local = InverseTransformPoint(screenPoint);
    const Rect r = GetRect();
    // The test is done in the element's own space, so rotated and scaled rectangles work too. All
    // four edges count as inside.
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void RectTransform::SyncTransform() {
    engine::GameObject* go = GetGameObject();
    if (go == nullptr) return;
    if (ParentRect() == nullptr) return;  // roots are placed by their canvas
    const Vector2 p = LocalPositionInParent();
    const Vector3 old = go->LocalPosition();
    // Keeps the object's own z, as the layout computes just x and y.
    go->SetLocalPosition({p.x, p.y, old.z});
}

namespace RectTransformUtility {
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, Vector2& local) {
    if (rect == nullptr) return false;
    const Affine2 m = rect->LocalToWorld();
    // Inverse() would answer the identity for a collapsed rectangle and yield a plausible but
    // false point, so that case is refused here and local is left untouched.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    local = m.Inverse().Apply(screenPoint);
    return true;
}
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint) {
    return rect != nullptr && rect->ContainsScreenPoint(screenPoint);
}
}  // namespace RectTransformUtility

}  // namespace ui

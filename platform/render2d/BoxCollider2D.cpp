/*
 * Answers point, ray and box queries against the enabled axis-aligned boxes of the current engine.
 * Enabling a collider appends it to a per-engine list, and disabling or destroying it takes it
 * out. A query walks the live entries and computes their world bounds afresh, so a moved or
 * resized object needs no notice here. Rays and box sweeps share Cast, which treats a swept box as
 * the ray of its centre against enlarged colliders.
 */
#include "platform/render2d/BoxCollider2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace render2d {

namespace {

struct ColliderRegistry {
    std::vector<engine::Ref<BoxCollider2D>> colliders;  // in the order they were enabled
};

ColliderRegistry& Registry() { return engine::Engine::Current().Service<ColliderRegistry>(); }

// Drops dead references along with the given collider. Without a current engine there is no list
// to edit, so it returns before Registry asks for one.
void Forget(BoxCollider2D* collider) {
    if (!engine::Engine::HasCurrent()) return;
    std::erase_if(Registry().colliders,
                  [collider](const engine::Ref<BoxCollider2D>& c) { return !c || c.Get() == collider; });
}

std::vector<BoxCollider2D*> Live() {
    std::vector<BoxCollider2D*> out;
    if (!engine::Engine::HasCurrent()) return out;
    for (auto& ref : Registry().colliders)
        if (BoxCollider2D* c = ref.Get(); c != nullptr && c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

// Edges count as inside, so a point on the shared edge of two boxes is held by both.
bool Holds(const engine::Rect& r, engine::Vector2 p) {
    return p.x >= r.XMin() && p.x <= r.XMax() && p.y >= r.YMin() && p.y <= r.YMax();
}

// Entry distance of the ray into the rectangle (0 when it starts inside), or a negative value.
float Enter(const engine::Rect& r, engine::Vector2 origin, engine::Vector2 dir, float maxDistance) {
    if (Holds(r, origin)) return 0.0f;
    float tMin = 0.0f;
    float tMax = maxDistance;
    const float o[2] = {origin.x, origin.y};
    const float d[2] = {dir.x, dir.y};
    const float lo[2] = {r.XMin(), r.YMin()};
    const float hi[2] = {r.XMax(), r.YMax()};
    // Each axis narrows the stretch tMin..tMax of the ray that lies between the box's two sides;
    // the ray hits if a stretch is left after both axes. For a box 2..4 by -1..1 and a ray from
    // (0, 0) along +x, x leaves 2..4, y rules nothing out, and the entry distance is 2.
    for (int axis = 0; axis < 2; ++axis) {
        // Parallel to these sides the ray never crosses them, and dividing by a near-zero
        // component would give useless limits. It either lies between them all along or misses.
        if (std::fabs(d[axis]) < 1e-9f) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) return -1.0f;
            continue;
        }
        float t1 = (lo[axis] - o[axis]) / d[axis];
        float t2 = (hi[axis] - o[axis]) / d[axis];
        if (t1 > t2) std::swap(t1, t2);
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) return -1.0f;
    }
    return tMin;
}

std::vector<RaycastHit2D> Cast(engine::Vector2 origin, engine::Vector2 halfExtent, engine::Vector2 direction,
                               float distance) {
    std::vector<RaycastHit2D> hits;
    // NaN fails every ordered comparison, so it would slip past the miss tests in Enter and could
    // come out as a hit.
    if (std::isnan(origin.x) || std::isnan(origin.y) || std::isnan(distance)) return hits;
    const engine::Vector2 dir = direction.Normalized();
    const bool still = dir == engine::Vector2::Zero();
    // A negative distance counts as 0, which leaves the boxes that already hold the origin.
    const float reach = still ? 0.0f : std::max(distance, 0.0f);
    for (BoxCollider2D* c : Live()) {
        engine::Rect r = c->WorldBounds();
        // Growing the collider by the swept box's half extents lets the centre alone be tested.
        // With a half width of 1, a collider spanning 4..6 becomes 3..7, so a centre coming from 0
        // stops at 3, just as the edges meet.
        r = {r.x - halfExtent.x, r.y - halfExtent.y, r.width + 2 * halfExtent.x, r.height + 2 * halfExtent.y};
        const float t = Enter(r, origin, dir, reach);
        if (t < 0.0f) continue;
        const engine::Vector2 centre = origin + dir * t;
        hits.push_back({c, centre, t});
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace

// The size loses its sign but the offset keeps it, so a mirrored object has a positive width and
// its box on the other side. Size x 2, offset x 1 and scale x -2 at the origin give width 4 around
// -2, spanning -4..0.
engine::Rect BoxCollider2D::WorldBounds() const {
    const engine::GameObject* obj = GetGameObject();
    const engine::Vector3 scale = obj->LossyScale();
    const engine::Vector3 pos = obj->Position();
    const float w = std::fabs(size.x * scale.x);
    const float h = std::fabs(size.y * scale.y);
    const float cx = pos.x + offset.x * scale.x;
    const float cy = pos.y + offset.y * scale.y;
    return {cx - w * 0.5f, cy - h * 0.5f, w, h};
}

void BoxCollider2D::OnEnable() {
    // Removing first keeps the collider from being listed twice and moves a re-enabled one to the
    // end, which decides its place among equal distances.
    Forget(this);
    Registry().colliders.emplace_back(this);
}

void BoxCollider2D::OnDisable() { Forget(this); }
void BoxCollider2D::OnDestroy() { Forget(this); }

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(engine::Vector2 point) {
    std::vector<BoxCollider2D*> out;
    for (BoxCollider2D* c : Live())
        if (Holds(c->WorldBounds(), point)) out.push_back(c);
    return out;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(engine::Vector2 origin, engine::Vector2 direction, float distance) {
    return Cast(origin, {}, direction, distance);
}

int Physics2D::BoxCastNonAlloc(engine::Vector2 origin, engine::Vector2 size, float angle, engine::Vector2 direction,
                               std::span<RaycastHit2D> results, float distance) {
    engine::Vector2 half{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    // Half turns leave the box's outline unchanged and a non-finite angle counts as unturned.
    // Otherwise the half extents become those of the upright box around the turned one: (2, 1) at
    // 90 degrees gives about (1, 2).
    if (std::isfinite(angle) && std::fmod(angle, 180.0f) != 0.0f) {
        const float a = angle * std::numbers::pi_v<float> / 180.0f;
        const float c = std::fabs(std::cos(a));
        const float s = std::fabs(std::sin(a));
        half = {half.x * c + half.y * s, half.x * s + half.y * c};
    }
    if (!std::isfinite(half.x) || !std::isfinite(half.y)) return 0;
    const auto hits = Cast(origin, half, direction, distance);
    // Cast has already sorted the hits, so cutting the list here drops the farthest ones.
    const size_t n = std::min({hits.size(), results.size(), static_cast<size_t>(kMaxBoxCastHits)});
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

}  // namespace render2d

#pragma once

#include <limits>
#include <span>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace render2d {

// An axis-aligned box in the 2D world at its object's position, `size` times the object's
// scale (rotation is not taken into account). Only enabled boxes on active objects are found.
class BoxCollider2D : public engine::Component {
public:
    engine::Vector2 size{1.0f, 1.0f};
    engine::Vector2 offset;

    engine::Rect WorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

struct RaycastHit2D {
    BoxCollider2D* collider = nullptr;
    engine::Vector2 point;  // where the ray or box first touches the collider
    float distance = 0.0f;

    explicit operator bool() const { return collider != nullptr; }
    engine::GameObject* GameObject() const { return collider != nullptr ? collider->GetGameObject() : nullptr; }
};

// Queries over the boxes of the current engine. Hits come nearest first; equal distances (every
// hit of a point) in the order the boxes were enabled, so the order is stable from frame to frame.
struct Physics2D {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr int kMaxBoxCastHits = 100;

    static std::vector<BoxCollider2D*> OverlapPointAll(engine::Vector2 point);
    // A ray of length 0 finds the boxes holding the origin.
    static std::vector<RaycastHit2D> RaycastAll(engine::Vector2 origin, engine::Vector2 direction,
                                                float distance = kInfinity);
    // Sweeps a box (`angle` in degrees: a turned box is swept as its bounding box) from origin
    // along direction; a zero direction finds the boxes it overlaps where it is. Writes at most
    // results.size() hits (and never more than kMaxBoxCastHits) and returns their number.
    static int BoxCastNonAlloc(engine::Vector2 origin, engine::Vector2 size, float angle, engine::Vector2 direction,
                               std::span<RaycastHit2D> results, float distance = kInfinity);
};

}  // namespace render2d

#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Graphics.h"

namespace render2d {

// A sprite in the 2D world, drawn through the main camera at its object's position, rotation
// and scale; its size is the sprite's pixels divided by its pixels per unit.
class SpriteRenderer : public engine::Component {
public:
    ui::SpritePtr sprite;
    engine::Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    // Draw order: lower layers first, then lower orders, then the order they were enabled in.
    int sortingLayer = 0;
    int sortingOrder = 0;

    // Simple draws the sprite at its own size; Tiled repeats it (from the bottom left) over
    // `size`, world units, which the sprite's pivot places.
    enum class DrawMode { Simple, Tiled };
    DrawMode drawMode = DrawMode::Simple;
    engine::Vector2 size{1, 1};

    const ui::SpritePtr& GetSprite() const { return sprite; }
    // The drawn size in local units: the sprite's pixel rectangle over its pixels per unit, or
    // `size` when tiled; (0, 0) without a sprite in simple mode.
    engine::Vector2 DrawnSize() const;
    // The drawn rectangle in world space (scale and position of the object, rotation ignored).
    engine::Rect WorldBounds() const;
    void SetSprite(ui::SpritePtr s) { sprite = std::move(s); }

    // The enabled renderers on active objects of the current engine, in draw order.
    static std::vector<SpriteRenderer*> InDrawOrder();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace render2d

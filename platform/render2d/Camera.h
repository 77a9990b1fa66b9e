#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/IOrthographicCamera.h"

namespace render2d {

// Orthographic 2D camera. It looks down -z at its object's world position; the visible world is
// 2 * orthographicSize high and Aspect() times that wide. Screen points are in pixels, origin at
// the bottom left, as the touch input and the UI event system give them.
class Camera : public engine::Component, public IOrthographicCamera {
public:
    float OrthographicSize() const override { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    // Screen width / height; 0 when the screen has no height.
    float Aspect() const override;
    engine::Vector2 ViewSize() const;  // world units shown, width and height

    // Depth of the returned point is 0 (the 2D world's plane).
    engine::Vector3 ScreenToWorldPoint(engine::Vector3 screen) const override;
    engine::Vector3 WorldToScreenPoint(engine::Vector3 world) const override;
    engine::Vector3 Forward() const override { return {0.0f, 0.0f, 1.0f}; }

    // Draw order among cameras (lower first) and the colour behind the world.
    int depth = 0;
    engine::Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};

    // The camera the world is drawn through: the first enabled one with the lowest depth.
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float orthographicSize_ = 5.0f;
};

}  // namespace render2d

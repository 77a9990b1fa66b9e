/*
 * Converts between screen pixels and the 2D world for an orthographic camera, and picks the camera
 * the world is drawn through. Enabled cameras sit in a per-engine list kept by OnEnable, OnDisable
 * and OnDestroy, which Main searches. Both conversions rest on ViewSize and read the screen size
 * and the object's position at each call, so a resize or a move takes effect at once.
 */
#include "platform/render2d/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace render2d {

namespace {

// The enabled cameras of the current engine, in the order they were enabled.
struct CameraRegistry {
    std::vector<engine::Ref<Camera>> cameras;
};

CameraRegistry& Registry() { return engine::Engine::Current().Service<CameraRegistry>(); }

// Dead references go out together with the given camera.
void Forget(Camera* camera) {
    if (!engine::Engine::HasCurrent()) return;
    auto& list = Registry().cameras;
    std::erase_if(list, [camera](const engine::Ref<Camera>& c) { return !c || c.Get() == camera; });
}

}  // namespace

float Camera::Aspect() const {
    const int h = engine::Screen::Height();
    return h > 0 ? static_cast<float>(engine::Screen::Width()) / static_cast<float>(h) : 0.0f;
}

engine::Vector2 Camera::ViewSize() const {
    const float height = 2.0f * orthographicSize_;
    return {height * Aspect(), height};
}

engine::Vector3 Camera::ScreenToWorldPoint(engine::Vector3 screen) const {
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    const engine::Vector3 centre = GetGameObject()->Position();
    // Without a screen area there is nothing to divide by, so any point maps to the camera's own
    // position.
    if (w <= 0.0f || h <= 0.0f) return {centre.x, centre.y, 0.0f};
    const engine::Vector2 view = ViewSize();
    // With orthographic size 5 on a 200 x 100 screen the view is 20 x 10, so pixel (150, 50) lies
    // (0.75 - 0.5) * 20 = 5 units right of the centre and level with it.
    return {centre.x + (screen.x / w - 0.5f) * view.x, centre.y + (screen.y / h - 0.5f) * view.y, 0.0f};
}

engine::Vector3 Camera::WorldToScreenPoint(engine::Vector3 world) const {
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    const engine::Vector2 view = ViewSize();
    const engine::Vector3 centre = GetGameObject()->Position();
    // An empty view, from a zero orthographic size or a screen without area, maps to the middle of
    // the screen instead of dividing by zero.
    if (view.x <= 0.0f || view.y <= 0.0f) return {w * 0.5f, h * 0.5f, world.z - centre.z};
    return {((world.x - centre.x) / view.x + 0.5f) * w, ((world.y - centre.y) / view.y + 0.5f) * h,
            world.z - centre.z};
}

Camera* Camera::Main() {
    if (!engine::Engine::HasCurrent()) return nullptr;
    Camera* best = nullptr;
    for (auto& ref : Registry().cameras) {
        Camera* c = ref.Get();
        // The strict comparison lets the camera enabled earlier win among equal depths.
        if (c && c->IsActiveAndEnabled() && (!best || c->depth < best->depth)) best = c;
    }
    return best;
}

void Camera::OnEnable() {
    // A camera enabled again moves to the end of the list, and so loses ties in Main to those
    // already there.
    Forget(this);
    Registry().cameras.emplace_back(this);
}

void Camera::OnDisable() { Forget(this); }
void Camera::OnDestroy() { Forget(this); }

}  // namespace render2d

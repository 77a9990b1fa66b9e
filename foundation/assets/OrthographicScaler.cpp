/*
 * Sizes an orthographic camera so that the visible area follows the screen under one of three
 * scale modes. Handle picks the mode's method, which stores the pixels per unit first and then
 * passes its scale to ApplyScale, where the camera is updated. Awake also moves the object so that
 * the view starts at the world origin.
 */
#include "foundation/assets/OrthographicScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Korvel::Utils {

engine::Vector2 OrthographicScaler::ScreenSize() const {
    const float s = ScreenScale();
    return {static_cast<float>(engine::Screen::Width()) / s, static_cast<float>(engine::Screen::Height()) / s};
}

void OrthographicScaler::Awake() {
    if (!camera) camera = GetComponent<render2d::Camera>();
    Handle();
    // World point (0, 0) sits at the bottom-left corner of the screen.
    const float sp = 2.0f * prevOrthographicSize * prevReferencePixelsPerUnit;
    auto* object = GetGameObject();
    const engine::Vector3 old = object->LocalPosition();
    object->SetLocalPosition({static_cast<float>(engine::Screen::Width()) / sp,
                              static_cast<float>(engine::Screen::Height()) / sp, old.z});
}

void OrthographicScaler::OnEnable() {
    if (auto* found = GetComponent<render2d::Camera>()) camera = found;
    Handle();
}

void OrthographicScaler::OnDisable() {
    // Must be set before ApplyScale, which relies on it when it sizes the camera.
    prevReferencePixelsPerUnit = 100.0f;
    ApplyScale(1.0f);
}

void OrthographicScaler::Handle() {
    if (!camera) return;
    switch (m_UiScaleMode) {
        case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
        case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
        case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
    }
}

// Takes the pixels per unit already set for this scale, so the camera shows ScreenSize().
void OrthographicScaler::ApplyScale(float scale) {
    prevOrthographicSize = scale;
    // The orthographic size is half the visible height: 1920 pixels at a ScreenScale() of 200 give
    // 4.8, half of the 9.6 that ScreenSize() reports.
    if (auto* target = camera.Get())
        target->SetOrthographicSize(static_cast<float>(engine::Screen::Height()) / (2.0f * ScreenScale()));
}

void OrthographicScaler::HandleConstantPixelSize() {
    prevReferencePixelsPerUnit = m_ReferencePixelsPerUnit;
    ApplyScale(m_ScaleFactor);
}

void OrthographicScaler::HandleScaleWithScreenSize() {
    const float w = static_cast<float>(engine::Screen::Width()) / m_ReferenceResolution.x;
    const float h = static_cast<float>(engine::Screen::Height()) / m_ReferenceResolution.y;
    float s = 0.0f;
    switch (m_ScreenMatchMode) {
        // The larger ratio shows no more than the reference resolution on either axis, while the
        // smaller one in Expand shows no less.
        case ScreenMatchMode::Shrink: s = std::max(w, h); break;
        case ScreenMatchMode::Expand: s = std::min(w, h); break;
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float t = std::clamp(m_MatchWidthOrHeight, 0.0f, 1.0f);
            // Asked every frame, and the screen seldom changes: the logarithms only when it does.
            if (w != blended_.w || h != blended_.h || t != blended_.t) {
                // Blending logarithms moves between the ratios by equal factors. With a kLogBase
                // of 2, ratios 2 and 8 at t = 0.5 have logarithms 1 and 3, so blend is 2 and the
                // scale is 4, not the plain average of 5.
                const float blend = std::log2(w) + (std::log2(h) - std::log2(w)) * t;
                blended_ = {w, h, t, std::pow(kLogBase, blend)};
            }
            s = blended_.scale;
            break;
        }
    }
    prevReferencePixelsPerUnit = m_ReferencePixelsPerUnit;
    ApplyScale(s);
}

void OrthographicScaler::HandleConstantPhysicalSize() {
    const float dpi = engine::Screen::Dpi();
    // A reported DPI of 0 is replaced by the fallback, which avoids a zero scale and a division by
    // it later.
    const float d = dpi == 0.0f ? m_FallbackScreenDPI : dpi;
    float u = 1.0f;
    switch (m_PhysicalUnit) {
        case Unit::Centimeters: u = 2.54f; break;
        case Unit::Millimeters: u = 25.4f; break;
        case Unit::Inches: u = 1.0f; break;
        case Unit::Points: u = 72.0f; break;
        case Unit::Picas: u = 6.0f; break;
    }
    // Here u is the number of physical units in an inch, so d / u is screen pixels per unit: 254
    // DPI in millimeters gives 10. In the product of the two stored values u cancels out, so the
    // choice of unit does not change the position set in Awake.
    prevReferencePixelsPerUnit = u * m_ReferencePixelsPerUnit / m_DefaultSpriteDPI;
    ApplyScale(d / u);
}

}  // namespace Korvel::Utils

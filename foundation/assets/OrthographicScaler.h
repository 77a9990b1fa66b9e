#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Camera.h"

namespace Korvel::Utils {

// Sets the camera's world unit from the screen, as a canvas scaler sets a canvas's factor. The
// camera shows exactly ScreenSize(): its orthographic size is half the screen height in world
// units, screen height / (2 x scale x pixels per unit), and when created it is placed so that
// world point (0, 0) is the screen's bottom-left corner.
class OrthographicScaler : public engine::Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };
    static constexpr float kLogBase = 2.0f;

    ScaleMode uiScaleMode() const { return m_UiScaleMode; }
    void SetUiScaleMode(ScaleMode v) { m_UiScaleMode = v; }
    float referencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float v) { m_ReferencePixelsPerUnit = v; }
    float scaleFactor() const { return m_ScaleFactor; }
    void SetScaleFactor(float v) { m_ScaleFactor = v; }
    engine::Vector2 referenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(engine::Vector2 v) { m_ReferenceResolution = v; }
    ScreenMatchMode screenMatchMode() const { return m_ScreenMatchMode; }
    void SetScreenMatchMode(ScreenMatchMode v) { m_ScreenMatchMode = v; }
    float matchWidthOrHeight() const { return m_MatchWidthOrHeight; }
    void SetMatchWidthOrHeight(float v) { m_MatchWidthOrHeight = v; }
    Unit physicalUnit() const { return m_PhysicalUnit; }
    void SetPhysicalUnit(Unit v) { m_PhysicalUnit = v; }
    float fallbackScreenDPI() const { return m_FallbackScreenDPI; }
    void SetFallbackScreenDPI(float v) { m_FallbackScreenDPI = v; }
    float defaultSpriteDPI() const { return m_DefaultSpriteDPI; }
    void SetDefaultSpriteDPI(float v) { m_DefaultSpriteDPI = v; }

    // Screen pixels per world unit, and the screen in world units.
    float ScreenScale() const { return prevOrthographicSize * prevReferencePixelsPerUnit; }
    engine::Vector2 ScreenSize() const;
    // The scale last applied.
    float AppliedScale() const { return prevOrthographicSize; }

    // The camera is looked up on the object when created and enabled; held by handle, so a
    // camera destroyed first only stops the scaling.
    void SetCamera(render2d::Camera* value) { camera = value; }
    render2d::Camera* Camera() const { return camera.Get(); }

    void Awake() override;
    void OnEnable() override;
    void Update() override { Handle(); }
    void OnDisable() override;

    virtual void Handle();

protected:
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void ApplyScale(float scale);

    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    float m_ReferencePixelsPerUnit = 100.0f;
    float m_ScaleFactor = 1.0f;
    engine::Vector2 m_ReferenceResolution{800.0f, 600.0f};
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_MatchWidthOrHeight = 0.0f;
    Unit m_PhysicalUnit = Unit::Points;
    float m_FallbackScreenDPI = 96.0f;
    float m_DefaultSpriteDPI = 96.0f;

private:
    engine::Ref<render2d::Camera> camera;
    float prevOrthographicSize = 1.0f;
    float prevReferencePixelsPerUnit = 100.0f;
    struct Blend {
        float w = -1.0f, h = -1.0f, t = -1.0f;  // never a real ratio, so the first call computes
        float scale = 1.0f;
    };
    Blend blended_;  // the last match of width and height
};

}  // namespace Korvel::Utils

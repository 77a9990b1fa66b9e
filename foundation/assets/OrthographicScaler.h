#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Korvel::Utils {

// The part of an orthographic camera the scaler drives; the camera component (or an adapter
// beside it) implements it.
class IOrthographicCamera {
public:
    virtual ~IOrthographicCamera() = default;
    // Half the visible height in world units.
    virtual void SetOrthographicSize(float size) = 0;
    virtual float OrthographicSize() const = 0;
};

// Sets the camera's world unit from the screen, as a canvas scaler sets a canvas's factor.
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

    // The camera is looked up on the object when created and enabled; tests may set it.
    void SetCamera(IOrthographicCamera* value) { camera = value; }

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
    IOrthographicCamera* camera = nullptr;
    float prevOrthographicSize = 1.0f;
    float prevReferencePixelsPerUnit = 100.0f;
};

}  // namespace Korvel::Utils

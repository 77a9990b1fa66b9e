#pragma once

#include <string>

#include "foundation/assets/Scale.h"
#include "foundation/assets/ScaleSelectors.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Math.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Utils::Scaling {

// Base of the selector components: registers under its key in the UI cache once set up, and
// follows a key written later (so a key component works before or after it on the object).
class KeyedScaleSelector : public engine::Component, public IScaleSelector {
public:
    const std::string& Key() const { return key; }
    void SetKey(std::string value);
    void DetectScale() override;
    void Awake() override { DetectScale(); }
    void OnDestroy() override;

    std::string key;

protected:
    virtual void Setup() = 0;
    virtual bool Registers() const { return true; }
    bool started = false;

private:
    std::string registeredKey;
    bool registered = false;
};

// Beside a canvas scaler: sets the canvas factor to the whole screen factor (at least 2).
class DpiCanvasScaler : public KeyedScaleSelector {
public:
    engine::Vector2 referenceResolution{320.0f, 568.0f};
    Dodevirur::Scale GraphicScale() override;
    float CurrentScale() override;

protected:
    void Setup() override;

private:
    engine::Ref<ui::CanvasScaler> scaler;
    float factor = 1.0f;
};

// Puts a selector asset behind a key.
class DpiPrefsScaler : public KeyedScaleSelector {
public:
    Dodevirur::Scaling::ScaleSelectorPtr selectorPrefs;
    Dodevirur::Scale GraphicScale() override;
    float CurrentScale() override;

protected:
    void Setup() override;
};

// The unrounded screen factor (at least `minScale`) for the safe-area data of its canvas.
class SafeAreaCanvasScaler : public KeyedScaleSelector {
public:
    engine::Vector2 referenceResolution{320.0f, 568.0f};
    float minScale = 2.0f;
    Dodevirur::Scale GraphicScale() override;
    float CurrentScale() override { return currentScale; }

protected:
    void Setup() override;

private:
    float currentScale = 0.0f;
};

// Process-wide choice between matching width and height.
class ScalePreferences : public engine::Component {
public:
    static float MatchWidthOrHeight;

    float switchRatio = 0.56f;
    bool simpleCompare = false;
    engine::Vector2 pref{0.0f, 0.0f};
    float lessMatchValue = 0.0f;
    float greaterMatchValue = 1.0f;

    void Awake() override;
};

// Copies the match preference into the canvas scaler and camera scaler beside it.
class ScaleSetup : public engine::Component {
public:
    void Awake() override;
};

}  // namespace Korvel::Utils::Scaling

namespace Korvel::Utils {

class CoreDpiCanvasScalerKey : public engine::Component {
public:
    void Awake() override;
};

class GameSimpleCanvasScalerKey : public engine::Component {
public:
    void Awake() override;
};

}  // namespace Korvel::Utils

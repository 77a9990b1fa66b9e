/*
 * Derives UI scales from the screen size and publishes them through UICache under a key.
 * DetectScale runs a selector's Setup once and registers it, SetKey moves that registration, and
 * OnDestroy removes it. Separately, ScalePreferences::Awake picks a match value that
 * ScaleSetup::Awake copies, so the former has to run first or the initial 0 is copied.
 */
#include "foundation/assets/CanvasScalers.h"

#include <algorithm>
#include <cmath>

#include "foundation/assets/OrthographicScaler.h"
#include "foundation/assets/UICache.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Korvel::Utils::Scaling {

using Dodevirur::Scale;
using GameCore::Graphic::UICache;

namespace {

// Taking the smaller ratio lets the scaled reference fit on both axes. At 1080 x 1920 with a 320 x
// 568 reference the ratios are 3.375 and about 3.38, so the result is 3.375.
float SmallerScreenFactor(engine::Vector2 reference) {
    const float w = static_cast<float>(engine::Screen::Width()) / reference.x;
    const float h = static_cast<float>(engine::Screen::Height()) / reference.y;
    return std::min(w, h);
}

}  // namespace

void KeyedScaleSelector::DetectScale() {
    if (started) return;
    started = true;
    Setup();
    if (Registers()) {
        UICache::Instance().RegisterSelector(key, this);
        // Remembered apart from key, which is public and can change without SetKey; unregistering
        // needs the key that was actually used.
        registeredKey = key;
        registered = true;
    }
}

void KeyedScaleSelector::SetKey(std::string value) {
    key = std::move(value);
    if (!registered || registeredKey == key) return;
    UICache::Instance().UnregisterSelector(registeredKey, this);
    UICache::Instance().RegisterSelector(key, this);
    registeredKey = key;
}

void KeyedScaleSelector::OnDestroy() {
    if (registered) UICache::Instance().UnregisterSelector(registeredKey, this);
    registered = false;
}

void DpiCanvasScaler::Setup() {
    scaler = GetComponent<ui::CanvasScaler>();
    const float f = SmallerScreenFactor(referenceResolution);
    // Drops the fraction, then applies the floor: 3.375 becomes 3, and 1.7 becomes 1 and is raised
    // to 2.
    factor = std::max(2.0f, std::trunc(f));
    if (scaler) scaler->scaleFactor = factor;
}

Scale DpiCanvasScaler::GraphicScale() { return Dodevirur::ScaleUtils::FromFactor(CurrentScale()); }

float DpiCanvasScaler::CurrentScale() { return scaler ? scaler->scaleFactor : factor; }

void DpiPrefsScaler::Setup() {
    if (selectorPrefs) selectorPrefs->DetectScale();
}

Scale DpiPrefsScaler::GraphicScale() { return selectorPrefs ? selectorPrefs->CurrentScale() : Scale::Undefined; }

float DpiPrefsScaler::CurrentScale() {
    const Scale scale = GraphicScale();
    return scale == Scale::Undefined ? 2.0f : static_cast<float>(static_cast<int>(scale));
}

void SafeAreaCanvasScaler::Setup() { currentScale = std::max(minScale, SmallerScreenFactor(referenceResolution)); }

Scale SafeAreaCanvasScaler::GraphicScale() { return Dodevirur::ScaleUtils::FromFactor(currentScale); }

float ScalePreferences::MatchWidthOrHeight = 0.0f;

void ScalePreferences::Awake() {
    // Height over width. With the default fields, 1080 x 1920 gives about 1.78, above 0.56, so the
    // match value is 0; 2400 x 1080 gives 0.45, so it is 1.
    const float r = static_cast<float>(engine::Screen::Height()) / static_cast<float>(engine::Screen::Width());
    const float threshold = simpleCompare ? pref.y / pref.x : switchRatio;
    MatchWidthOrHeight = r > threshold ? lessMatchValue : greaterMatchValue;
}

void ScaleSetup::Awake() {
    if (auto* canvasScaler = GetComponent<ui::CanvasScaler>())
        canvasScaler->matchWidthOrHeight = ScalePreferences::MatchWidthOrHeight;
    if (auto* camera = GetComponent<OrthographicScaler>()) camera->SetMatchWidthOrHeight(ScalePreferences::MatchWidthOrHeight);
    engine::Destroy(this);
}

}  // namespace Korvel::Utils::Scaling

namespace Korvel::Utils {

void CoreDpiCanvasScalerKey::Awake() {
    if (auto* scaler = GetComponent<Scaling::DpiCanvasScaler>()) scaler->SetKey("core");
    engine::Destroy(this);
}

void GameSimpleCanvasScalerKey::Awake() {
    if (auto* scaler = GetComponent<Scaling::SafeAreaCanvasScaler>()) scaler->SetKey("game");
    engine::Destroy(this);
}

}  // namespace Korvel::Utils

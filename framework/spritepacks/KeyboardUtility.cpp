/*
 * Works out each frame how many pixels the soft keyboard covers and raises an event with the
 * covered share of the screen when that value changes. Start registers one live instance, which
 * the static accessors read and which alone does the measuring. The height is 0 without an Android
 * bridge or a visible keyboard.
 */
#include "framework/spritepacks/KeyboardUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/android/AndroidBridge.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/InputField.h"

engine::Ref<KeyboardUtility> KeyboardUtility::instance_;

namespace {
bool Approximately(float a, float b) {
    // The tiny floor matters for two zeros: the comparison below is strict, so a tolerance of 0
    // would call them different. Near 800 pixels the tolerance is about 0.0008, so a change of one
    // pixel counts.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::fabs(b - a) < tolerance;
}
}  // namespace

bool KeyboardUtility::KeyboardVisible() { return ui::OnScreenKeyboard::Visible(); }

float KeyboardUtility::HeightRatio() {
    const KeyboardUtility* live = instance_.Get();
    const int screen = engine::Screen::Height();
    return live == nullptr || screen <= 0 ? 0.0f : live->keyboardHeight / static_cast<float>(screen);
}

ui::Event<float>* KeyboardUtility::OnKeyboardHeightRatioChanged() {
    KeyboardUtility* live = instance_.Get();
    return live == nullptr ? nullptr : &live->onKeyboardHeightRatioChanged;
}

void KeyboardUtility::Start() {
    if (instance_ && instance_.Get() != this) {
        engine::Destroy(this);
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(GetGameObject());
}

void KeyboardUtility::Update() {
    // Skips a component whose Start has not registered it, including a duplicate about to be
    // destroyed.
    if (instance_.Get() != this) return;
    float height = 0;
    android::IAndroidBridge* bridge = android::Active();
    if (bridge != nullptr && KeyboardVisible()) {
        std::optional<int> decorHeight;
        auto decor = bridge->SoftInputWindowHeight();
        if (decor.Ok() && decor.value) {
            decorHeld_ = true;
            decorHeight = decor.value;
        }
        // With a screen of 2400, a visible frame of 1500 and a decor height of 100, the result is
        // 1000. If the frame query fails, the height stays 0.
        auto frame = bridge->WindowVisibleDisplayFrame();
        if (frame.Ok())
            height = static_cast<float>(engine::Screen::Height() - frame.value.Height() + decorHeight.value_or(0));
    } else {
        decorHeld_ = false;
    }
    const float previous = keyboardHeight;
    // Stored before the event is raised because HeightRatio() reads this field.
    keyboardHeight = height;
    if (!Approximately(previous, height)) onKeyboardHeightRatioChanged.Invoke(HeightRatio());
}

void KeyboardUtility::OnDestroy() {
    // A destroyed duplicate must leave the registered instance in place.
    if (instance_.Get() == this) instance_ = nullptr;
    decorHeld_ = false;
}

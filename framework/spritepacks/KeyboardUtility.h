#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Event.h"

// Measures how much of the screen the soft keyboard covers; one instance, kept across scenes.
class KeyboardUtility : public engine::Component {
public:
    KeyboardUtility() = default;
    // A copy starts without the original's listeners and handles.
    KeyboardUtility(const KeyboardUtility& other) : engine::Component(other) {}

    // Covered height over the screen height; 0 without an instance.
    static float HeightRatio();
    // Null without an instance.
    static ui::Event<float>* OnKeyboardHeightRatioChanged();
    static KeyboardUtility* Instance() { return instance_.Get(); }

    float KeyboardHeight() const { return keyboardHeight; }
    ui::Event<float> onKeyboardHeightRatioChanged;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The UI layer's on-screen keyboard is shown.
    static bool KeyboardVisible();
    static engine::Ref<KeyboardUtility> instance_;
    float keyboardHeight = 0;
    bool decorHeld_ = false;
};

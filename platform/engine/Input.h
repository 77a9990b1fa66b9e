#pragma once

namespace engine {

// Device keys that are not typed text. Escape is the back key: a phone's back button, a window's
// Escape key.
enum class KeyCode { Escape };

// The keys of the device, fed by whoever owns the input: the window presenter from its key
// events, a headless run's script, a test. A press fed between two frames is down during the
// next frame; presses fed faster than frames run wait for the frames after it, one per frame.
struct Input {
    static void PressKey(KeyCode key);
    // The key went down in this frame (polled in Update, as a phone's back button is).
    static bool GetKeyDown(KeyCode key);
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"

namespace ui::testing {

// Plays the UI as a player would: presses, drags and typing go through the event system's
// input queue and are delivered by ticking the engine frame by frame.
class UiDriver {
public:
    explicit UiDriver(engine::Engine& engine, double frameSeconds = 1.0 / 60.0);

    void Frames(int count = 1);
    double FrameSeconds() const { return frame_; }

    // The centre of an element on screen.
    static Vector2 CenterOf(const engine::GameObject* object);
    // Every element under the point, topmost first.
    static std::vector<RaycastResult> HitsAt(Vector2 screen);

    // Press and release at the element's centre (one frame each). Returns false when the topmost
    // element there is neither the target nor inside it (the tap lands on something else).
    bool Click(const engine::GameObject* target);
    void ClickAt(Vector2 screen);
    void Press(Vector2 screen, int pointerId = 0);
    void MoveTo(Vector2 screen, int pointerId = 0);
    void Release(Vector2 screen, int pointerId = 0);

    // Press at `from`, move to `to` in `steps` frames, hold still for `holdFrames`, release.
    void Drag(Vector2 from, Vector2 to, int steps = 10, int holdFrames = 0, int pointerId = 0);
    // Drags from the scroll view's centre by `delta` screen pixels.
    void DragScroll(const ScrollRect* scroll, Vector2 delta, int steps = 10, int holdFrames = 0);

    // Taps the field (focus), then types the text; typing is delivered the next frame.
    void Type(const InputField* field, const std::string& text);
    void TypeText(const std::string& text);
    void PressKey(Key key);
    void Submit() { PressKey(Key::Return); }

private:
    EventSystem* Events() const;
    engine::Engine& engine_;
    double frame_;
};

}  // namespace ui::testing

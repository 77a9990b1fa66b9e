#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace input {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen during the current frame. Positions are screen pixels, origin at the
// bottom left; deltaPosition is the movement since the previous frame.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    engine::Vector2 position;
    engine::Vector2 deltaPosition;
};

// What a device (a window's mouse, a test, a script) reports for one finger between frames.
enum class TouchEventKind { Down, Move, Up, Cancel };
struct TouchEvent {
    int fingerId = 0;
    TouchEventKind kind = TouchEventKind::Down;
    engine::Vector2 position;
};

// The touches of the current engine. Events fed between two frames shape the touches of the
// next frame: a finger's down, up or cancel is seen for one whole frame, so a down and an up fed
// together give a Began frame and then an Ended frame; moves in one frame add up into one Moved
// touch. A finger with no event is Stationary; an ended or cancelled finger is gone the frame
// after. In a window the left mouse button is finger 0.
struct Touches {
    static void Queue(const TouchEvent& event);
    static int Count();
    // Touches in the order their fingers went down; an index out of range gives an Ended touch.
    static Touch Get(int index);
    static const std::vector<Touch>& All();
    // The last position any finger reported (the pointer position of a mouse).
    static engine::Vector2 LastPosition();
};

}  // namespace input

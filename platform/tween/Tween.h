#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"

namespace ui {
class RectTransform;
class CanvasGroup;
class Graphic;
class LayoutElement;
class ScrollRect;
}  // namespace ui

namespace tween {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace detail {
struct Node;
}

// Handle of a started tween: configure it right after creating it. Every setter is a no-op
// once the tween has ended or was cancelled. Tweens advance in the frame's tween step by the
// frame time (scaled unless told otherwise), starting with the frame after they were created,
// and land exactly on their target at their end time.
class Tween {
public:
    Tween() = default;
    explicit Tween(int id) : id_(id) {}
    int Id() const { return id_; }
    bool IsActive() const;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& OnComplete(std::function<void()> callback);
    // Also bind the tween to an object: it is dropped (no callback) when that object dies.
    Tween& BindTo(engine::GameObject* object);
    void Cancel();

private:
    int id_ = -1;
};

// Steps run one after another; a cancelled sequence runs nothing further.
class Sequence {
public:
    Sequence() = default;
    explicit Sequence(int id) : id_(id) {}
    int Id() const { return id_; }
    bool IsActive() const;

    // Takes a tween that has not run yet out of the running set into this sequence.
    Sequence& Append(Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& OnComplete(std::function<void()> callback);
    Sequence& SetIgnoreTimeScale(bool ignore = true);
    // Stops the sequence; nothing of it runs any more.
    void Stop();

private:
    int id_ = -1;
};

// Moves of a UI rectangle's anchored position.
Tween MoveAnchored(ui::RectTransform* rect, Vector2 to, float duration);
Tween MoveAnchoredX(ui::RectTransform* rect, float x, float duration);
Tween MoveAnchoredY(ui::RectTransform* rect, float y, float duration);
// Moves of an object's local position.
Tween MoveLocal(engine::GameObject* object, Vector3 to, float duration);
Tween MoveLocalX(engine::GameObject* object, float x, float duration);
Tween MoveLocalY(engine::GameObject* object, float y, float duration);
// Alpha fades.
Tween FadeAlpha(ui::CanvasGroup* group, float to, float duration);
Tween FadeAlpha(ui::Graphic* graphic, float to, float duration);
Tween FadeColor(ui::Graphic* graphic, Color to, float duration);
// Local scale, z rotation (degrees, to the given angle, no wrapping), sizes.
Tween Scale(engine::GameObject* object, Vector3 to, float duration);
Tween RotateZ(engine::GameObject* object, float toDegrees, float duration);
// A turn by `degrees` about the back axis (clockwise on screen for positive degrees), relative to
// the z angle at each frame: turns running together add up.
Tween RotateBy(engine::GameObject* object, float degrees, float duration);
Tween Size(ui::RectTransform* rect, Vector2 sizeDelta, float duration);
Tween MinSize(ui::LayoutElement* element, Vector2 to, float duration);
Tween NormalizedPosition(ui::ScrollRect* scroll, Vector2 to, float duration);
// Any float, bound to an object (may be null: then unbound).
Tween Value(engine::GameObject* bound, float from, float to, float duration, std::function<void(float)> setter);

// Calls `callback` after `seconds` unless `object` died before; returns the id.
int DelayedCall(engine::GameObject* object, float seconds, std::function<void()> callback);
Sequence NewSequence(engine::GameObject* bound = nullptr);

// Cancelling never runs completion callbacks.
void Cancel(int id);
void CancelAll(engine::GameObject* object);
bool IsTweening(int id);
bool IsTweening(engine::GameObject* object);
// Number of live tweens, sequences and delayed calls (tests, diagnostics).
size_t ActiveCount();

// The frame's tween step (installed as the engine's tween-phase hook on first use).
void Update(double deltaTime, double unscaledDeltaTime);
// Drops everything (a new engine in tests).
void Clear();

}  // namespace tween

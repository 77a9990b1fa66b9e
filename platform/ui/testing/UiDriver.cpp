/*
 * Drives the UI for tests by queueing pointer, text and key events on the current event system and
 * then ticking the engine so that they are delivered. The single-step calls run one frame after
 * queueing, and clicks, drags and typing are chains of them. Without an event system an error is
 * logged and the frames still run.
 */
#include "platform/ui/testing/UiDriver.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace ui::testing {

UiDriver::UiDriver(engine::Engine& engine, double frameSeconds) : engine_(engine), frame_(frameSeconds) {}

void UiDriver::Frames(int count) {
    for (int i = 0; i < count; ++i) engine_.Tick(frame_);
}

EventSystem* UiDriver::Events() const {
    EventSystem* es = EventSystem::Current();
    if (es == nullptr) engine::LogError("UiDriver: no event system in the scene");
    return es;
}

Vector2 UiDriver::CenterOf(const engine::GameObject* object) {
    const RectTransform* rt = object ? object->GetComponent<RectTransform>() : nullptr;
    if (rt == nullptr) return {0, 0};
    const Rect r = rt->GetRect();
    return rt->TransformPoint(r.Center());
}

std::vector<RaycastResult> UiDriver::HitsAt(Vector2 screen) { return EventSystem::RaycastAll(screen); }

void UiDriver::Press(Vector2 screen, int id) {
    if (EventSystem* es = Events()) es->QueuePointerDown(id, screen);
    Frames();
}
void UiDriver::MoveTo(Vector2 screen, int id) {
    if (EventSystem* es = Events()) es->QueuePointerMove(id, screen);
    Frames();
}
void UiDriver::Release(Vector2 screen, int id) {
    if (EventSystem* es = Events()) es->QueuePointerUp(id, screen);
    Frames();
}

void UiDriver::ClickAt(Vector2 screen) {
    Press(screen);
    Release(screen);
}

bool UiDriver::Click(const engine::GameObject* target) {
    const Vector2 at = CenterOf(target);
    const auto hits = HitsAt(at);
    // The hits are read before the tap, since the tap itself may change what lies there. A child
    // of the target counts as reaching it, such as a label on a button.
    const bool reaches = !hits.empty() && hits.front().gameObject && hits.front().gameObject->IsChildOf(target);
    ClickAt(at);
    return reaches;
}

void UiDriver::Drag(Vector2 from, Vector2 to, int steps, int holdFrames, int id) {
    // Keeps the division below from meeting zero; a drag of no steps becomes one jump.
    if (steps < 1) steps = 1;
    Press(from, id);
    // Step i covers i/steps of the way: from x 0 to 100 in 4 steps the pointer visits 25, 50, 75
    // and 100, so the last move lands on the target before the hold.
    for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), id);
    Frames(holdFrames);
    Release(to, id);
}

void UiDriver::DragScroll(const ScrollRect* scroll, Vector2 delta, int steps, int holdFrames) {
    if (scroll == nullptr) return;
    const Vector2 from = CenterOf(scroll->GetGameObject());
    Drag(from, from + delta, steps, holdFrames);
}

void UiDriver::Type(const InputField* field, const std::string& text) {
    if (field != nullptr) Click(field->GetGameObject());
    TypeText(text);
}

void UiDriver::TypeText(const std::string& text) {
    if (EventSystem* es = Events()) es->QueueText(text);
    Frames();
}

void UiDriver::PressKey(Key key) {
    if (EventSystem* es = Events()) es->QueueKey(key);
    Frames();
}

}  // namespace ui::testing

#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace ui {

using engine::Vector2;

struct RaycastResult {
    engine::Ref<engine::GameObject> gameObject;
    std::string tag;        // the hit object's tag
    int sortingOrder = 0;   // of its canvas
    int depth = 0;          // draw order inside the canvas (higher draws on top)
    Vector2 screenPosition{0, 0};
    bool IsValid() const { return static_cast<bool>(gameObject); }
};

struct BaseEventData {
    bool used = false;
    void Use() { used = true; }
};

struct PointerEventData : BaseEventData {
    int pointerId = 0;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
    Vector2 pressPosition{0, 0};
    engine::Ref<engine::GameObject> pointerPress;     // receiver of down/up/click
    engine::Ref<engine::GameObject> rawPointerPress;  // object hit on press
    engine::Ref<engine::GameObject> pointerDrag;      // receiver of the drag events
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    Vector2 scrollDelta{0, 0};  // wheel steps, positive up and right
};

// Handler interfaces: a component that implements one receives the event when its object is the
// first one up the hierarchy from the hit that implements it.
struct IEventHandler {
    virtual ~IEventHandler() = default;
};
struct IPointerDownHandler : virtual IEventHandler { virtual void OnPointerDown(PointerEventData& e) = 0; };
struct IPointerUpHandler : virtual IEventHandler { virtual void OnPointerUp(PointerEventData& e) = 0; };
struct IPointerClickHandler : virtual IEventHandler { virtual void OnPointerClick(PointerEventData& e) = 0; };
struct IInitializePotentialDragHandler : virtual IEventHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventHandler { virtual void OnBeginDrag(PointerEventData& e) = 0; };
struct IDragHandler : virtual IEventHandler { virtual void OnDrag(PointerEventData& e) = 0; };
struct IEndDragHandler : virtual IEventHandler { virtual void OnEndDrag(PointerEventData& e) = 0; };
struct ISelectHandler : virtual IEventHandler { virtual void OnSelect(BaseEventData& e) = 0; };
struct IDeselectHandler : virtual IEventHandler { virtual void OnDeselect(BaseEventData& e) = 0; };
struct IUpdateSelectedHandler : virtual IEventHandler { virtual void OnUpdateSelected(BaseEventData& e) = 0; };
struct IScrollHandler : virtual IEventHandler { virtual void OnScroll(PointerEventData& e) = 0; };

// Keys the UI reacts to (typed characters arrive as text).
enum class Key { Return, KeypadEnter, Escape, Backspace };

struct KeyEvent {
    bool isText = false;
    std::string text;  // UTF-8, when isText
    Key key = Key::Return;
};

// Routes pointer input to the topmost hit in draw order and keys to the selected object.
// Input is queued and processed in the frame's input step, as a device would deliver it.
class EventSystem : public engine::Component {
public:
    static EventSystem* Current();

    int pixelDragThreshold = 10;

    // Input (screen pixels, origin at the bottom left).
    void QueuePointerDown(int pointerId, Vector2 position);
    void QueuePointerMove(int pointerId, Vector2 position);
    void QueuePointerUp(int pointerId, Vector2 position);
    // A mouse wheel turned over `position` (goes to the first scroll handler up from the hit).
    void QueueScroll(Vector2 position, Vector2 delta);
    void QueueText(const std::string& utf8);
    void QueueKey(Key key);

    // Keys delivered during this frame's selected-object update.
    const std::vector<KeyEvent>& FrameKeys() const { return frameKeys_; }

    engine::GameObject* CurrentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(engine::GameObject* object);

    // Every UI element under the point, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);

    bool IsPointerDown(int pointerId) const;
    Vector2 LastPointerPosition() const { return lastPointerPosition_; }

    // One input step; the frame hook calls it, tests normally tick the engine instead.
    void Process();

    void Awake() override;
    void OnDestroy() override;

private:
    struct Queued {
        enum Kind { Down, Move, Up, Scroll, Text, KeyPress } kind;
        int pointerId;
        Vector2 position;
        KeyEvent key;
        Vector2 delta{0, 0};
    };
    void HandleDown(PointerEventData& p);
    void HandleMove(PointerEventData& p, Vector2 position);
    void HandleUp(PointerEventData& p);

    std::vector<Queued> queue_;
    std::vector<KeyEvent> frameKeys_;
    std::map<int, PointerEventData> pointers_;
    engine::Ref<engine::GameObject> selected_;
    Vector2 lastPointerPosition_{0, 0};
    bool selecting_ = false;
};

// Dispatch helpers.
namespace ExecuteEvents {
// The first object from `start` up the hierarchy with an active, enabled handler of type H.
template <typename H>
engine::GameObject* GetEventHandler(engine::GameObject* start);
// Calls `fn` on every active, enabled handler of type H on `object`; true when any ran.
template <typename H, typename F>
bool Execute(engine::GameObject* object, F&& fn);
template <typename H, typename F>
engine::GameObject* ExecuteHierarchy(engine::GameObject* start, F&& fn) {
    engine::GameObject* target = GetEventHandler<H>(start);
    if (target) Execute<H>(target, fn);
    return target;
}
}  // namespace ExecuteEvents

}  // namespace ui
#include "platform/ui/EventSystemImpl.h"

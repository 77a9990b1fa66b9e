/*
 * Turns queued raw input into callbacks on UI objects, in the engine's input phase. The queue
 * functions only store events; Process replays them in order, with one record per pressed pointer
 * that lives from its down to its up. Positions are tested against the active canvases, the
 * topmost hit picks the objects for press, drag, click and scroll, and the callbacks follow from
 * that. Text and keys are gathered on the way, and the selected object is called at the end, while
 * they are still held.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/ui/Graphics.h"
#include "platform/ui/UiInternal.h"

namespace ui {

namespace {
engine::Ref<EventSystem> g_current;

// Walks the tree with parents before children. depth is shared by the whole walk and also counts
// disabled graphics: a parent with one graphic gets 1, the graphics of its two children 2 and 3,
// and the caller's reversal puts 3 on top.
void Collect(engine::GameObject* go, Vector2 point, int sortingOrder, int& depth, std::vector<RaycastResult>& out) {
    if (!go->ActiveInHierarchy()) return;
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        auto* rt = go->GetComponent<RectTransform>();
        if (rt && !rt->ContainsScreenPoint(point)) return;  // nothing below is visible here
    }
    for (auto* g : go->GetComponents<Graphic>()) {
        ++depth;
        if (!g->Enabled() || !g->raycastTarget) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (rt == nullptr || !rt->ContainsScreenPoint(point)) continue;
        if (!CanvasGroupUtility::AllowsRaycasts(go)) continue;
        RaycastResult r;
        r.gameObject = go;
        r.tag = go->Tag();
        r.sortingOrder = sortingOrder;
        r.depth = depth;
        r.screenPosition = point;
        out.push_back(std::move(r));
        break;
    }
    for (auto* child : go->Children()) Collect(child, point, sortingOrder, depth, out);
}
}  // namespace

EventSystem* EventSystem::Current() { return g_current.Get(); }

void EventSystem::Awake() {
    if (!g_current) g_current = this;
    static detail::HookSlot slot;
    slot.Ensure(engine::FramePhase::Input, [] {
        // Looks up the current system at each run instead of capturing this, so the hook stays
        // valid after that system is destroyed.
        if (EventSystem* es = EventSystem::Current(); es && es->IsActiveAndEnabled()) es->Process();
    });
}

void EventSystem::OnDestroy() {
    if (g_current.Get() == this) g_current = nullptr;
}

void EventSystem::QueuePointerDown(int id, Vector2 p) { queue_.push_back({Queued::Down, id, p, {}}); }
void EventSystem::QueuePointerMove(int id, Vector2 p) { queue_.push_back({Queued::Move, id, p, {}}); }
void EventSystem::QueuePointerUp(int id, Vector2 p) { queue_.push_back({Queued::Up, id, p, {}}); }
void EventSystem::QueueScroll(Vector2 p, Vector2 delta) { queue_.push_back({Queued::Scroll, 0, p, {}, delta}); }
void EventSystem::QueueText(const std::string& utf8) {
    KeyEvent k;
    k.isText = true;
    k.text = utf8;
    queue_.push_back({Queued::Text, 0, {}, k});
}
void EventSystem::QueueKey(Key key) {
    KeyEvent k;
    k.key = key;
    queue_.push_back({Queued::KeyPress, 0, {}, k});
}

bool EventSystem::IsPointerDown(int pointerId) const { return pointers_.count(pointerId) != 0; }

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) {
    std::vector<RaycastResult> all;
    auto canvases = Canvas::ActiveCanvases();
    // Canvases are read from last to first, matching the reversal inside each canvas, so the front
    // of the result is the topmost hit.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        std::vector<RaycastResult> hits;
        int depth = 0;
        Collect((*it)->GetGameObject(), screenPosition, (*it)->sortingOrder, depth, hits);
        std::reverse(hits.begin(), hits.end());  // later in draw order = on top
        for (auto& h : hits) all.push_back(std::move(h));
    }
    return all;
}

void EventSystem::SetSelectedGameObject(engine::GameObject* object) {
    // Calls made from the deselect and select callbacks below are ignored; they would otherwise
    // nest another change inside this one.
    if (selecting_ || selected_.Get() == object) return;
    selecting_ = true;
    engine::GameObject* old = selected_.Get();
    selected_ = object;
    BaseEventData e;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(e); });
    if (object) ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(e); });
    selecting_ = false;
}

void EventSystem::Process() {
    frameKeys_.clear();
    std::vector<Queued> queue;
    // Handlers may queue more input; swapping the queue out keeps this loop's vector unchanged and
    // leaves the new events for the next run.
    queue.swap(queue_);
    for (auto& q : queue) {
        switch (q.kind) {
            case Queued::Down: {
                PointerEventData& p = pointers_[q.pointerId];
                p = PointerEventData{};
                p.pointerId = q.pointerId;
                p.position = p.pressPosition = q.position;
                lastPointerPosition_ = q.position;
                HandleDown(p);
                break;
            }
            case Queued::Move: {
                lastPointerPosition_ = q.position;
                auto it = pointers_.find(q.pointerId);
                if (it != pointers_.end()) HandleMove(it->second, q.position);
                break;
            }
            case Queued::Up: {
                lastPointerPosition_ = q.position;
                auto it = pointers_.find(q.pointerId);
                if (it == pointers_.end()) break;
                // A release somewhere new is first played as a move, so the drag gets its final
                // position and the click test uses the object now under the pointer.
                if (!(it->second.position == q.position)) HandleMove(it->second, q.position);
                HandleUp(it->second);
                pointers_.erase(q.pointerId);
                break;
            }
            case Queued::Scroll: {
                PointerEventData p;
                p.position = q.position;
                p.scrollDelta = q.delta;
                auto hits = RaycastAll(q.position);
                if (!hits.empty()) p.pointerCurrentRaycast = hits.front();
                ExecuteEvents::ExecuteHierarchy<IScrollHandler>(p.pointerCurrentRaycast.gameObject.Get(),
                                                                [&](IScrollHandler& h) { h.OnScroll(p); });
                break;
            }
            case Queued::Text:
            case Queued::KeyPress: frameKeys_.push_back(q.key); break;
        }
    }
    // Comes after the whole queue, so a press in this frame has already moved the selection and
    // the call goes to the newly selected object.
    if (engine::GameObject* sel = selected_.Get()) {
        BaseEventData e;
        ExecuteEvents::Execute<IUpdateSelectedHandler>(sel, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(e); });
    }
    frameKeys_.clear();
}

void EventSystem::HandleDown(PointerEventData& p) {
    auto hits = RaycastAll(p.position);
    p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    p.pointerPressRaycast = p.pointerCurrentRaycast;
    engine::GameObject* hit = p.pointerCurrentRaycast.gameObject.Get();

    // Pressing elsewhere than the selected control deselects it.
    engine::GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    // Done before the press callbacks: a control then selects itself in its down handler, and one
    // already selected keeps the selection without a deselect and select pair.
    if (selectable != selected_.Get()) SetSelectedGameObject(nullptr);

    p.eligibleForClick = true;
    p.clickCount = 1;
    p.rawPointerPress = hit;
    engine::GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(p); });
    // An object that handles clicks but not presses still has to be remembered, or its click could
    // not match on release.
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    p.pointerPress = pressed;

    p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    p.useDragThreshold = true;
    if (engine::GameObject* drag = p.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(p); });
}

void EventSystem::HandleMove(PointerEventData& p, Vector2 position) {
    p.delta = position - p.position;
    p.position = position;
    auto hits = RaycastAll(position);
    p.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    engine::GameObject* drag = p.pointerDrag.Get();
    if (drag == nullptr) return;
    if (!p.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Squares are compared to save the root: with a threshold of 10, a move of (6, 8) gives
        // 100, which is not less than 100, so the drag starts.
        if (p.useDragThreshold && (position - p.pressPosition).SqrMagnitude() < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(p); });
        p.dragging = true;
    }
    // Once a drag runs, the press no longer ends in a click.
    if (engine::GameObject* press = p.pointerPress.Get(); press && press != drag) {
        // This is the case of a button inside a draggable area: it gets its up now, and clearing
        // the press keeps a second one from coming on release.
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
        p.pointerPress = nullptr;
        p.rawPointerPress = nullptr;
    }
    p.eligibleForClick = false;
    // Read again because the callbacks above may have destroyed the dragged object.
    if ((drag = p.pointerDrag.Get()) != nullptr)
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(p); });
}

void EventSystem::HandleUp(PointerEventData& p) {
    engine::GameObject* press = p.pointerPress.Get();
    if (press) ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(p); });
    engine::GameObject* clickTarget =
        ExecuteEvents::GetEventHandler<IPointerClickHandler>(p.pointerCurrentRaycast.gameObject.Get());
    // Read again after the up callback, which may have destroyed the pressed object. The click
    // needs the same handler at press and release, so letting go over another graphic of the same
    // button still counts.
    press = p.pointerPress.Get();
    if (press && press == clickTarget && p.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(p); });
    if (engine::GameObject* drag = p.pointerDrag.Get(); drag && p.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(p); });
    p.pointerPress = nullptr;
    p.pointerDrag = nullptr;
    p.dragging = false;
}

}  // namespace ui

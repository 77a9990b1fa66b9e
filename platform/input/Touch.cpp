/*
 * Turns queued finger events into the list of touches that game code reads during a frame. Queue
 * only appends to pending; the hook on the Input phase runs Step, which ages the touches of the
 * last frame and then passes the waiting events to Apply. The static readers reach the result
 * through Current, so between two Input phases they see the same touches. Without a current
 * engine, events are dropped and the readers return default values.
 */
#include "platform/input/Touch.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>

#include "platform/engine/Engine.h"

namespace input {

namespace {

struct TouchData {
    std::deque<TouchEvent> pending;
    std::vector<Touch> touches;
    engine::Vector2 last;

    // The pointer goes into touches, so a push_back or an erase makes it invalid.
    Touch* Find(int id) {
        for (auto& t : touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    }

    // Applies the waiting events to a new frame; an event that would hide a phase change already
    // made this frame waits for the next one.
    void Step() {
        // Finished touches go before the events run: a new Down of the same finger then finds no
        // old entry and starts a fresh Began touch.
        std::erase_if(touches, [](const Touch& t) {
            return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        });
        for (auto& t : touches) {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = {};
        }
        std::vector<int> settled;  // fingers whose phase changed this frame (began or ended)
        std::deque<TouchEvent> later;
        while (!pending.empty()) {
            const TouchEvent e = pending.front();
            pending.pop_front();
            const bool held = std::find(settled.begin(), settled.end(), e.fingerId) != settled.end();
            const bool waiting = std::any_of(later.begin(), later.end(),
                                             [&](const TouchEvent& w) { return w.fingerId == e.fingerId; });
            // Once one event of a finger waits, its later ones wait too, which keeps their order.
            // A Move after this frame's Down is let through because the touch stays Began. Down,
            // Move and Up queued together give Began at the moved position, then Ended in the next
            // frame.
            if (waiting || (held && !(e.kind == TouchEventKind::Move && Find(e.fingerId) != nullptr &&
                                      Find(e.fingerId)->phase == TouchPhase::Began))) {
                later.push_back(e);
                continue;
            }
            Apply(e, settled);
        }
        pending = std::move(later);
    }

    void Apply(const TouchEvent& e, std::vector<int>& settled) {
        Touch* t = Find(e.fingerId);
        if (t != nullptr || e.kind == TouchEventKind::Down) last = e.position;
        switch (e.kind) {
            case TouchEventKind::Down:
                if (t != nullptr) {  // a second down without an up: the finger moved there
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                    return;
                }
                touches.push_back(Touch{e.fingerId, TouchPhase::Began, e.position, {}});
                settled.push_back(e.fingerId);
                return;
            case TouchEventKind::Move:
                if (t == nullptr) return;  // a move of a finger that is not down
                // Deltas add up from the position before: going from 10 to 14 to 20 in one frame
                // gives 4 + 6 = 10.
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
                return;
            case TouchEventKind::Up:
            case TouchEventKind::Cancel:
                if (t == nullptr) return;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = e.kind == TouchEventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
                settled.push_back(e.fingerId);
                return;
        }
    }
};

// Per engine; the hook shares the data, so it never reaches a state that is gone.
class TouchState {
public:
    explicit TouchState(engine::Engine& engine) : data_(std::make_shared<TouchData>()) {
        engine.AddFrameHook(engine::FramePhase::Input, [data = data_] { data->Step(); });
    }
    TouchData& Data() { return *data_; }

private:
    std::shared_ptr<TouchData> data_;
};

TouchData* Current() {
    return engine::Engine::HasCurrent() ? &engine::Engine::Current().Service<TouchState>().Data() : nullptr;
}

// All returns a reference, so the case without an engine needs a vector that outlives the call.
const std::vector<Touch> kNone;

}  // namespace

void Touches::Queue(const TouchEvent& event) {
    if (TouchData* d = Current()) d->pending.push_back(event);
}

int Touches::Count() {
    TouchData* d = Current();
    return d != nullptr ? static_cast<int>(d->touches.size()) : 0;
}

Touch Touches::Get(int index) {
    TouchData* d = Current();
    if (d == nullptr || index < 0 || static_cast<size_t>(index) >= d->touches.size())
        return Touch{0, TouchPhase::Ended, {}, {}};
    return d->touches[static_cast<size_t>(index)];
}

// The reference is to the vector that Step edits, so copy what must outlast the next Input phase.
const std::vector<Touch>& Touches::All() {
    TouchData* d = Current();
    return d != nullptr ? d->touches : kNone;
}

engine::Vector2 Touches::LastPosition() {
    TouchData* d = Current();
    return d != nullptr ? d->last : engine::Vector2{};
}

}  // namespace input

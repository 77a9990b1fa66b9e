/*
 * Runs coroutines in steps on behalf of components. StartRoutine takes over the coroutine frame,
 * registers a state for it and resumes it at once up to its first wait. The state's leaf is the
 * innermost coroutine of an await chain: awaiting a child moves it down, and finishing the child
 * moves it back to the parent. Finish destroys the frame but leaves the state marked dead until
 * CompactRoutines removes it.
 */
#include "platform/engine/Routine.h"

#include <exception>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    // The child shares its parent's state, so a wait inside it is recorded for the whole chain.
    // Returning its handle starts it at once.
    auto& child = handle_.promise();
    child.parent = parent;
    child.state = parent.promise().state;
    if (child.state != nullptr) child.state->leaf = handle_;
    return handle_;
}

bool RoutineHandle::IsRunning() const {
    auto* w = detail::TryWorld();
    return w != nullptr && id_ != 0 && w->RoutineRunning(id_);
}

namespace detail {

RoutineState* StateOf(std::coroutine_handle<RoutinePromise> h) { return h.promise().state; }

void SetWait(RoutineState* state, WaitKind kind, double seconds, std::function<bool()> predicate) {
    if (state == nullptr) return;
    W().SetWait(state, kind, seconds, std::move(predicate));
}

bool WaitBase::await_ready() const {
    // A condition already met does not suspend at all: Until is ready on true, While on false.
    if (kind == WaitKind::Until || kind == WaitKind::While) {
        if (!predicate) return true;
        return predicate() == (kind == WaitKind::Until);
    }
    return false;
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
    auto& p = h.promise();
    // After a stop or an exception the parent must not continue. Control then goes back to Resume,
    // which sees stopRequested and ends the whole chain.
    if (p.parent && p.state != nullptr && !p.state->stopRequested) {
        p.state->leaf = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

void RoutinePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        LogError(fmt::format("routine threw: {}", e.what()));
    } catch (...) {
        LogError("routine threw");
    }
    if (state != nullptr) state->stopRequested = true;
}

void World::SetWait(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> predicate) {
    if (!(seconds > 0.0)) seconds = 0.0;  // also NaN: wait one frame rather than forever
    s->kind = kind;
    s->waitFrame = frame;
    s->predicate = std::move(predicate);
    // Timed kinds store an end time, and pass kinds store the current count: at time 10, a wait of
    // 2.5 scaled seconds sets until to 12.5.
    switch (kind) {
        case WaitKind::ScaledSeconds: s->until = time + seconds; break;
        case WaitKind::RealSeconds: s->until = (clock->Now() - clockStart) + seconds; break;
        case WaitKind::EndOfFrame: s->waitPass = endOfFramePasses; break;
        case WaitKind::FixedUpdate: s->waitPass = fixedSteps; break;
        default: break;
    }
}

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (shutDown || owner->destroying_ || !owner->IsAlive() || owner->GetGameObject() == nullptr ||
        !owner->GetGameObject()->ActiveInHierarchy()) {
        LogWarning(fmt::format("StartRoutine: '{}' is inactive or destroyed; the routine does not run",
                               owner->GetGameObject() != nullptr ? owner->GetGameObject()->Name() : owner->Name()));
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    state->id = ++nextRoutineId;
    state->owner = owner;
    state->ownerLife = owner->life_;
    state->root = routine.Release();
    state->leaf = state->root;
    state->root.promise().state = state.get();
    RoutineState* s = state.get();
    // Registered before the first step, because the body may already stop itself or start other
    // routines.
    routines.push_back(std::move(state));
    routineById[s->id] = s;
    ++owner->routineCount_;
    uint64_t id = s->id;
    Resume(s);
    return RoutineHandle(id);
}

void World::Resume(RoutineState* s) {
    if (s->dead || s->running) return;
    // Checked before s->owner is touched, since that pointer may dangle once the owner is gone.
    if (!s->ownerLife->alive) {
        Finish(s);
        return;
    }
    // An owner marked for destroy gets no more steps, like its Update.
    if (s->owner->destroying_ || s->owner->gameObject_->destroying_) return;
    s->running = true;
    // Cleared before resuming, because the body may record its next wait during this step.
    s->kind = WaitKind::None;
    s->predicate = nullptr;
    s->leaf.resume();
    // Must be false before Finish, which would otherwise only request a stop and keep the frame.
    s->running = false;
    if (s->root.done() || s->stopRequested) Finish(s);
}

void World::Finish(RoutineState* s) {
    if (s->dead) return;
    if (s->running) {
        s->stopRequested = true;  // destroyed once it has suspended
        return;
    }
    // Set before the frame is destroyed, so a destructor that stops this routine again finds
    // nothing to do. The state itself stays in routines, which a caller may still be looping over.
    s->dead = true;
    routinesHaveDead = true;
    routineById.erase(s->id);
    if (s->ownerLife->alive) --s->owner->routineCount_;
    auto root = std::exchange(s->root, {});
    s->leaf = {};
    s->predicate = nullptr;
    if (root) root.destroy();  // destroys awaited children through their Routine objects
}

void World::StopRoutine(Component* owner, uint64_t id) {
    auto it = routineById.find(id);
    if (it == routineById.end() || it->second->owner != owner) return;
    Finish(it->second);
}

void World::StopRoutinesOf(Component* owner) {
    for (size_t i = 0; i < routines.size(); ++i) {
        RoutineState* s = routines[i].get();
        // Comparing the lives as well tells a new component from a dead one that had the same
        // address.
        if (!s->dead && s->owner == owner && s->ownerLife.get() == owner->life_.get()) Finish(s);
    }
}

bool World::RoutineRunning(uint64_t id) const {
    auto it = routineById.find(id);
    return it != routineById.end() && !it->second->dead && !it->second->stopRequested;
}

// Frees the finished states, so no loop over routines and no kept RoutineState pointer to one may
// span this call.
void World::CompactRoutines() {
    if (!routinesHaveDead) return;
    routinesHaveDead = false;
    std::erase_if(routines, [](const std::unique_ptr<RoutineState>& s) { return s->dead; });
}

}  // namespace detail
}  // namespace engine

/*
 * Runs tweens and sequences as nodes owned by one Manager, which a hook in the engine's Tweens
 * phase drives every frame. Value, NewSequence and DelayedCall add a node at once and hand back
 * its id or a handle built on it; setters look the node up again and do nothing once it has ended.
 * Update walks the nodes, Advance spends the frame's time on a node's steps, and AdvanceStep plays
 * one step. Ended nodes are marked dead and stay in the list until the outermost Update removes
 * them, so a callback can cancel tweens during the walk.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenInternal.h"

namespace tween {
namespace detail {

namespace {
// Callbacks run inside the frame's tween step; a throwing one is logged, never let through.
void Call(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& ex) {
        engine::LogError(std::string("Exception in tween callback: ") + ex.what());
    } catch (...) {
        engine::LogError("Exception in tween callback");
    }
}

// Frame times are floats: a tween that is due within this much of its end is finished, so a
// 0.2 s tween driven by four 0.05 s frames ends on the fourth.
constexpr double kEpsilon = 1e-6;
}  // namespace

uint64_t Manager::CurrentFrame() const {
    return engine::Engine::HasCurrent() ? static_cast<uint64_t>(engine::Time::FrameCount()) : 0;
}

// One hook per engine instance. The hook owns a token; when its engine is gone the token dies
// with it, so a later engine (even at the same address) gets a fresh hook and a clean slate.
void Manager::InstallHook() {
    if (!engine::Engine::HasCurrent()) return;
    if (!hookToken_.expired()) return;
    Clear();
    auto token = std::make_shared<int>(0);
    hookToken_ = token;
    // The captured token is not read, but the hook is its only lasting owner. Without the capture
    // it would expire on return, and the next Add would clear the running tweens and install
    // another hook.
    engine::Engine::Current().AddFrameHook(engine::FramePhase::Tweens, [token] {
        Manager::Instance().Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
    });
}

Manager& Manager::Instance() {
    static Manager manager;
    return manager;
}

Node* Manager::Find(int id) {
    auto it = byId_.find(id);
    return it == byId_.end() || it->second->dead ? nullptr : it->second;
}

int Manager::Add(std::unique_ptr<Node> node) {
    // Must come before the node is stored, because installing a new hook clears the list.
    InstallHook();
    node->id = nextId_++;
    node->createdFrame = CurrentFrame();
    Node* raw = node.get();
    byId_[raw->id] = raw;
    nodes_.push_back(std::move(node));
    return raw->id;
}

// Hands the node to the caller and makes its old id unknown; an unknown or ended id gives null.
// Erasing the slot instead of emptying it would shift the indices a running Update relies on.
std::unique_ptr<Node> Manager::Extract(int id) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return nullptr;
    Node* raw = it->second;
    byId_.erase(it);
    for (auto& n : nodes_) {
        if (n.get() == raw) {
            std::unique_ptr<Node> out = std::move(n);
            // The slot stays as a null placeholder until the next compaction.
            return out;
        }
    }
    return nullptr;
}

void Manager::Kill(Node* node) {
    if (node == nullptr || node->dead) return;
    // Only marks the node. It may be the one whose callback is running now, so its memory has to
    // last until Update compacts the list.
    node->dead = true;
    byId_.erase(node->id);
}

void Manager::Cancel(int id) { Kill(Find(id)); }

// Matches the object a node was created with. Guards added by BindTo or Append are not looked at,
// so a sequence is not cancelled through the object of a tween inside it.
void Manager::CancelAll(const engine::GameObject* object) {
    if (object == nullptr) return;
    for (auto& n : nodes_)
        if (n && !n->dead && n->bound && n->target.Get() == object) Kill(n.get());
}

bool Manager::IsTweening(const engine::GameObject* object) const {
    if (object == nullptr) return false;
    for (const auto& n : nodes_)
        if (n && !n->dead && n->bound && n->target.Get() == object) return true;
    return false;
}

size_t Manager::ActiveCount() const {
    size_t count = 0;
    for (const auto& n : nodes_) count += (n && !n->dead) ? 1 : 0;
    return count;
}

void Manager::Clear() {
    nodes_.clear();
    byId_.clear();
}

bool Manager::TargetsAlive(const Node& n) {
    // An unbound node also has an empty target, so bound is what tells it apart from one whose
    // object is gone.
    if (n.bound && !n.target) return false;
    for (const auto& guard : n.guards)
        if (!guard) return false;
    return true;
}

// Runs one step for `elapsed` seconds of its own time; returns the unused remainder (>= 0) when
// the step finished, or a negative value while it is still running.
double Manager::AdvanceStep(Step& step, double time) {
    switch (step.kind) {
        case Step::Kind::Callback:
            Call(step.callback);
            // A callback takes no time, so the next step gets all of it.
            return time;
        case Step::Kind::Interval:
        case Step::Kind::Tween: {
            step.elapsed += time;
            if (!step.started) {
                step.started = true;
                if (step.capture) step.capture();
            }
            const double duration = std::max(0.0, static_cast<double>(step.duration));
            // A 0.2 s step given 0.25 s applies 1 and returns 0.05 for the next step. A duration
            // of zero or less also ends here, which keeps the division below away from zero.
            if (step.elapsed + kEpsilon >= duration) {
                if (step.apply) step.apply(1.0f);
                return std::max(0.0, step.elapsed - duration);
            }
            if (step.apply)
                step.apply(Evaluate(step.ease, static_cast<float>(step.elapsed / duration)));
            // Negative means still running; 0 would mean finished with no time left over.
            return -1.0;
        }
    }
    return time;
}

void Manager::Advance(Node& n, double dt) {
    double remaining = dt;
    // Time beyond the delay goes to the steps: 0.1 s of delay and a 0.25 s frame leave 0.15 s to
    // play.
    if (n.delayLeft > 0.0) {
        n.delayLeft -= remaining;
        if (n.delayLeft > kEpsilon) return;
        remaining = std::max(0.0, -n.delayLeft);
        n.delayLeft = 0.0;
    }
    while (n.stepIndex < n.steps.size()) {
        // Saved because a callback may remove the node; n must not be read again until the lookup
        // by id has matched it.
        const int id = n.id;
        const double left = AdvanceStep(n.steps[n.stepIndex], remaining);
        // A callback may have cancelled this node or killed its target.
        if (Find(id) != &n || !TargetsAlive(n)) return;
        if (left < 0.0) return;
        remaining = left;
        ++n.stepIndex;
        // Each tween of a sequence captures its start value when it starts, within this frame.
    }
    // Killed before the completion callback, which therefore sees the tween as inactive and can
    // start a new one. The callback is moved to a local so that it outlives the node if the list
    // is cleared meanwhile.
    Kill(&n);
    if (n.onComplete) {
        auto callback = std::move(n.onComplete);
        Call(callback);
    }
}

void Manager::Update(double deltaTime, double unscaledDeltaTime) {
    const uint64_t frame = CurrentFrame();
    // Counts nested calls, since a callback may call Update itself. Only the outermost one
    // compacts the list, so the indices of an outer loop stay valid.
    ++updating_;
    // Nodes added by callbacks during this step wait for the next frame.
    const size_t count = nodes_.size();
    // The second test covers a callback that clears the list and leaves it shorter than count.
    for (size_t i = 0; i < count && i < nodes_.size(); ++i) {
        Node* n = nodes_[i].get();
        if (n == nullptr || n->dead) continue;
        // A node made earlier in this frame starts with the next one, so it does not receive time
        // that passed before it existed.
        if (n->createdFrame == frame) continue;
        if (!TargetsAlive(*n)) {
            // A node whose object is gone ends silently: onComplete does not run.
            Kill(n);
            continue;
        }
        // A throwing value setter ends its own tween only; the frame's other tweens go on.
        try {
            Advance(*n, n->ignoreTimeScale ? unscaledDeltaTime : deltaTime);
        } catch (const std::exception& ex) {
            engine::LogError(std::string("Exception in tween: ") + ex.what());
            Kill(n);
        } catch (...) {
            engine::LogError("Exception in tween");
            Kill(n);
        }
    }
    --updating_;
    if (updating_ == 0)
        std::erase_if(nodes_, [](const std::unique_ptr<Node>& p) { return !p || p->dead; });
}

}  // namespace detail

using detail::Manager;
using detail::Node;
using detail::Step;

namespace {
Node* Live(int id) { return Manager::Instance().Find(id); }
Step* MainStep(int id) {
    Node* n = Live(id);
    // Sequences are refused, so a tween setter cannot change the first step of one.
    if (n == nullptr || n->isSequence || n->steps.empty()) return nullptr;
    return &n->steps.front();
}
}  // namespace

bool Tween::IsActive() const { return Live(id_) != nullptr; }

Tween& Tween::SetEase(Ease ease) {
    if (Step* s = MainStep(id_)) s->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    // Replaces the delay rather than adding to it. Advance checks the delay before the steps, so
    // setting one on a running tween pauses it for that long.
    if (Node* n = Live(id_)) n->delayLeft = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (Node* n = Live(id_)) n->ignoreTimeScale = ignore;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Node* n = Live(id_)) n->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::BindTo(engine::GameObject* object) {
    // Adds a further object that must stay alive; the tween's own target does not change.
    if (Node* n = Live(id_)) n->guards.emplace_back(object);
    return *this;
}
void Tween::Cancel() { Manager::Instance().Cancel(id_); }

bool Sequence::IsActive() const { return Live(id_) != nullptr; }

Sequence& Sequence::Append(Tween t) {
    Node* seq = Live(id_);
    // Extract comes before the checks, so a tween appended to an ended sequence is dropped instead
    // of playing on its own. The tween's handle is inactive from here on.
    std::unique_ptr<Node> inner = Manager::Instance().Extract(t.Id());
    if (seq == nullptr || !inner || inner->dead || inner->steps.empty()) return *this;
    // The sequence has no delay per step, so a tween with a 0.5 s delay becomes a 0.5 s interval
    // followed by the tween.
    if (inner->delayLeft > 0.0) {
        Step wait;
        wait.kind = Step::Kind::Interval;
        wait.duration = static_cast<float>(inner->delayLeft);
        seq->steps.push_back(std::move(wait));
    }
    Step step = std::move(inner->steps.front());
    if (inner->onComplete) {
        // The tween's own completion runs when its step ends, before the next step starts.
        auto done = std::move(inner->onComplete);
        seq->steps.push_back(std::move(step));
        Step call;
        call.kind = Step::Kind::Callback;
        call.callback = std::move(done);
        seq->steps.push_back(std::move(call));
    } else {
        seq->steps.push_back(std::move(step));
    }
    // The sequence takes over every object the tween depended on; losing any of them ends the
    // whole sequence, including steps that do not use it.
    for (auto& g : inner->guards) seq->guards.push_back(g);
    if (inner->bound) seq->guards.push_back(inner->target);
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    if (Node* n = Live(id_)) {
        Step s;
        s.kind = Step::Kind::Interval;
        s.duration = std::max(0.0f, seconds);
        n->steps.push_back(std::move(s));
    }
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (Node* n = Live(id_)) {
        Step s;
        s.kind = Step::Kind::Callback;
        s.callback = std::move(callback);
        n->steps.push_back(std::move(s));
    }
    return *this;
}
Sequence& Sequence::OnComplete(std::function<void()> callback) {
    if (Node* n = Live(id_)) n->onComplete = std::move(callback);
    return *this;
}
Sequence& Sequence::SetIgnoreTimeScale(bool ignore) {
    if (Node* n = Live(id_)) n->ignoreTimeScale = ignore;
    return *this;
}
void Sequence::Stop() { Manager::Instance().Cancel(id_); }

int DelayedCall(engine::GameObject* object, float seconds, std::function<void()> callback) {
    auto node = std::make_unique<Node>();
    node->bound = object != nullptr;
    node->target = object;
    // Even with 0 seconds the callback runs from a later Update, not inside this call.
    node->delayLeft = std::max(0.0f, seconds);
    Step s;
    s.kind = Step::Kind::Callback;
    s.callback = std::move(callback);
    node->steps.push_back(std::move(s));
    return Manager::Instance().Add(std::move(node));
}

// The sequence is live while still empty, and an Update in a later frame completes one without
// steps, so append them in the frame that creates it.
Sequence NewSequence(engine::GameObject* bound) {
    auto node = std::make_unique<Node>();
    node->isSequence = true;
    node->bound = bound != nullptr;
    node->target = bound;
    return Sequence(Manager::Instance().Add(std::move(node)));
}

// Both ends are fixed at the call, so no capture is needed: from 10 to 20, a Linear tween halfway
// through passes 15 to the setter.
Tween Value(engine::GameObject* bound, float from, float to, float duration, std::function<void(float)> setter) {
    Step s;
    s.duration = duration;
    s.apply = [from, to, setter = std::move(setter)](float e) {
        if (setter) setter(e >= 1.0f ? to : from + (to - from) * e);
    };
    return detail::StartTween(bound, std::move(s));
}

void Cancel(int id) { Manager::Instance().Cancel(id); }
void CancelAll(engine::GameObject* object) { Manager::Instance().CancelAll(object); }
bool IsTweening(int id) { return Live(id) != nullptr; }
bool IsTweening(engine::GameObject* object) { return Manager::Instance().IsTweening(object); }
size_t ActiveCount() { return Manager::Instance().ActiveCount(); }
// The engine hook already makes this call each frame; a second one in the same frame advances the
// tweens twice.
void Update(double deltaTime, double unscaledDeltaTime) { Manager::Instance().Update(deltaTime, unscaledDeltaTime); }
void Clear() { Manager::Instance().Clear(); }

namespace detail {
// The node goes live before the caller can chain SetEase or SetDelay; Update's created-frame check
// holds it still until the next frame.
Tween StartTween(engine::GameObject* bound, Step step) {
    auto node = std::make_unique<Node>();
    node->bound = bound != nullptr;
    node->target = bound;
    step.kind = Step::Kind::Tween;
    node->steps.push_back(std::move(step));
    return Tween(Manager::Instance().Add(std::move(node)));
}
}  // namespace detail

}  // namespace tween

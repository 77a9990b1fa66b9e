/*
 * Runs a small state machine whose states are timed clips without any drawing. Each update enters
 * the default state if none is current, takes at most one transition, then advances the clip and
 * fires the events the step passes over. Every state change goes through one entry routine, which
 * resets the clock and raises an entry counter. Events and behaviours may call back into the
 * animator, so the code that runs them compares that counter afterwards and stops when another
 * state was entered.
 */
#include "platform/render2d/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace render2d {

namespace {
// Frame steps are sums of float seconds: a key time counts as reached within this margin.
constexpr double kEpsilon = 1e-5;
// A looping clip far shorter than a frame still ends its step.
constexpr int kMaxPassesPerStep = 1000;

std::string ObjectName(const engine::Component& c) {
    return c.GetGameObject() != nullptr ? c.GetGameObject()->Name() : std::string();
}
}  // namespace

namespace {
// Events stay in time order (equal times in the order added), the order a step fires them.
void InsertByTime(std::vector<AnimationEvent>& events, AnimationEvent event) {
    // The binary search relies on the list being sorted already. It lands after equal times:
    // adding 0.5 to 0.2, 0.5, 0.9 inserts at index 2.
    const auto at = std::upper_bound(events.begin(), events.end(), event.time,
                                     [](float time, const AnimationEvent& e) { return time < e.time; });
    events.insert(at, std::move(event));
}
}  // namespace

AnimationClip& AnimationClip::At(float time, std::string message) {
    InsertByTime(events, AnimationEvent{time, std::move(message), nullptr});
    return *this;
}

AnimationClip& AnimationClip::Call(float time, std::function<void(Animator&)> callback) {
    InsertByTime(events, AnimationEvent{time, std::string(), std::move(callback)});
    return *this;
}

AnimationClip& AnimationClip::With(std::shared_ptr<StateMachineBehaviour> behaviour) {
    if (behaviour) behaviours.push_back(std::move(behaviour));
    return *this;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
    if (currentIndex_ < 0) return {};
    const AnimationClip& clip = states_[static_cast<size_t>(currentIndex_)];
    return AnimatorStateInfo{clip.name, clip.length, clip.loop};
}

// Members not listed keep their initialisers, so currentIndex_ is -1 and the copy's first Update
// enters the default state. The behaviours are shared pointers, so both animators use the same
// objects.
Animator::Animator(const Animator& other)
    : engine::Component(other),
      speed(other.speed),
      states_(other.states_),
      transitions_(other.transitions_),
      bools_(other.bools_),
      defaultState_(other.defaultState_) {}

AnimationClip& Animator::AddState(AnimationClip clip) {
    const int found = FindState(clip.name);
    // Replacing in place keeps the index, so currentIndex_ stays valid if this state is playing;
    // its clock is not reset. The returned reference holds only until a later AddState moves the
    // vector.
    if (found >= 0) {
        states_[static_cast<size_t>(found)] = std::move(clip);
        return states_[static_cast<size_t>(found)];
    }
    if (states_.empty() && defaultState_.empty()) defaultState_ = clip.name;
    states_.push_back(std::move(clip));
    return states_.back();
}

void Animator::AddTransition(AnimatorTransition transition) {
    // An unknown target only warns. The transition is stored and its target looked up by name when
    // taken, so the state may be added afterwards.
    if (FindState(transition.to) < 0)
        engine::LogWarning("Animator: transition to the unknown state '" + transition.to + "' on '" + ObjectName(*this) +
                           "'");
    transitions_.push_back(std::move(transition));
}

int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(std::string_view state) const { return FindState(state) >= 0; }

const AnimationClip* Animator::FindClip(std::string_view state) const {
    const int i = FindState(state);
    return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        engine::LogWarning("Animator: no layer " + std::to_string(layer) + " on '" + ObjectName(*this) + "'");
        return;
    }
    const int index = FindState(state);
    if (index < 0) {
        engine::LogWarning("Animator: state '" + std::string(state) + "' could not be found on '" + ObjectName(*this) +
                           "'");
        return;
    }
    // kKeepTime has to be handled before the clamp below, which would turn it into 0 and restart
    // the current state. An explicit 0 does restart it, running its exit and enter behaviours.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (index == currentIndex_) return;
        normalizedTime = 0.0f;
    }
    if (std::isnan(normalizedTime) || normalizedTime < 0) normalizedTime = 0.0f;
    const AnimationClip& clip = states_[static_cast<size_t>(index)];
    double start = static_cast<double>(normalizedTime) * clip.length;
    // On a clip of 2 seconds, 1.25 means 2.5 seconds: a looping clip starts at 0.5, one that does
    // not loop at its end, 2.
    if (clip.length > 0) start = clip.loop ? std::fmod(start, static_cast<double>(clip.length))
                                           : std::min(start, static_cast<double>(clip.length));
    else start = 0.0;
    Enter(index, start);
}

void Animator::SetTrigger(std::string_view name) {
    // A trigger is held once however often it is set, so two calls before a transition count as
    // one.
    if (!IsTriggerSet(name)) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase_if(triggers_, [&](const std::string& t) { return t == name; });
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& [key, held] : bools_) {
        if (key == name) {
            held = value;
            return;
        }
    }
    bools_.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [key, held] : bools_)
        if (key == name) return held;
    return false;
}

float Animator::NormalizedTime() const {
    if (currentIndex_ < 0) return 0.0f;
    const float length = states_[static_cast<size_t>(currentIndex_)].length;
    if (length <= 0) return 0.0f;
    return static_cast<float>(passes_ + time_ / length);
}

void Animator::Enter(int stateIndex, double startTime) {
    const int previous = currentIndex_;
    // Taken before currentIndex_ changes, because the exit behaviours are told about the old
    // state. When they run, the animator already reports the new one.
    const AnimatorStateInfo left = GetCurrentAnimatorStateInfo();
    currentIndex_ = stateIndex;
    current_ = states_[static_cast<size_t>(stateIndex)].name;
    time_ = startTime;
    passes_ = 0;
    reachedEnd_ = false;
    windowInclusive_ = true;
    ++entries_;
    // Behaviours by copy: one may add states or play another, which moves the vectors.
    const engine::Ref<Animator> self(this);
    // A behaviour that calls Play runs a nested Enter, which raises entries_. The outer call then
    // returns, so its remaining behaviours are not told of a state that has already been left.
    const uint64_t entry = entries_;
    if (previous >= 0) {
        const auto exits = states_[static_cast<size_t>(previous)].behaviours;
        for (const auto& b : exits) {
            b->OnStateExit(*this, left, 0);
            if (!self || entries_ != entry) return;
        }
    }
    const auto enters = states_[static_cast<size_t>(stateIndex)].behaviours;
    const AnimatorStateInfo entered = GetCurrentAnimatorStateInfo();
    for (const auto& b : enters) {
        b->OnStateEnter(*this, entered, 0);
        if (!self || entries_ != entry) return;
    }
}

void Animator::EnterDefaultIfNone() {
    if (currentIndex_ >= 0 || defaultState_.empty()) return;
    const int index = FindState(defaultState_);
    if (index >= 0) Enter(index, 0.0);
}

void Animator::TakeTransition() {
    for (const auto& t : transitions_) {
        if (!t.from.empty() && t.from != current_) continue;
        if (t.from.empty() && t.to == current_) continue;  // a way from any state never restarts its target
        if (!t.trigger.empty() && !IsTriggerSet(t.trigger)) continue;
        // reachedEnd_ is cleared only on entry, so a looping clip meets this condition from its
        // first completed pass onward.
        if (t.atEnd && !reachedEnd_) continue;
        const bool holds = std::all_of(t.conditions.begin(), t.conditions.end(),
                                       [this](const auto& c) { return GetBool(c.first) == c.second; });
        if (!holds) continue;
        const int index = FindState(t.to);
        // Checked before the trigger is consumed, so a transition with an unknown target leaves it
        // set for a later one in the list.
        if (index < 0) continue;
        // The trigger is cleared before entry so that a behaviour may set it again for the next
        // transition. Enter can also change transitions_, so `t` is not used after it.
        if (!t.trigger.empty()) ResetTrigger(t.trigger);
        Enter(index, 0.0);
        return;
    }
}

void Animator::Update() {
    EnterDefaultIfNone();
    if (currentIndex_ < 0) return;
    // Runs before the speed check, so a held animator still changes state. An end reached in this
    // frame's Advance is seen here on the next update.
    TakeTransition();
    if (!(speed > 0.0f)) return;
    const double step = engine::Time::DeltaTime() * static_cast<double>(speed);
    if (step > 0.0) Advance(step);
}

bool Animator::FireEvents(double from, double to, bool inclusive) {
    const engine::Ref<Animator> self(this);
    const uint64_t entry = entries_;
    const size_t state = static_cast<size_t>(currentIndex_);
    // By index: an event may add states or events, which moves the vectors.
    for (size_t i = 0; i < states_[state].events.size(); ++i) {
        const double at = states_[state].events[i].time;
        // Windows leave out their start and include their end, so an event on the border of two
        // steps fires once. With steps ending at 0.5 and 0.8, an event at 0.5 fires in the first.
        // After an entry or a loop, the start is included too, or events at time 0 would be
        // missed.
        const bool after = inclusive ? at >= from - kEpsilon : at > from + kEpsilon;
        if (!after || at > to + kEpsilon) continue;
        // Copied because the message or callback may change the vectors while the event is still
        // in use.
        const AnimationEvent event = states_[state].events[i];
        if (!event.message.empty()) {
            if (!GetGameObject()->SendMessage(event.message))
                engine::LogWarning("Animator: the event '" + event.message + "' of '" + states_[state].name +
                                   "' has no receiver on '" + ObjectName(*this) + "'");
        }
        if (!self) return false;
        if (event.callback) event.callback(*this);
        if (!self || entries_ != entry || !IsActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::Advance(double seconds) {
    double remaining = seconds;
    for (int pass = 0; pass < kMaxPassesPerStep; ++pass) {
        const AnimationClip& clip = states_[static_cast<size_t>(currentIndex_)];
        // Length and loop are copied out, as an event may add a state and leave `clip` dangling.
        const double length = clip.length;
        const bool loop = clip.loop;
        const double end = time_ + remaining;
        if (length > 0 && end < length - kEpsilon) {
            const bool inclusive = windowInclusive_;
            windowInclusive_ = false;
            const double from = time_;
            // The clock moves before the events fire, so they see the new time and a Play from one
            // of them is not overwritten.
            time_ = end;
            FireEvents(from, end, inclusive);
            return;
        }
        // This step reaches the end of the pass.
        if (reachedEnd_ && !loop) return;  // held at the end: nothing more fires
        const bool inclusive = windowInclusive_;
        const double from = time_;
        windowInclusive_ = false;
        time_ = std::max(length, 0.0);
        // Time beyond the end carries into the next pass. At 0.9 of a 1 second loop, a step of
        // 0.25 fires the events up to 1.0, then plays 0.15 from the start.
        remaining = std::max(0.0, end - length);
        reachedEnd_ = true;
        ++passes_;
        if (!FireEvents(from, std::max(length, 0.0), inclusive)) return;
        if (!loop) return;
        time_ = 0.0;
        windowInclusive_ = true;
        // A clip of no length would never use up the remaining time, so it gets one pass per step.
        if (length <= 0 || remaining <= kEpsilon) return;
    }
    // Too many passes in one step: keep the phase, skip the events.
    const double length = states_[static_cast<size_t>(currentIndex_)].length;
    // A 0.0001 second loop with a 0.5 second step has about 0.4 left after 1000 passes; only the
    // remainder of that within one pass is kept.
    if (length > 0) time_ = std::fmod(remaining, length);
}

}  // namespace render2d

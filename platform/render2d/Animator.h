#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace render2d {

class Animator;

// A key time of a clip. When the clip's time passes it, the message is sent to the animator's
// object (GameObject::SendMessage, so the components' registered steps run) and the callback, when
// set, is called with the animator. Callbacks get the animator rather than capturing a component,
// so a clip copied with a template acts on the copy.
struct AnimationEvent {
    float time = 0.0f;  // seconds from the clip's start
    std::string message;
    std::function<void(Animator&)> callback;
};

// What a state behaviour learns of the state it is told about.
struct AnimatorStateInfo {
    std::string name;
    float length = 0.0f;  // seconds of one pass
    bool loop = false;
    bool IsName(std::string_view state) const { return name == state; }
};

// Code attached to a state: told when the animator enters and leaves it. Behaviours are shared
// by the copies of a template, so they act on the animator they are handed, never on a
// component they hold.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

// A scripted clip: a length, a loop flag and its events in time order (nothing is drawn). Events
// added directly to `events` must keep that order.
struct AnimationClip {
    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<std::shared_ptr<StateMachineBehaviour>> behaviours;

    AnimationClip() = default;
    AnimationClip(std::string clipName, float clipLength, bool looping = false)
        : name(std::move(clipName)), length(clipLength), loop(looping) {}
    // Adds an event sending `message` at `time`; returns the clip for chaining.
    AnimationClip& At(float time, std::string message);
    AnimationClip& Call(float time, std::function<void(Animator&)> callback);
    AnimationClip& With(std::shared_ptr<StateMachineBehaviour> behaviour);
};

// A way out of a state. `from` empty: from any state but its own target. It is taken when the trigger (if any) is
// set, every bool condition holds and, with `atEnd`, the current state has played to its end
// (a looping clip: a whole pass). Taking it consumes its trigger.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string trigger;
    std::vector<std::pair<std::string, bool>> conditions;
    bool atEnd = false;
};

// The animation controller of an object: named states, each playing one clip. Every frame, after
// the ordinary Update of components, the animator takes the first transition that applies (in the
// order added), then advances the current clip by the scaled frame time times `speed`, firing each
// event whose time the step reaches, once per pass. A clip that does not loop holds at its end.
// The table (states, transitions, bool parameters, speed) is copied with a template; a copy
// starts in the default state from its beginning, with no trigger set.
class Animator : public engine::Component {
public:
    static constexpr int ExecutionOrder = 1000;
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    // Playback rate; 0 holds the clip where it is (negative values hold too).
    float speed = 1.0f;

    // Adds a state playing the clip, named after it (replaces a state of that name). The first
    // state added is the default state unless SetDefaultState names another.
    AnimationClip& AddState(AnimationClip clip);
    void SetDefaultState(std::string state) { defaultState_ = std::move(state); }
    const std::string& DefaultState() const { return defaultState_; }
    void AddTransition(AnimatorTransition transition);
    bool HasState(std::string_view state) const;
    const AnimationClip* FindClip(std::string_view state) const;

    // Enters `state` at normalizedTime (0 = its start); kKeepTime restarts it unless it is the
    // current state already. `layer` -1 and 0 name the only layer; others are refused with a
    // warning, as is an unknown state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);

    // Triggers stay set until a transition consumes them or they are reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;  // false when never set

    // Empty before the first state is entered.
    const std::string& CurrentState() const { return current_; }
    bool IsInState(std::string_view state) const { return current_ == state; }
    float StateTime() const { return static_cast<float>(time_); }  // seconds into the current pass
    // Passes done plus the share of the current one; 0 for a clip of no length.
    float NormalizedTime() const;
    // The current state (an empty name before the first state is entered).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    Animator() = default;
    Animator(const Animator& other);

    void Update() override;

private:
    void Enter(int stateIndex, double startTime);
    void EnterDefaultIfNone();
    void TakeTransition();
    void Advance(double seconds);
    // Fires the current clip's events in the window; false when the animator was destroyed,
    // disabled or sent to another state by one of them.
    bool FireEvents(double from, double to, bool inclusive);
    int FindState(std::string_view name) const;

    std::vector<AnimationClip> states_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<std::pair<std::string, bool>> bools_;
    std::vector<std::string> triggers_;
    std::string defaultState_;

    std::string current_;
    int currentIndex_ = -1;
    double time_ = 0.0;  // double: frame steps add up to key times exactly enough
    int passes_ = 0;
    bool reachedEnd_ = false;
    bool windowInclusive_ = true;  // the next step also fires events at its start time
    uint64_t entries_ = 0;         // bumped at every state entry, so a step notices an event's Play
};

}  // namespace render2d

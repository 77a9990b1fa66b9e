/*
 * Holds the records behind the public tween handles: a node carries an ordered list of steps, a
 * delay and a completion callback, and the manager owns the nodes and finds them by id. StartTween
 * registers a node with one step; a sequence keeps several steps in one node, with stepIndex
 * marking the current one.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace tween::detail {

// The functions share state: capture stores the start value that apply then interpolates from, so
// capture has to run first.
struct Step {
    enum class Kind { Tween, Interval, Callback };
    Kind kind = Kind::Tween;
    float duration = 0;
    Ease ease = Ease::Linear;
    std::function<void()> capture;      // reads the start value when the step starts
    std::function<void(float)> apply;   // writes the value at eased progress
    std::function<void()> callback;
    double elapsed = 0;
    bool started = false;
};

struct Node {
    int id = -1;
    bool isSequence = false;
    bool bound = false;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> guards;  // further objects that must stay alive
    double delayLeft = 0;
    bool ignoreTimeScale = false;
    std::vector<Step> steps;
    size_t stepIndex = 0;
    std::function<void()> onComplete;
    uint64_t createdFrame = 0;
    bool dead = false;
};

class Manager {
public:
    static Manager& Instance();
    int Add(std::unique_ptr<Node> node);
    Node* Find(int id);
    std::unique_ptr<Node> Extract(int id);
    void Cancel(int id);
    void CancelAll(const engine::GameObject* object);
    bool IsTweening(const engine::GameObject* object) const;
    size_t ActiveCount() const;
    void Update(double deltaTime, double unscaledDeltaTime);
    void Clear();

private:
    void Kill(Node* node);
    void Advance(Node& n, double dt);
    static double AdvanceStep(Step& step, double time);
    static bool TargetsAlive(const Node& n);
    void InstallHook();
    uint64_t CurrentFrame() const;

    std::vector<std::unique_ptr<Node>> nodes_;
    // Plain pointers to the nodes that nodes_ owns, so an entry must go no later than its node.
    std::unordered_map<int, Node*> byId_;
    int nextId_ = 1;
    int updating_ = 0;
    std::weak_ptr<int> hookToken_;
};

// Registers a single-step tween bound to `bound` (may be null).
Tween StartTween(engine::GameObject* bound, Step step);

}  // namespace tween::detail

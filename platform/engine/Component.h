#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Component;

namespace detail {
struct ComponentType;
template <class T, void (T::*Step)()>
size_t UpdateEach(Component* const* run, size_t count);
}  // namespace detail

// Behaviour attached to a GameObject. Override the life-cycle steps you need:
//   Awake       once, when the object is first active in the hierarchy (at AddComponent when it is)
//   OnEnable    each time it becomes enabled and active;  OnDisable the reverse
//   Start       once, before its first Update (also when added during a frame: the next frame)
//   FixedUpdate, Update, LateUpdate  each frame while enabled and active
//   OnDestroy   when destroyed (only if Awake ran)
//   OnApplicationPause(paused), OnApplicationFocus(focused), OnApplicationQuit()
// Components must be copy-constructible to be copied by Instantiate; the base copy constructor
// gives the copy a fresh identity. Order among components: the type's execution order number
// (`static constexpr int ExecutionOrder = n;` in the class, or Engine::SetExecutionOrder<T>(n)),
// then creation order.
// A type with many objects that step alike may let the engine step each run of them (neighbours in
// that order) in one loop without a virtual call each: it declares
//   static size_t UpdateRun(engine::Component* const* run, size_t count);
// and defines it as `return engine::detail::UpdateEach<T, &T::Step>(run, count);`, where Step is
// what its Update does and is seen there, so the loop can inline it.
class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject_; }
    // Enabled flag of this component (the object may still be inactive).
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    int ExecutionOrderValue() const { return order_; }

    // Convenience forwards to the object.
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Routines owned by this component; see Routine. Logs a warning and returns an empty handle
    // when the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Named messages (GameObject::SendMessage). Handlers are copied with the component and are
    // called on the component that receives the message.
    template <class T> void RegisterMessage(std::string name, void (T::*method)());
    template <class T> void RegisterMessage(std::string name, void (T::*method)(const std::any&));
    bool HasMessage(std::string_view name) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

protected:
    Component() = default;
    Component(const Component& other);

private:
    using MessageHandler = std::function<void(Component&, const std::any&)>;
    void AddMessage(std::string name, MessageHandler handler);
    bool Receive(std::string_view name, const std::any& arg);

    // What the frame's walk reads first: object, type, and the flags of the step test.
    GameObject* gameObject_ = nullptr;
    const detail::ComponentType* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroying_ = false;
    bool enabledNotified_ = false;  // OnEnable ran and OnDisable has not
    bool destroyNotified_ = false;
    bool listPending_ = false;
    bool startQueued_ = false;  // waiting for Start in the engine's queue
    int order_ = 0;
    unsigned steps_ = 0;
    int routineCount_ = 0;
    // Place in the engine's list of components (or its list of newcomers) and in the lists of the
    // steps the type overrides (kJoiningSlot set: in the list of those waiting to join), so removal
    // is O(1).
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr uint32_t kJoiningSlot = 0x80000000u;
    uint32_t listSlot_ = kNoSlot;
    uint64_t sequence_ = 0;
    uint32_t stepSlots_[3] = {kNoSlot, kNoSlot, kNoSlot};
    // Few components take messages: the list is made at the first, which keeps the base small
    // and a subclass's own fields near the base's.
    using Messages = std::vector<std::pair<std::string, MessageHandler>>;
    std::unique_ptr<Messages> messages_;
    friend class GameObject;
    friend class detail::World;
    template <class T, void (T::*Step)()>
    friend size_t detail::UpdateEach(Component* const* run, size_t count);
};

template <class T>
void Component::RegisterMessage(std::string name, void (T::*method)()) {
    AddMessage(std::move(name), [method](Component& self, const std::any&) { (static_cast<T&>(self).*method)(); });
}
template <class T>
void Component::RegisterMessage(std::string name, void (T::*method)(const std::any&)) {
    AddMessage(std::move(name),
               [method](Component& self, const std::any& arg) { (static_cast<T&>(self).*method)(arg); });
}

}  // namespace engine

#include "platform/engine/GameObject.h"

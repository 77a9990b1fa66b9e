#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"

namespace engine {

class Scene;

namespace detail {
// The frame steps a component type overrides; steps it inherits from Component are never called.
enum StepBits : unsigned { kStartStep = 1, kFixedUpdateStep = 2, kUpdateStep = 4, kLateUpdateStep = 8 };

// True when T leaves the step to Component (neither T nor a class between declares it). A step
// that is not reachable from here (declared private, or overloaded) counts as declared.
template <class T>
concept InheritsStart = requires { requires std::is_same_v<decltype(&T::Start), void (Component::*)()>; };
template <class T>
concept InheritsFixedUpdate = requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
template <class T>
concept InheritsUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
concept InheritsLateUpdate = requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };

template <class T>
constexpr unsigned StepsOf() {
    return (InheritsStart<T> ? 0u : kStartStep) | (InheritsFixedUpdate<T> ? 0u : kFixedUpdateStep) |
           (InheritsUpdate<T> ? 0u : kUpdateStep) | (InheritsLateUpdate<T> ? 0u : kLateUpdateStep);
}

// How the engine makes and copies a component type (filled in by AddComponent<T>).
struct ComponentType {
    std::type_index type;
    size_t size;
    size_t align;
    void (*copy)(void* storage, const Component& original);  // null: not copyable
    int order;
    unsigned steps;
    size_t (*updateRun)(Component* const* run, size_t count);  // null: one virtual Update each
    // Offsets from the Component part to other classes the type is, by cast slot; learnt on the
    // first GetComponent asking for each (the offset is the same for every object of the type).
    mutable std::vector<std::ptrdiff_t> casts;
};
struct ComponentDeleter {
    size_t align = alignof(std::max_align_t);
    void operator()(Component* c) const;
};
using ComponentPtr = std::unique_ptr<Component, ComponentDeleter>;
void* AllocateComponent(size_t size, size_t align);
int ExecutionOrderFor(std::type_index type, int declared);

template <class T>
concept HasDeclaredOrder = requires { { T::ExecutionOrder } -> std::convertible_to<int>; };

template <class T>
concept HasUpdateRun = requires(Component* const* run, size_t count) {
    { T::UpdateRun(run, count) } -> std::same_as<size_t>;
};

template <class T>
const ComponentType& ComponentTypeOf() {
    static const ComponentType info{
        typeid(T), sizeof(T), alignof(T),
        [] {
            if constexpr (std::is_copy_constructible_v<T>)
                return +[](void* storage, const Component& original) {
                    ::new (storage) T(static_cast<const T&>(original));
                };
            else
                return static_cast<void (*)(void*, const Component&)>(nullptr);
        }(),
        [] {
            if constexpr (HasDeclaredOrder<T>) return static_cast<int>(T::ExecutionOrder);
            else return 0;
        }(),
        StepsOf<T>(),
        [] {
            if constexpr (HasUpdateRun<T> && !InheritsUpdate<T>) return +[](Component* const* run, size_t count) { return T::UpdateRun(run, count); };
            else return static_cast<size_t (*)(Component* const*, size_t)>(nullptr);
        }(),
        {}};
    return info;
}

// Logs a step that threw, as the frame's walk does for every step.
void StepThrew(const Component* c, const char* step, const char* what);

// Where the frame's walk is: the (order, sequence) of the component being stepped, and whether a
// component became live after it during the step. A run hands back then, so the walk can take the
// newcomer in its place.
struct WalkCursor {
    int order = 0;
    uint64_t sequence = 0;
    bool joinedAhead = false;
};
inline WalkCursor g_walkCursor;

template <class T, void (T::*Step)()>
size_t UpdateEach(Component* const* run, size_t count);

size_t NextCastSlot();
template <class T>
size_t CastSlot() {
    static const size_t slot = NextCastSlot();
    return slot;
}
inline constexpr std::ptrdiff_t kCastUnknown = PTRDIFF_MIN;
inline constexpr std::ptrdiff_t kCastNone = PTRDIFF_MAX;

// dynamic_cast<T*>(c), answered from the type's learnt offsets after the first time.
template <class T>
T* CastComponent(Component* c, const ComponentType& type) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (&type == &ComponentTypeOf<std::remove_cv_t<T>>()) return static_cast<T*>(c);
    }
    const size_t slot = CastSlot<std::remove_cv_t<T>>();
    if (slot < type.casts.size()) {
        const std::ptrdiff_t offset = type.casts[slot];
        if (offset == kCastNone) return nullptr;
        if (offset != kCastUnknown) return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset));
    } else {
        type.casts.resize(slot + 1, kCastUnknown);
    }
    T* found = dynamic_cast<T*>(c);
    type.casts[slot] = found == nullptr ? kCastNone
                                        : reinterpret_cast<const char*>(found) - reinterpret_cast<const char*>(c);
    return found;
}
}  // namespace detail

// A scene object: name, tag, active flag, a transform (parent, ordered children, local position,
// scale and z rotation, with world values derived) and components. Made by GameObject::Create or
// Instantiate, owned by the engine, destroyed with Destroy/DestroyImmediate.
class alignas(64) GameObject final : public Object {
public:
    // A new active object under parent (or a root of the scene being built / the active scene).
    static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
    // First active object with this name ("a/b" walks children from a root).
    static GameObject* Find(std::string_view name);
    // First active object / all active objects with the tag.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

    // Tag (default "Untagged").
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Own active flag / active including every ancestor.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    Scene* GetScene() const { return scene_; }
    bool IsDestroying() const { return destroying_; }
    // Changes whenever anything in the hierarchy of this object's root changes: an object added,
    // removed, reparented or reordered, an active flag, a component added, removed or enabled.
    // Read on a root (Root()->HierarchyVersion()); values are never reused.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }

    // Components. AddComponent constructs T with args; Awake/OnEnable run at once if active.
    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<detail::ComponentPtr>& Components() const { return components_; }

    // Calls the handlers registered under name on every component (objects inactive in the
    // hierarchy receive nothing). Returns whether any component had a handler.
    bool SendMessage(std::string_view name, const std::any& arg = {});

    // Hierarchy. worldPositionStays keeps the world position, scale and rotation.
    GameObject* Parent() const { return parent_; }
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* Root();
    size_t ChildCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<GameObject*>& Children() const { return children_; }
    // Child by name, "a/b" for a path below this object; includes inactive children.
    GameObject* FindChild(std::string_view path) const;
    bool IsChildOf(const GameObject* ancestor) const;  // true for itself
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Transform: local values relative to the parent; world values derived (z rotation in degrees).
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        Moved();
    }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        Moved();
    }
    float LocalRotationZ() const { return localRotationZ_; }
    void SetLocalRotationZ(float degrees) {
        localRotationZ_ = degrees;
        Moved();
    }
    Vector3 Position() const;
    void SetPosition(Vector3 world);
    float RotationZ() const;
    void SetRotationZ(float degrees);
    Vector3 LossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }
    // True when neither this object nor any ancestor has had its transform set or its parent
    // changed since the start of `frame` (Time::FrameCount), so its world transform is as it was
    // then: a cheap test before comparing world positions.
    bool TransformUnchangedSince(int64_t frame) const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_)
            if (o->transformFrame_ >= frame) return false;
        return true;
    }

private:
    GameObject();
    GameObject(const GameObject& other);  // shell copy for Instantiate (no children, no components)
    Component* AttachComponent(detail::ComponentPtr c, const detail::ComponentType& type);
    struct WorldFrame {
        Vector3 position;
        float rotationZ;
        Vector3 scale;
    };
    WorldFrame WorldTransform() const;
    void Moved() { transformFrame_ = detail::g_frameCount; }

    // What every frame reads (the step's active test, then the transform) comes first and shares
    // one cache line, which the alignment of the class keeps whole.
    GameObject* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    Vector3 localPosition_;
    Vector3 localScale_ = Vector3::One();
    float localRotationZ_ = 0.0f;
    int64_t transformFrame_ = detail::g_frameCount;  // the frame its transform or parent last changed
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Scene* scene_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<detail::ComponentPtr> components_;
    std::vector<const detail::ComponentType*> componentTypes_;
    uint64_t hierarchyVersion_ = 0;
    friend class detail::World;
    friend class Component;
};

// Deferred destroy: takes effect at the end of the frame (or the first frame end after delay
// seconds of scaled time). The object keeps working until then but gets no further updates.
void Destroy(GameObject* object, double delaySeconds = 0.0);
void Destroy(Component* component, double delaySeconds = 0.0);
// Immediate destroy (OnDisable, OnDestroy, memory freed before returning). Do not call it on
// the object whose method is running; use Destroy there.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

// Deep copy of original (usually an inactive template) with its children and components under
// parent (or as a root of the active scene). The copy keeps the original's local transform and
// names "<name>(Clone)"; the copy's root is active. Refs inside the copied hierarchy that point
// into it are remapped to the copies; others keep their target.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
// Copies the component's object and returns the matching component of the copy.
template <class T>
T* Instantiate(const T* originalComponent, GameObject* parent = nullptr);

// Moves the object's root to the persistent scene, which survives scene loads.
void DontDestroyOnLoad(GameObject* object);

// Shows or hides a linked object if it still lives (scene links may outlive what they name).
inline void SetActiveIfAlive(const Ref<GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

// ---- templates ----

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned components are not supported");
    const auto& type = detail::ComponentTypeOf<T>();
    void* storage = detail::AllocateComponent(sizeof(T), alignof(T));
    T* made = nullptr;
    try {
        made = ::new (storage) T(std::forward<Args>(args)...);
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
    return static_cast<T*>(AttachComponent(detail::ComponentPtr(made), type));
}

template <class T>
T* GameObject::GetComponent() const {
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroying_)
            if (auto* t = detail::CastComponent<T>(components_[i].get(), *componentTypes_[i])) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->destroying_)
            if (auto* t = detail::CastComponent<T>(components_[i].get(), *componentTypes_[i])) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* child : children_)
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

namespace detail {
// Steps the leading run of live T objects in run (nulls, left by removed components, are passed
// over) and returns how many entries it covered: 0 when the first one is not a T or no longer live.
// Exactly the plain walk's test (started, enabled, not being destroyed, object active and not being
// destroyed) and handling of throws, with Step (what T's Update does) called directly, so it can be
// inlined into the loop. It stops before an entry that is no longer live (the walk drops it from the
// list) and after a step that made a component live further on (the walk steps it in its place).
template <class T, void (T::*Step)()>
size_t UpdateEach(Component* const* run, size_t count) {
    const ComponentType* type = &ComponentTypeOf<T>();
    WalkCursor& cursor = g_walkCursor;
    size_t i = 0;
    for (; i < count; ++i) {
        Component* c = run[i];
        if (c == nullptr) continue;
        if (c->type_ != type || !c->enabled_ || c->destroying_) break;
        if (const GameObject* o = c->gameObject_; !o->ActiveInHierarchy() || o->IsDestroying()) break;
        if (!c->started_) continue;
        cursor.order = c->order_;
        cursor.sequence = c->sequence_;
        try {
            (static_cast<T*>(c)->*Step)();
        } catch (const std::exception& e) {
            StepThrew(c, "Update", e.what());
        } catch (...) {
            StepThrew(c, "Update", nullptr);
        }
        if (cursor.joinedAhead) return i + 1;
    }
    return i;
}

Component* MatchingComponent(const Component* original, GameObject* copyRoot, const GameObject* originalRoot);
}
template <class T>
T* Instantiate(const T* originalComponent, GameObject* parent) {
    if (originalComponent == nullptr) return nullptr;
    const GameObject* root = originalComponent->GetGameObject();
    GameObject* copy = Instantiate(root, parent);
    return dynamic_cast<T*>(detail::MatchingComponent(originalComponent, copy, root));
}

}  // namespace engine

/*
 * Implements the scene tree: finding objects, linking them, deriving world transforms, and
 * destroying and cloning them. Links and local transforms are stored on each object, and world
 * values are worked out from the parents on request. The current World carries out creation,
 * attaching, activation and destruction, so most changes here end in a call to it. An object's
 * shared Life record outlives the object, which lets code that has just run a callback check
 * whether its object still exists. Cloning also relies on these records: it prepares one for each
 * copy first, then redirects references while the components are being copied.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

namespace {
// Incremented before use, so the first id is 1. A copied object takes a new id too and never
// shares the original's.
int64_t g_nextId = 0;

// Turns v from the x axis towards the y axis: (2, 0) by 90 degrees gives (0, 2), within float
// rounding.
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    // Most objects are unturned: cos(±0) is 1 and sin(±0) is ±0 exactly, without the calls.
    float c = 1.0f, s = r;
    if (r != 0.0f) c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Gives 0 for a zero divisor, so a parent flattened to scale 0 on an axis yields a local value of
// 0 there and not an infinity or NaN.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

// ---------------------------------------------------------------- Object

Object::Object() : id_(++g_nextId), life_(std::make_shared<detail::Life>()) { life_->object = this; }

// While Clone is copying components, the Life for this address has already been prepared and may
// already be held by other copies, so it must be adopted here. Any other copy, the GameObject
// shells included, gets a new Life. The original's Life is not shared.
Object::Object(const Object& other) : name_(other.name_), id_(++g_nextId) {
    if (detail::g_clone != nullptr) {
        auto it = detail::g_clone->pending.find(static_cast<const void*>(this));
        if (it != detail::g_clone->pending.end()) life_ = it->second;
    }
    if (!life_) life_ = std::make_shared<detail::Life>();
    life_->object = this;
}

// Only marks the record dead; the record itself stays as long as someone holds it.
Object::~Object() { life_->alive = false; }

// Swaps a Life of the hierarchy being cloned for that of its copy. Outside a clone, or for a
// target that is not part of the copy, the original comes back unchanged.
std::shared_ptr<detail::Life> detail::RemapLife(const std::shared_ptr<Life>& original) {
    if (g_clone == nullptr || !original) return original;
    auto it = g_clone->lives.find(original.get());
    return it != g_clone->lives.end() ? it->second : original;
}

// ---------------------------------------------------------------- component storage

void detail::ComponentDeleter::operator()(Component* c) const {
    // The Component part need not lie at the start of the allocation, so the start of the whole
    // object is looked up. This must come before the destructor call, since dynamic_cast needs a
    // live object.
    void* storage = dynamic_cast<void*>(c);
    c->~Component();
    ::operator delete(storage);
}

void* detail::AllocateComponent(size_t size, size_t /*align*/) { return ::operator new(size); }

// Hands out 0, 1, 2 and so on. CastSlot keeps one number for each type asked for, and that number
// indexes the casts table of every ComponentType.
size_t detail::NextCastSlot() {
    static size_t next = 0;
    return next++;
}

// An order set in the World for this type wins over the one the type declares; with no World the
// declared one stands.
int detail::ExecutionOrderFor(std::type_index type, int declared) {
    World* w = TryWorld();
    if (w == nullptr) return declared;
    auto it = w->executionOrders.find(type);
    return it != w->executionOrders.end() ? it->second : declared;
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject() = default;

// Parent, scene, children and components keep their defaults, and the copy starts inactive in the
// hierarchy. Clone fills in the rest.
GameObject::GameObject(const GameObject& other)
    : Object(other),
      activeSelf_(other.activeSelf_),
      activeInHierarchy_(false),
      localPosition_(other.localPosition_),
      localScale_(other.localScale_),
      localRotationZ_(other.localRotationZ_),
      tag_(other.tag_),
      layer_(other.layer_) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return detail::W().CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
    auto* w = detail::TryWorld();
    if (w == nullptr) return nullptr;
    GameObject* found = nullptr;
    auto slash = name.find('/');
    if (slash != std::string_view::npos) {
        std::string_view first = name.substr(0, slash);
        std::string_view rest = name.substr(slash + 1);
        // A matching root whose path is missing or inactive does not end the search; a later root
        // of the same name may still have it.
        w->ForEachLoadedRoot([&](GameObject* r) {
            if (r->ActiveInHierarchy() && r->Name() == first) {
                GameObject* c = r->FindChild(rest);
                if (c != nullptr && c->ActiveInHierarchy()) found = c;
            }
            return found == nullptr;
        });
        return found;
    }
    std::function<bool(GameObject*)> visit = [&](GameObject* o) {
        // Nothing below an inactive object can be active, so the whole branch is passed over.
        // Returning false ends the search at every level; true goes on with the next object.
        if (!o->ActiveInHierarchy()) return true;
        if (o->Name() == name) {
            found = o;
            return false;
        }
        for (GameObject* c : o->Children())
            if (!visit(c)) return false;
        return true;
    };
    w->ForEachLoadedRoot(visit);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    auto* w = detail::TryWorld();
    if (w == nullptr) return out;
    std::function<bool(GameObject*)> visit = [&](GameObject* o) {
        if (!o->ActiveInHierarchy()) return true;
        // Objects already marked for destruction are left out, though their children are still
        // visited.
        if (o->tag_ == tag && !o->destroying_) out.push_back(o);
        for (GameObject* c : o->Children()) visit(c);
        return true;
    };
    w->ForEachLoadedRoot(visit);
    return out;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    // Gathers every match before taking the first, so the cost is that of the full search.
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    detail::W().Propagate(this);
}

// Takes ownership of the component and returns null if its own Awake or OnEnable destroyed it,
// which AddComponent passes on to its caller. On an inactive object neither callback runs here.
Component* GameObject::AttachComponent(detail::ComponentPtr c, const detail::ComponentType& type) {
    auto& w = detail::W();
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->order_ = detail::ExecutionOrderFor(type.type, type.order);
    components_.push_back(std::move(c));
    // components_ and componentTypes_ run in parallel: entry i of one describes entry i of the
    // other, so both must change together.
    componentTypes_.push_back(&type);
    w.ComponentAdded(raw, type);
    if (destroying_) raw->destroying_ = true;
    if (activeInHierarchy_ && !raw->destroying_) {
        // Held across the callbacks because Awake may free the component; after that only this
        // record may be read, not raw.
        auto life = detail::LifeOf(raw);
        raw->awoken_ = true;
        w.Call(raw, "Awake", [raw] { raw->Awake(); });
        if (!life->alive) return nullptr;
        // Everything is tested again because Awake may have disabled the component, deactivated
        // the object or already caused OnEnable to be sent.
        if (raw->enabled_ && !raw->enabledNotified_ && activeInHierarchy_ && !raw->destroying_) {
            raw->enabledNotified_ = true;
            w.Call(raw, "OnEnable", [raw] { raw->OnEnable(); });
            if (!life->alive) return nullptr;
        }
    }
    return raw;
}

bool GameObject::SendMessage(std::string_view name, const std::any& arg) {
    if (!activeInHierarchy_ || !IsAlive()) return false;
    bool received = false;
    auto self = detail::LifeOf(this);
    // Goes by Life records, not component pointers, since a handler may destroy other components
    // or this object. Delivery does not stop at the first receiver.
    for (auto& life : detail::World::LivesOf(this)) {
        if (!self->alive) break;
        if (!life->alive) continue;
        auto* c = static_cast<Component*>(life->object);
        if (!c->destroying_ && c->Receive(name, arg)) received = true;
    }
    return received;
}

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->parent_ != nullptr) o = o->parent_;
    return o;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o != nullptr; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Takes one name per round: for "a/b" it finds "a" with "b" left over, then "b" with nothing left.
// The first child of a matching name is final, so a second "a" is not tried when the first has no
// "b". An empty path gives null.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (GameObject* c : o->children_)
            if (c->Name() == part) {
                next = c;
                break;
            }
        if (next == nullptr) return nullptr;
        o = next;
    }
    return o == this ? nullptr : const_cast<GameObject*>(o);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf is true for the object itself, so this refuses both self-parenting and a loop
    // through a descendant. Such a loop would make the walks up parent_ endless.
    if (parent != nullptr && (parent->IsChildOf(this) || !parent->IsAlive())) {
        LogError(fmt::format("SetParent: '{}' cannot be parented under '{}'", Name(), parent->Name()));
        return;
    }
    // World values depend on the old parent chain, so they are read before Detach.
    Vector3 worldPos = Position();
    float worldRot = RotationZ();
    Vector3 worldScale = LossyScale();
    auto& w = detail::W();
    Scene* scene = scene_;
    w.Detach(this);
    w.Attach(this, parent, scene);
    // Under a parent awaiting destruction the whole moved branch is marked as well, so it counts
    // as being destroyed along with its new parent.
    if (parent != nullptr && parent->destroying_) {
        std::vector<GameObject*> stack{this};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->destroying_ = true;
            for (GameObject* c : o->children_) stack.push_back(c);
        }
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotationZ(worldRot);
        // Divides out the new parent's scale: a world scale of 2 under a parent of scale 4 becomes
        // a local 0.5. Without worldPositionStays the local values stay as they were.
        Vector3 ps = parent != nullptr ? parent->LossyScale() : Vector3::One();
        localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
    }
    w.Propagate(this);
}

size_t GameObject::SiblingIndex() const {
    const auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<size_t>(it - list.begin());
}

void GameObject::SetSiblingIndex(size_t index) {
    auto& list = parent_ != nullptr ? parent_->children_ : scene_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    const auto from = static_cast<size_t>(it - list.begin());
    // The object was found, so the list is not empty and size() - 1 cannot wrap. Larger values,
    // such as the one from SetAsLastSibling, mean the last place.
    index = std::min(index, list.size() - 1);
    if (index == from) return;
    list.erase(it);
    // The index is the place in the finished list: in a, b, c, moving a to 2 leaves b, c after the
    // erase and b, c, a after the insert.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
    detail::W().Touch(this);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

Vector3 GameObject::LossyScale() const {
    Vector3 s = localScale_;
    for (const GameObject* p = parent_; p != nullptr; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

// A plain sum of degrees, not wrapped: 350 under a parent at 20 gives 370.
float GameObject::RotationZ() const {
    float r = localRotationZ_;
    for (const GameObject* p = parent_; p != nullptr; p = p->parent_) r += p->localRotationZ_;
    return r;
}

void GameObject::SetRotationZ(float degrees) {
    localRotationZ_ = parent_ != nullptr ? degrees - parent_->RotationZ() : degrees;
    Moved();
}

// Position, rotation and scale in the world, gathered in one walk from the root down; asking
// each level for its own lossy scale and rotation made a deep object's position quadratic.
GameObject::WorldFrame GameObject::WorldTransform() const {
    if (parent_ == nullptr) return {localPosition_, localRotationZ_, localScale_};
    const WorldFrame above = parent_->WorldTransform();
    // The order is scale, rotate, then move. With a parent at (10, 0), scale 2 and turned 90
    // degrees, local (1, 0) becomes (2, 0), then (0, 2), then (10, 2).
    const Vector2 xy = Rotate({localPosition_.x * above.scale.x, localPosition_.y * above.scale.y}, above.rotationZ);
    return {{above.position.x + xy.x, above.position.y + xy.y, above.position.z + localPosition_.z * above.scale.z},
            above.rotationZ + localRotationZ_,
            Vector3::Scale(above.scale, localScale_)};
}

Vector3 GameObject::TransformPoint(Vector3 local) const {
    const WorldFrame f = WorldTransform();
    const Vector2 xy = Rotate({local.x * f.scale.x, local.y * f.scale.y}, f.rotationZ);
    return {f.position.x + xy.x, f.position.y + xy.y, f.position.z + local.z * f.scale.z};
}

// Undoes TransformPoint in reverse order: world (10, 2) in that same frame becomes (0, 2), then
// (2, 0), then (1, 0). An axis of scale 0 cannot be undone and gives 0.
Vector3 GameObject::InverseTransformPoint(Vector3 world) const {
    const WorldFrame f = WorldTransform();
    const Vector3 p = f.position, s = f.scale;
    Vector2 xy = Rotate({world.x - p.x, world.y - p.y}, -f.rotationZ);
    return {SafeDiv(xy.x, s.x), SafeDiv(xy.y, s.y), SafeDiv(world.z - p.z, s.z)};
}

Vector3 GameObject::Position() const { return parent_ != nullptr ? parent_->TransformPoint(localPosition_) : localPosition_; }

void GameObject::SetPosition(Vector3 world) {
    localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(world) : world;
    Moved();
}

// ---------------------------------------------------------------- destroy / instantiate

void Destroy(GameObject* object, double delaySeconds) {
    if (object == nullptr) return;
    // Passes the Life and not the pointer, because the object may be gone by the time a delayed
    // request falls due. The flag tells a GameObject (true) from a component (false).
    detail::W().RequestDestroy(detail::LifeOf(object), true, delaySeconds);
}

void Destroy(Component* component, double delaySeconds) {
    if (component == nullptr) return;
    detail::W().RequestDestroy(detail::LifeOf(component), false, delaySeconds);
}

void DestroyImmediate(GameObject* object) {
    if (object == nullptr || !object->IsAlive()) return;
    detail::W().DestroyObjectNow(object);
}

void DestroyImmediate(Component* component) {
    if (component == nullptr || !component->IsAlive()) return;
    detail::W().DestroyComponentNow(component);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr || !object->IsAlive()) return;
    detail::W().MoveToPersistent(object->Root());
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    if (original == nullptr || !original->IsAlive()) {
        LogError("Instantiate: the original is null or destroyed");
        return nullptr;
    }
    return detail::W().Clone(original, parent);
}

// Reads the map left by the latest Clone, which clears it each time, so it has to be asked before
// another clone is made. Components that were left out of the copy give null.
Component* detail::MatchingComponent(const Component* original, GameObject* copyRoot, const GameObject*) {
    if (copyRoot == nullptr) return nullptr;
    auto& map = W().lastClone;
    auto it = map.find(original);
    return it != map.end() ? static_cast<Component*>(it->second) : nullptr;
}

// Works in passes because components may refer to one another in any order: every copy needs its
// Life before the first component is copied. A destroyed parent counts as none.
GameObject* detail::World::Clone(const GameObject* original, GameObject* parent) {
    if (parent != nullptr && !parent->IsAlive()) parent = nullptr;
    // storage is raw memory until the copy succeeds; made stays null if it fails, and the linking
    // pass then skips the entry.
    struct Planned {
        const Component* original;
        const ComponentType* type;
        void* storage;
        Component* made = nullptr;
    };
    struct Node {
        const GameObject* original;
        GameObject* copy;
        std::vector<Planned> comps;
    };
    std::vector<Node> nodes;
    CloneContext ctx;

    // 1. Object shells (copies of name, tag, flags, local transform).
    std::function<GameObject*(const GameObject*)> shell = [&](const GameObject* o) {
        std::unique_ptr<GameObject> made(new GameObject(*o));
        GameObject* copy = made.get();
        // Lets references to the original object be turned towards this copy later.
        ctx.lives[o->life_.get()] = copy->life_;
        Register(std::move(made));
        nodes.push_back({o, copy, {}});
        for (GameObject* child : o->children_) {
            // Branches being destroyed are not copied, so references into them keep pointing at
            // the originals.
            if (child->destroying_) continue;
            GameObject* cc = shell(child);
            cc->parent_ = copy;
            copy->children_.push_back(cc);
        }
        return copy;
    };
    GameObject* root = shell(original);

    // 2. Storage and identities for every component, so references can point at them early.
    for (auto& n : nodes) {
        for (size_t i = 0; i < n.original->components_.size(); ++i) {
            const Component* c = n.original->components_[i].get();
            const ComponentType* type = n.original->componentTypes_[i];
            if (c->destroying_) continue;
            if (type->copy == nullptr) {
                LogError(fmt::format("Instantiate: component {} of '{}' is not copyable; left out",
                                     type->type.name(), n.original->Name()));
                continue;
            }
            void* storage = AllocateComponent(type->size, type->align);
            const auto* base = static_cast<const Object*>(c);
            // Finds where the Object part sits inside the component, as the copy will have the
            // same layout. With the original starting at 1000 and its Object part at 1016, storage
            // at 5000 gives 5016, the address the Object copy constructor will look up.
            auto offset = reinterpret_cast<const char*>(base) - static_cast<const char*>(dynamic_cast<const void*>(c));
            const void* copyObject = static_cast<const char*>(storage) + offset;
            auto life = std::make_shared<Life>();
            ctx.lives[c->life_.get()] = life;
            ctx.pending[copyObject] = life;
            n.comps.push_back({c, type, storage});
        }
    }

    // 3. Copy-construct with references remapped.
    g_clone = &ctx;
    for (auto& n : nodes) {
        for (auto& p : n.comps) {
            try {
                p.type->copy(p.storage, *p.original);
                // The copy function returns nothing, so the Component pointer is worked out from
                // its offset in the original.
                p.made = std::launder(reinterpret_cast<Component*>(
                    static_cast<char*>(p.storage) +
                    (reinterpret_cast<const char*>(static_cast<const Component*>(p.original)) -
                     static_cast<const char*>(dynamic_cast<const void*>(p.original)))));
            } catch (const std::exception& e) {
                ::operator delete(p.storage);
                // Copies made earlier may already refer to this Life; marking it dead makes them
                // see a destroyed target.
                ctx.lives[p.original->life_.get()]->alive = false;
                LogError(fmt::format("Instantiate: copying a component of '{}' threw: {}", n.original->Name(), e.what()));
            } catch (...) {
                // Any other throw too: the clone context must not outlive this frame.
                ::operator delete(p.storage);
                ctx.lives[p.original->life_.get()]->alive = false;
                LogError(fmt::format("Instantiate: copying a component of '{}' threw", n.original->Name()));
            }
        }
    }
    // Must be cleared before activation, since Awake may copy or instantiate objects of its own.
    g_clone = nullptr;

    // 4. Link and activate.
    lastClone.clear();
    for (auto& n : nodes) {
        lastClone[n.original] = n.copy;
        for (auto& p : n.comps) {
            if (p.made == nullptr) continue;
            lastClone[p.original] = p.made;
            p.made->gameObject_ = n.copy;
            p.made->order_ = p.original->order_;
            // From here the copy owns the component; until now nothing would have freed it.
            n.copy->components_.push_back(ComponentPtr(p.made));
            n.copy->componentTypes_.push_back(p.type);
            ComponentAdded(p.made, *p.type);
        }
    }
    root->SetName(original->Name() + "(Clone)");
    // An inactive template thus gives an active copy; children keep their own flags.
    root->activeSelf_ = true;
    Attach(root, parent, parent != nullptr ? nullptr : TargetScene());
    // Resets the whole copy to inactive in the hierarchy after Attach, leaving activation to
    // Propagate.
    std::function<void(GameObject*)> settle = [&](GameObject* o) {
        o->activeInHierarchy_ = false;
        for (GameObject* c : o->children_) settle(c);
    };
    settle(root);
    auto rootLife = root->life_;
    // Activate top-down so Awake runs in hierarchy order.
    Propagate(root);
    // An Awake or OnEnable may have destroyed the copy, so the saved Life is asked and root is not
    // touched.
    return rootLife->alive ? root : nullptr;
}

}  // namespace engine

/*
 * Owns the objects and drives them through creation, activation, frame steps and destruction. New
 * components wait in pendingAdd until a frame starts, then join the ordered list and, while live,
 * one sorted list for each kind of step they take. Callbacks may create, disable or destroy
 * anything, so walks hold shared Life records or leave nulls in the lists instead of moving them,
 * and test again after each call. Destroy requests only mark their target; Tick frees it near the
 * end of the frame. The constructor publishes the single World and the destructor withdraws it.
 */
#include "platform/engine/internal/World.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace engine::detail {

namespace {
World* g_world = nullptr;
// The bit in a component's steps_ for each step list, in the same index order as stepLists.
constexpr unsigned kListSteps[3] = {kFixedUpdateStep, kUpdateStep, kLateUpdateStep};

// Pre-order list of o and its descendants.
void Collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (GameObject* c : o->Children()) Collect(c, out);
}

}  // namespace

// A snapshot for walking components while callbacks add or destroy them: the shared Life outlives
// its component and tells by alive whether the object pointer may still be used.
std::vector<std::shared_ptr<Life>> World::LivesOf(const GameObject* o) {
    std::vector<std::shared_ptr<Life>> out;
    out.reserve(o->components_.size());
    for (const auto& c : o->components_) out.push_back(c->life_);
    return out;
}

thread_local CloneContext* g_clone = nullptr;

World* TryWorld() { return g_world; }

World& W() {
    if (g_world == nullptr) {
        LogError("engine: no Engine exists (create an engine::Engine first)");
        std::abort();
    }
    return *g_world;
}

World::World(EngineOptions opts) : options(std::move(opts)) {
    // Thrown before g_world is set; the destructor does not run for a failed constructor, so the
    // existing World stays in place.
    if (g_world != nullptr) throw std::logic_error("engine: only one Engine may exist at a time");
    g_world = this;
    PublishDeltaTime();
    g_frameCount = frame;
    if (options.realtimeClock) {
        clock = options.realtimeClock;
    } else {
        // Without an injected clock, real time is the sum of the unscaled dt values given to Tick.
        // frameClock is set only in this case, so Tick never advances a clock from outside.
        auto manual = std::make_shared<ManualClock>();
        frameClock = manual.get();
        clock = manual;
    }
    clockStart = clock->Now();
    rng.seed(options.randomSeed);
    dataDir = options.dataDir.empty() ? Paths::DefaultDataDir() : options.dataDir;
    cacheDir = options.cacheDir.empty() ? dataDir / "cache" : options.cacheDir;
    assetsDir = options.assetsDir.empty() ? std::filesystem::path("assets") : options.assetsDir;
    persistent.reset(new Scene("DontDestroyOnLoad", true));
    // An empty scene from the start gives objects created before the first load a place to go.
    scenes.emplace_back(new Scene("Empty"));
    activeScene = scenes.back().get();
}

World::~World() {
    // Runs while g_world is still set, because the callbacks it makes may reach the engine through
    // W().
    Shutdown();
    // Whatever OnDestroy steps created after shutdown goes without callbacks.
    while (!objects.empty()) {
        // The node leaves the map first and is freed at the end of the pass, after its Life
        // records say dead.
        auto node = objects.extract(objects.begin());
        for (auto& c : node.mapped()->components_) c->life_->alive = false;
        node.mapped()->life_->alive = false;
    }
    routines.clear();
    g_world = nullptr;
    g_deltaTime = 0.0;
    g_frameCount = 0;
}

// Loads on first use. The saves in Tick, SetPaused and Shutdown test prefsLoaded, so a run that
// never asks for prefs does not write them.
Prefs& World::LoadedPrefs() {
    if (!prefsLoaded) {
        prefsLoaded = true;
        prefs.Load(Paths::DataDir() / "prefs.json");
    }
    return prefs;
}

void World::RunHooks(FramePhase phase) {
    auto& list = hooks[static_cast<size_t>(phase)];
    if (list.empty()) return;
    runningPhase = static_cast<int>(phase);
    // Hooks added by a hook wait for the next frame; the list may grow meanwhile, so walk by index.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        // The Hook itself is held by pointer and stays put when the list reallocates during the
        // call.
        Hook* h = list[i].get();
        if (h->removed) continue;
        try {
            h->fn();
        } catch (const std::exception& e) {
            LogError(fmt::format("frame hook threw: {}", e.what()));
        } catch (...) {
            LogError("frame hook threw");
        }
    }
    runningPhase = -1;
    if (hooksRemoved) {
        hooksRemoved = false;
        for (auto& l : hooks) std::erase_if(l, [](const std::unique_ptr<Hook>& h) { return h->removed; });
    }
}

// Inside a running phase the hook is only flagged, since erasing would shift the entries RunHooks
// is indexing; RunHooks erases it when the phase ends.
void World::RemoveHook(int id) {
    for (auto& list : hooks)
        for (auto& h : list)
            if (h->id == id) h->removed = true;
    if (runningPhase >= 0) {
        hooksRemoved = true;
        return;
    }
    for (auto& list : hooks) std::erase_if(list, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

// ---------------------------------------------------------------- objects

Scene* World::TargetScene() {
    // A scene under construction takes new roots ahead of the active one.
    if (buildingScene != nullptr) return buildingScene;
    if (activeScene == nullptr) {
        scenes.emplace_back(new Scene("Empty"));
        activeScene = scenes.back().get();
    }
    return activeScene;
}

void World::Register(std::unique_ptr<GameObject> o) {
    const GameObject* key = o.get();
    objects.emplace(key, std::move(o));
}

// Adds the child as the last sibling. With a parent, the scene argument is unused and the whole
// subtree takes the parent's scene; without one, scene must not be null.
void World::Attach(GameObject* child, GameObject* parent, Scene* scene) {
    child->parent_ = parent;
    child->Moved();
    if (parent != nullptr) {
        parent->children_.push_back(child);
        SetSceneRecursive(child, parent->scene_);
    } else {
        scene->roots_.push_back(child);
        SetSceneRecursive(child, scene);
    }
    Touch(child);
}

// Stamps the root with a fresh number, so a change anywhere in a tree shows in the version of its
// root.
void World::Touch(GameObject* o) {
    while (o->parent_ != nullptr) o = o->parent_;
    o->hierarchyVersion_ = ++hierarchyEpoch;
}

void World::Detach(GameObject* o) {
    // Must come before the unlinking: afterwards the old root can no longer be reached from o.
    Touch(o);
    auto& list = o->parent_ != nullptr ? o->parent_->children_ : o->scene_->roots_;
    auto it = std::find(list.begin(), list.end(), o);
    if (it != list.end()) list.erase(it);
    o->parent_ = nullptr;
}

void World::SetSceneRecursive(GameObject* o, Scene* scene) {
    o->scene_ = scene;
    for (GameObject* c : o->children_) SetSceneRecursive(c, scene);
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
    std::unique_ptr<GameObject> made(new GameObject());
    GameObject* o = made.get();
    o->SetName(std::move(name));
    // Starts as inactive so that Propagate below sees a change and activates the object, unless
    // its parent is inactive.
    o->activeInHierarchy_ = false;
    Register(std::move(made));
    // A dead parent counts as none, and the object becomes a root of the target scene.
    if (parent != nullptr && !parent->IsAlive()) parent = nullptr;
    Attach(o, parent, parent != nullptr ? nullptr : TargetScene());
    // An object made under a dying parent dies with it and must not take steps meanwhile.
    if (parent != nullptr && parent->destroying_) o->destroying_ = true;
    Propagate(o);
    return o;
}

// Recomputes whether o is active and, only on a change, notifies its components and then its
// children. An unchanged object ends the descent, because its children depend on it alone. For
// example, activating a child below an inactive parent leaves it inactive and calls nothing.
void World::Propagate(GameObject* o) {
    bool active = o->activeSelf_ && (o->parent_ == nullptr || o->parent_->activeInHierarchy_);
    if (active == o->activeInHierarchy_) return;
    o->activeInHierarchy_ = active;
    Touch(o);
    if (active)
        for (auto& c : o->components_) Enlist(c.get());
    auto self = o->life_;
    auto lives = LivesOf(o);
    for (auto& life : lives) {
        // A callback may have destroyed the object or switched it back. The nested call has then
        // delivered the newer state, and going on here would send stale notifications.
        if (!self->alive || o->activeInHierarchy_ != active) return;
        if (!life->alive) continue;
        auto* c = static_cast<Component*>(life->object);
        if (c->destroying_) continue;
        if (active) {
            if (!c->awoken_) {
                c->awoken_ = true;
                Call(c, "Awake", [c] { c->Awake(); });
            }
            // Tested again after Awake, which may have disabled the component, deactivated its
            // object or destroyed it.
            if (life->alive && c->enabled_ && !c->enabledNotified_ && o->activeInHierarchy_) {
                c->enabledNotified_ = true;
                QueueStart(c);
                Call(c, "OnEnable", [c] { c->OnEnable(); });
            }
        } else {
            if (c->routineCount_ > 0) StopRoutinesOf(c);
            if (c->enabledNotified_) {
                // Cleared before the call, so that a nested deactivation or destroy does not send
                // OnDisable twice.
                c->enabledNotified_ = false;
                Call(c, "OnDisable", [c] { c->OnDisable(); });
            }
        }
    }
    if (!self->alive) return;
    std::vector<std::shared_ptr<Life>> children;
    // Child lives are copied after the component callbacks, so children made by them are visited
    // too.
    for (GameObject* ch : o->children_) children.push_back(ch->life_);
    for (auto& life : children) {
        if (!self->alive) return;
        if (life->alive) Propagate(static_cast<GameObject*>(life->object));
    }
}

// The sequence number breaks ties between equal orders in favour of the earlier component. The
// slot records the place in pendingAdd, so Unlist finds it without a search.
void World::ComponentAdded(Component* c, const ComponentType& type) {
    c->sequence_ = ++componentSequence;
    c->type_ = &type;
    c->steps_ = type.steps;
    c->listPending_ = true;
    c->listSlot_ = static_cast<uint32_t>(pendingAdd.size());
    pendingAdd.push_back(c);
    Touch(c->gameObject_);
}

// Takes c out of every list that could still hand it out, and must run before c is freed. Entries
// become null instead of being erased, because a walk may be on the same list; the next
// preparation closes the holes.
void World::Unlist(Component* c) {
    constexpr uint32_t none = Component::kNoSlot;
    if (c->startQueued_) {
        startQueue.erase({c->order_, c->sequence_});
        c->startQueued_ = false;
    }
    auto& list = c->listPending_ ? pendingAdd : ordered;
    if (c->listSlot_ < list.size() && list[c->listSlot_] == c) {
        list[c->listSlot_] = nullptr;
        if (!c->listPending_) orderedHasHoles = true;
    }
    c->listSlot_ = none;
    for (size_t k = 0; k < stepLists.size(); ++k) {
        const uint32_t slot = c->stepSlots_[k];
        if (slot == none) continue;
        // The flag bit tells which list the index belongs to: index 3 with the bit means
        // stepJoining[k][3], without it stepLists[k][3].
        if ((slot & Component::kJoiningSlot) != 0) {
            auto& joining = stepJoining[k];
            const uint32_t at = slot & ~Component::kJoiningSlot;
            if (at < joining.size() && joining[at] == c) joining[at] = nullptr;
        } else if (auto& steps = stepLists[k]; slot < steps.size() && steps[slot] == c) {
            steps[slot] = nullptr;
            stepHoles[k] = true;
        }
        c->stepSlots_[k] = none;
    }
    if (walkingList >= 0) walkAhead.erase({c->order_, c->sequence_});
}

// Puts a live component in line for each step its type has, and does nothing where it is already
// listed. One still in pendingAdd is skipped; JoinNewcomers calls this again once it has a place
// in the order.
void World::Enlist(Component* c) {
    if (c->listPending_ || c->listSlot_ == Component::kNoSlot || !Eligible(c)) return;
    for (size_t k = 0; k < stepLists.size(); ++k) {
        if ((c->steps_ & kListSteps[k]) == 0 || c->stepSlots_[k] != Component::kNoSlot) continue;
        c->stepSlots_[k] = Component::kJoiningSlot | static_cast<uint32_t>(stepJoining[k].size());
        stepJoining[k].push_back(c);
        // The running walk has not reached it yet: it gets its step this frame, as it would in
        // its place in the list.
        const WalkCursor& cursor = g_walkCursor;
        if (walkingList == static_cast<int>(k) &&
            std::pair{c->order_, c->sequence_} > std::pair{cursor.order, cursor.sequence}) {
            // With the cursor at order 0, sequence 5, a component of order 0, sequence 9 still
            // gets its step in this walk, while sequence 3 waits for the next one.
            walkAhead.emplace(std::pair{c->order_, c->sequence_}, c);
            g_walkCursor.joinedAhead = true;
        }
    }
}

// Brings a step list up to date before its walk. Holes go first, because Before dereferences both
// sides; then the sorted newcomers are merged into the already sorted list.
void World::PrepareStepList(StepList list) {
    auto& joining = stepJoining[list];
    if (joining.empty() && !stepHoles[list]) return;
    auto& steps = stepLists[list];
    if (stepHoles[list]) {
        std::erase(steps, nullptr);
        stepHoles[list] = false;
    }
    if (!joining.empty()) {
        std::erase_if(joining, [list](Component* c) {
            if (c == nullptr) return true;
            if (Eligible(c)) return false;
            c->stepSlots_[list] = Component::kNoSlot;  // joins again when it is live again
            return true;
        });
        std::sort(joining.begin(), joining.end(), Before);
        // A scratch buffer kept between calls: after the swap it holds the old list's storage for
        // the next merge.
        stepMerge.clear();
        stepMerge.reserve(steps.size() + joining.size());
        std::merge(steps.begin(), steps.end(), joining.begin(), joining.end(), std::back_inserter(stepMerge), Before);
        steps.swap(stepMerge);
        stepMerge.clear();
        joining.clear();
    }
    // Positions have shifted, and newcomers still carry their joining index, so every slot is
    // written anew.
    for (size_t i = 0; i < steps.size(); ++i) steps[i]->stepSlots_[list] = static_cast<uint32_t>(i);
}

// A component in pendingAdd is refused here and queued by JoinNewcomers, so its Start waits for
// the beginning of a frame.
void World::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_ || c->listPending_ || c->destroying_) return;
    startQueue.emplace(std::pair{c->order_, c->sequence_}, c);
    c->startQueued_ = true;
}

// Queues a destroy for Tick. Without a delay the target, with all its descendants if it is an
// object, is marked at once and gets no more steps; with a delay it keeps running until due.
void World::RequestDestroy(const std::shared_ptr<Life>& life, bool isObject, double delay) {
    if (!life || !life->alive) return;
    if (!(delay > 0.0)) delay = 0.0;  // also NaN
    if (delay <= 0.0) {
        if (isObject) {
            std::vector<GameObject*> all;
            Collect(static_cast<GameObject*>(life->object), all);
            for (GameObject* o : all) o->destroying_ = true;
        } else {
            auto* c = static_cast<Component*>(life->object);
            c->destroying_ = true;
            Touch(c->gameObject_);
        }
    }
    // Measured in scaled time: a delay of 2.5 requested at time 10 falls due at 12.5, and does not
    // come nearer while the time scale is 0.
    destroyQueue.push_back({life, isObject, time + delay});
}

void World::DestroyComponentNow(Component* c) {
    // Holding the Life keeps the alive test valid even when a callback below frees c.
    auto life = c->life_;
    if (!life->alive) return;
    c->destroying_ = true;
    if (c->routineCount_ > 0) StopRoutinesOf(c);
    // OnDisable is sent only to a component that is marked as enabled, and OnDestroy only to one
    // that has had Awake.
    if (c->enabledNotified_) {
        c->enabledNotified_ = false;
        Call(c, "OnDisable", [c] { c->OnDisable(); });
    }
    if (life->alive && c->awoken_ && !c->destroyNotified_) {
        c->destroyNotified_ = true;
        Call(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    // A callback may have destroyed c through a nested call, which has then done the rest.
    if (!life->alive) return;
    if (c->routineCount_ > 0) StopRoutinesOf(c);  // started again from OnDisable/OnDestroy
    life->alive = false;
    Unlist(c);
    GameObject* o = c->gameObject_;
    Touch(o);
    for (size_t i = 0; i < o->components_.size(); ++i) {
        if (o->components_[i].get() == c) {
            // Ownership is taken out and the entry erased before the destructor runs, so the
            // component is no longer in its object's list by then. componentTypes_ runs parallel
            // by index and must lose the same entry.
            detail::ComponentPtr owned = std::move(o->components_[i]);
            o->components_.erase(o->components_.begin() + static_cast<std::ptrdiff_t>(i));
            o->componentTypes_.erase(o->componentTypes_.begin() + static_cast<std::ptrdiff_t>(i));
            owned.reset();
            break;
        }
    }
}

// Destroys a whole tree in stages: mark it, send OnDisable and then OnDestroy to all of it, detach
// it, declare everything dead, and only then free it.
void World::DestroyObjectNow(GameObject* root) {
    auto rootLife = root->life_;
    if (!rootLife->alive) return;
    std::vector<GameObject*> all;
    Collect(root, all);
    for (GameObject* o : all) o->destroying_ = true;

    // Steps may add objects under the dying ones; repeat until nothing new shows up.
    std::vector<std::shared_ptr<Life>> handled;
    // Usually the first round notifies everyone and the second finds nothing and stops. The limit
    // ends the loop even when callbacks keep adding components.
    for (int round = 0; round < 8; ++round) {
        std::vector<GameObject*> now;
        Collect(root, now);
        bool any = false;
        for (GameObject* o : now) {
            o->destroying_ = true;
            for (auto& life : LivesOf(o)) {
                if (!life->alive) continue;
                auto* c = static_cast<Component*>(life->object);
                if (c->routineCount_ > 0) StopRoutinesOf(c);
                if (c->enabledNotified_) {
                    c->enabledNotified_ = false;
                    any = true;
                    Call(c, "OnDisable", [c] { c->OnDisable(); });
                }
            }
        }
        // A separate pass, so that within a round OnDestroy starts only after the whole tree has
        // had OnDisable.
        for (GameObject* o : now) {
            for (auto& life : LivesOf(o)) {
                if (!life->alive) continue;
                auto* c = static_cast<Component*>(life->object);
                if (c->awoken_ && !c->destroyNotified_) {
                    c->destroyNotified_ = true;
                    any = true;
                    Call(c, "OnDestroy", [c] { c->OnDestroy(); });
                }
            }
        }
        if (!any) break;
    }
    if (!rootLife->alive) return;  // a step destroyed it already

    // Collected again, because the callbacks may have added or removed objects since the first
    // list.
    all.clear();
    Collect(root, all);
    if (root->scene_ != nullptr || root->parent_ != nullptr) Detach(root);
    // Everything is marked dead and unlisted before the first free, so a destructor that checks
    // another member of the tree finds it dead.
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            if (c->routineCount_ > 0) StopRoutinesOf(c.get());
            c->life_->alive = false;
            Unlist(c.get());
        }
        o->life_->alive = false;
    }
    // Free children before parents; a component's destructor must not see a freed object.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        GameObject* o = *it;
        // Components go while their object still exists; erasing the map entry then frees the
        // object.
        o->components_.clear();
        o->children_.clear();
        objects.erase(o);
    }
}

// Visits the roots of loaded scenes, then the persistent ones, until fn returns false. Roots of
// scenes already unloaded are not visited.
void World::ForEachLoadedRoot(const std::function<bool(GameObject*)>& fn) {
    auto visit = [&](Scene* s) {
        // A copy, since fn may attach or detach roots.
        auto roots = s->roots_;
        for (GameObject* r : roots)
            if (!fn(r)) return false;
        return true;
    };
    for (auto& s : scenes)
        if (!visit(s.get())) return;
    visit(persistent.get());
}

// ---------------------------------------------------------------- frame

bool World::Eligible(const Component* c) {
    // Says whether a component may take steps now. It does not look at started_, which the walks
    // test separately.
    return c != nullptr && c->enabled_ && !c->destroying_ && c->gameObject_->activeInHierarchy_ &&
           !c->gameObject_->destroying_;
}

// The one order used by all lists: lower order_ first, then the earlier added. The maps use the
// same pair as their key, so both agree on who comes next.
bool World::Before(const Component* a, const Component* b) {
    if (a->order_ != b->order_) return a->order_ < b->order_;
    return a->sequence_ < b->sequence_;
}

// Moves pendingAdd into the ordered list and queues the Starts. It calls no component code, so the
// lists cannot change underneath it.
void World::JoinNewcomers() {
    const bool relist = orderedHasHoles || !pendingAdd.empty();
    if (orderedHasHoles) {
        ordered.erase(std::remove(ordered.begin(), ordered.end(), nullptr), ordered.end());
        orderedHasHoles = false;
    }
    std::vector<Component*> joined;
    if (!pendingAdd.empty()) {
        auto added = std::move(pendingAdd);
        pendingAdd.clear();
        added.erase(std::remove(added.begin(), added.end(), nullptr), added.end());
        std::sort(added.begin(), added.end(), Before);
        std::vector<Component*> merged;
        merged.reserve(ordered.size() + added.size());
        std::merge(ordered.begin(), ordered.end(), added.begin(), added.end(), std::back_inserter(merged), Before);
        ordered.swap(merged);
        for (Component* c : added) {
            // Must be cleared first, as QueueStart refuses pending components.
            c->listPending_ = false;
            QueueStart(c);
        }
        joined = std::move(added);
    }
    if (relist) {
        for (size_t i = 0; i < ordered.size(); ++i) {
            ordered[i]->listSlot_ = static_cast<uint32_t>(i);
            ordered[i]->listPending_ = false;
        }
    }
    // Newcomers that are live now join the step lists before their walks (the others when they
    // become live).
    for (Component* c : joined) Enlist(c);
}

// Empties the start queue in order. A component that is not live is dropped without its Start;
// Propagate queues it again when its object becomes active.
void World::RunStarts() {
    // A component queued during this walk still starts now when it comes later in the order.
    auto it = startQueue.begin();
    while (it != startQueue.end()) {
        const auto key = it->first;
        Component* c = it->second;
        startQueue.erase(it);
        c->startQueued_ = false;
        if (Eligible(c) && !c->started_) {
            // Set even when the type has no Start, because the step walks pass over components
            // that are not started.
            c->started_ = true;
            if ((c->steps_ & kStartStep) != 0) Call(c, "Start", [c] { c->Start(); });
        }
        // Looked up anew, since Start may have added or removed entries. After key 5, a newly
        // queued 7 starts now, while a 3 stays queued until the next frame.
        it = startQueue.upper_bound(key);
    }
}

// Runs the components that became live during the walk and sort before the given one; null means
// all that are left. The map is read afresh each time, because a step may add or remove entries.
template <class Step>
void World::StepAhead(Component* before, const char* name, Step& step) {
    WalkCursor& cursor = g_walkCursor;
    while (!walkAhead.empty() && (before == nullptr || Before(walkAhead.begin()->second, before))) {
        Component* c = walkAhead.begin()->second;
        walkAhead.erase(walkAhead.begin());
        cursor.order = c->order_;
        cursor.sequence = c->sequence_;
        if (c->started_ && Eligible(c)) Call(c, name, [c, &step] { step(c); });
    }
}

// Walks one step list in order. Components that stop being live leave the list here, and Enlist
// brings them back later.
template <class Step>
void World::RunStep(StepList list, const char* name, Step step) {
    PrepareStepList(list);
    auto& steps = stepLists[list];
    WalkCursor& cursor = g_walkCursor;
    // The lowest possible position, so anything that becomes live before the first step counts as
    // ahead of the walk.
    cursor = {std::numeric_limits<int>::min(), 0, false};
    walkingList = list;
    // The list does not move during the walk: newcomers wait for the next frame, removals leave
    // nulls, and components becoming live after the cursor are taken from walkAhead in their place.
    for (size_t i = 0, n = steps.size(); i < n;) {
        Component* c = steps[i];
        if (c == nullptr) {
            ++i;
            continue;
        }
        if (!walkAhead.empty() && Before(walkAhead.begin()->second, c)) [[unlikely]] {
            StepAhead(c, name, step);
            continue;  // the ones taken may have removed c
        }
        if (!Eligible(c)) [[unlikely]] {
            // No longer live: out of the list until it is live again.
            steps[i] = nullptr;
            c->stepSlots_[list] = Component::kNoSlot;
            stepHoles[list] = true;
            ++i;
            continue;
        }
        // A run cannot stop at a newcomer's place: while one waits ahead, steps go one by one.
        if (list == kUpdateList && c->type_->updateRun != nullptr && walkAhead.empty()) {
            cursor.joinedAhead = false;
            // Hands the rest of the list to the type's own loop, which reports how many entries it
            // covered: at i = 4, a result of 3 continues at 7. Zero means the component is stepped
            // singly below.
            if (const size_t covered = c->type_->updateRun(steps.data() + i, n - i); covered > 0) {
                i += covered;
                continue;
            }
        }
        // Set before the call, so that Enlist compares against the component now running.
        cursor.order = c->order_;
        cursor.sequence = c->sequence_;
        // A component without its Start yet keeps its place but gets no step.
        if (c->started_) Call(c, name, [c, &step] { step(c); });
        ++i;
    }
    // Takes the ones that sort after the last entry.
    StepAhead(nullptr, name, step);
    walkingList = -1;
    cursor.joinedAhead = false;
}

// Runs one frame: clocks, input hooks, starts, fixed steps, Update, routines, LateUpdate, tweens,
// end-of-frame routines, and then the deferred destroys. Negative and NaN times count as 0.
void World::Tick(double dt) {
    if (ticking) {
        LogError("engine: Tick called inside a frame; ignored");
        return;
    }
    if (shutDown) return;
    ticking = true;
    if (!(dt > 0.0)) dt = 0.0;  // also NaN
    g_frameCount = ++frame;
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    PublishDeltaTime();
    time += deltaTime;
    unscaledTime += dt;
    // Moves a fifth of the way to the new value: from 0.020, a frame of 0.030 gives 0.022. The
    // first frame has nothing to smooth from and is taken as it is.
    smoothDeltaTime = frame == 1 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2;
    if (frameClock != nullptr) frameClock->Advance(dt);

    RunHooks(FramePhase::Input);

    // New components join the order; Start runs for every one due.
    JoinNewcomers();
    if (!startQueue.empty()) RunStarts();

    // Fixed steps (capped so a long frame cannot spiral).
    fixedAccumulator += deltaTime;
    int steps = 0;
    // With a step of 0.02, an accumulated 0.05 runs two steps and carries 0.01 over. The small
    // tolerance keeps rounding from delaying a step that is due.
    while (fixedAccumulator + 1e-9 >= fixedDeltaTime && steps < 8) {
        fixedAccumulator -= fixedDeltaTime;
        ++steps;
        ++fixedSteps;
        inFixedStep = true;
        PublishDeltaTime();
        RunStep(kFixedList, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
        inFixedStep = false;
        // Published again before the routines resume, so they read the frame's delta and not the
        // fixed step.
        PublishDeltaTime();
        // The count is taken once, so entries added by a resumed routine are not visited in this
        // pass.
        for (size_t i = 0, n = routines.size(); i < n; ++i) {
            RoutineState* s = routines[i].get();
            if (!s->dead && !s->running && s->kind == WaitKind::FixedUpdate && s->waitPass < fixedSteps) Resume(s);
        }
    }
    // At the cap the backlog is dropped: a frame of 1 s with steps of 0.02 simulates 0.16 s and
    // forgets the rest.
    if (steps == 8) fixedAccumulator = 0.0;

    RunStep(kUpdateList, "Update", [](Component* c) { c->Update(); });
    RunHooks(FramePhase::Update);

    // Read once, so that all real-time waits in this pass are judged at the same moment.
    const double realNow = clock->Now() - clockStart;
    for (size_t i = 0, n = routines.size(); i < n; ++i) {
        RoutineState* s = routines[i].get();
        // A wait begun in this frame is not looked at until the next, which gives even a wait of
        // zero seconds one frame.
        if (s->dead || s->running || s->waitFrame >= frame) continue;
        bool due = false;
        switch (s->kind) {
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::ScaledSeconds: due = time + 1e-9 >= s->until; break;
            case WaitKind::RealSeconds: due = realNow + 1e-9 >= s->until; break;
            case WaitKind::Until:
            case WaitKind::While: {
                bool value = false;
                try {
                    value = s->predicate();
                } catch (...) {
                    LogError("routine predicate threw; routine stopped");
                    Finish(s);
                    continue;
                }
                // Until is due when the predicate is true, While when it is false.
                due = (s->kind == WaitKind::Until) == value;
                break;
            }
            // End-of-frame and fixed-update waits are resumed by their own passes.
            default: break;
        }
        if (due) Resume(s);
    }
    RunHooks(FramePhase::Routines);

    RunStep(kLateList, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    RunHooks(FramePhase::LateUpdate);
    RunHooks(FramePhase::Tweens);

    ++endOfFramePasses;
    for (size_t i = 0, n = routines.size(); i < n; ++i) {
        RoutineState* s = routines[i].get();
        if (!s->dead && !s->running && s->kind == WaitKind::EndOfFrame && s->waitPass < endOfFramePasses) Resume(s);
    }
    RunHooks(FramePhase::EndOfFrame);

    // Deferred destroys due by now; destroys requested by OnDestroy steps wait for the next frame.
    if (!destroyQueue.empty()) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroyQueue) (d.at <= time + 1e-9 ? due : later).push_back(std::move(d));
        // Stored before any callback runs, so that requests made by OnDestroy are added to it and
        // not lost.
        destroyQueue = std::move(later);
        for (auto& d : due) {
            // The target may have gone already, through a second request or together with its
            // parent.
            if (!d.life->alive) continue;
            if (d.isObject) DestroyObjectNow(static_cast<GameObject*>(d.life->object));
            else DestroyComponentNow(static_cast<Component*>(d.life->object));
        }
    }
    // A scene is freed only once its last root is gone, because objects keep a raw pointer to it.
    unloadedScenes.erase(std::remove_if(unloadedScenes.begin(), unloadedScenes.end(),
                                        [](const std::unique_ptr<Scene>& s) { return s->roots_.empty(); }),
                         unloadedScenes.end());
    // Done after the routine passes, which walk this list by index.
    CompactRoutines();
    if (prefsLoaded && prefs.Dirty()) prefs.SaveWhenDue(clock->Now() - clockStart);
    RunHooks(FramePhase::Destroy);
    RunHooks(FramePhase::Network);
    ticking = false;
}

// Names the object in the log, or the component itself when it has no object.
void StepThrew(const Component* c, const char* step, const char* what) {
    const std::string& who = c->GetGameObject() != nullptr ? c->GetGameObject()->Name() : c->Name();
    if (what != nullptr) LogError(fmt::format("{} of '{}' threw: {}", step, who, what));
    else LogError(fmt::format("{} of '{}' threw", step, who));
}

// Includes components still waiting in pendingAdd, and disabled ones too, as long as they had
// Awake and their object is active.
void World::ForEachAwakeActive(const std::function<void(Component*)>& step) {
    // Lives first: a step may destroy components (its own or others) while the walk goes on.
    std::vector<std::shared_ptr<Life>> lives;
    for (Component* c : ordered)
        if (c != nullptr) lives.push_back(c->life_);
    for (Component* c : pendingAdd)
        if (c != nullptr) lives.push_back(c->life_);
    for (auto& life : lives) {
        if (!life->alive) continue;
        auto* c = static_cast<Component*>(life->object);
        if (c->awoken_ && c->gameObject_->activeInHierarchy_) step(c);
    }
}

void World::SetPaused(bool p) {
    paused = p;
    ForEachAwakeActive([&](Component* c) { Call(c, "OnApplicationPause", [c, p] { c->OnApplicationPause(p); }); });
    // After the callbacks, so that values they store are saved as well.
    if (p && prefsLoaded) prefs.Save();
}

void World::SetFocused(bool f) {
    focused = f;
    ForEachAwakeActive([&](Component* c) { Call(c, "OnApplicationFocus", [c, f] { c->OnApplicationFocus(f); }); });
}

void World::Shutdown() {
    if (shutDown) return;
    ForEachAwakeActive([&](Component* c) { Call(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); }); });
    // Set only after the quit callbacks; from here on Tick does nothing and a second Shutdown
    // returns at once.
    shutDown = true;
    // Repeated because OnDestroy may create new roots. What remains after the last round is freed
    // by the destructor without callbacks.
    for (int round = 0; round < 8 && !objects.empty(); ++round) {
        std::vector<std::shared_ptr<Life>> roots;
        ForEachLoadedRoot([&](GameObject* r) {
            roots.push_back(r->life_);
            return true;
        });
        // These roots were waiting for their deferred destroy, and the loaded scenes no longer
        // list them.
        for (auto& s : unloadedScenes)
            for (GameObject* r : s->roots_) roots.push_back(r->life_);
        for (auto& life : roots)
            if (life->alive) DestroyObjectNow(static_cast<GameObject*>(life->object));
    }
    destroyQueue.clear();
    CompactRoutines();
    if (prefsLoaded) prefs.Save();
}

}  // namespace engine::detail

/*
 * Drives the engine frame by frame and checks the order in which components get their callbacks,
 * along with destruction, messages, guarded callbacks and transforms. Test components append lines
 * to a shared journal; a test acts, lets Frames tick, then compares the journal with the expected
 * sequence. The journal keeps growing until it is cleared, so tests empty it where earlier lines
 * would get in the way. The transform tests don't use the journal: they compare positions, turns
 * and scales with numbers worked out separately.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "EngineFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes one journal line per callback, read back as "who.event", so the order of the lines is the
// order in which the engine made the calls.
struct Recorder : Component {
    explicit Recorder(std::string who = "r") : who_(std::move(who)) {}
    void Awake() override { Journal::Add(who_, "Awake"); }
    void OnEnable() override { Journal::Add(who_, "OnEnable"); }
    void OnDisable() override { Journal::Add(who_, "OnDisable"); }
    void Start() override { Journal::Add(who_, "Start"); }
    void Update() override { Journal::Add(who_, "Update"); }
    void LateUpdate() override { Journal::Add(who_, "LateUpdate"); }
    void OnDestroy() override { Journal::Add(who_, "OnDestroy"); }
    void OnApplicationPause(bool p) override { Journal::Add(who_, p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Journal::Add(who_, f ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Journal::Add(who_, "Quit"); }
    std::string who_;
};

struct Early : Recorder {
    // Lower values run first: with -10 this type's Start, Update and LateUpdate come before those
    // of a plain Recorder that was created earlier.
    static constexpr int ExecutionOrder = -10;
    using Recorder::Recorder;
};

// Spawns a recorder during its first Update: the newcomer starts in the next frame.
struct Spawner : Component {
    void Update() override {
        if (!done) GetGameObject()->AddComponent<Recorder>("late");
        // Set on the first pass whether or not anything was spawned, so later frames add no
        // further recorder.
        done = true;
    }
    bool done = false;
};

struct Target : Component {
    int key = 0;
};

// Writes its key into the neighbour and removes itself.
struct KeyWriter : Component {
    // Needs a Target on the same object before this component is added, because the pointer is
    // used at once.
    void Awake() override {
        GetComponent<Target>()->key = 7;
        engine::Destroy(this);
    }
    // Must stay out of the journal: the component is marked for removal in Awake, before Start is
    // due.
    void Start() override { Journal::Add("key", "Start"); }
};

class Lifecycle : public EngineTest {
protected:
    void SetUp() override {
        // The journal is reached through static calls and can still hold lines of an earlier test,
        // so it is emptied before the engine is set up.
        Journal::Lines().clear();
        EngineTest::SetUp();
    }
};

TEST_F(Lifecycle, TwoComponentsOnTwoObjectsRunInOrder) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>("A");
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Recorder>("B");
    // Awake and OnEnable run inside AddComponent on an active object, so these lines exist before
    // any frame.
    EXPECT_THAT(Journal::Lines(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"));

    Journal::Lines().clear();
    Frames(2);
    // A phase runs over both objects before the next phase begins: both Starts, both Updates, both
    // LateUpdates. The second frame has no Start lines, since Start runs once per component.
    EXPECT_THAT(Journal::Lines(), ElementsAre("A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                                              "B.LateUpdate", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"));

    Journal::Lines().clear();
    engine_->SetPaused(true);
    engine_->SetPaused(false);
    engine_->SetFocused(false);
    // SetActive calls OnDisable at once, while Destroy waits for the frame to end. That is why
    // B.OnDisable precedes A.OnDisable below, and why A, still active, is expected to leave the
    // journal last.
    b->SetActive(false);
    engine::Destroy(a);
    EXPECT_TRUE(Ref<GameObject>(a));  // deferred
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("A.Pause", "B.Pause", "A.Resume", "B.Resume", "A.Blur", "B.Blur",
                                              "B.OnDisable", "A.OnDisable", "A.OnDestroy"));

    Journal::Lines().clear();
    b->SetActive(true);  // awoken already: only OnEnable
    // Shutdown sends Quit first, while the component is still enabled, and then disables and
    // destroys it.
    engine_->Shutdown();
    EXPECT_THAT(Journal::Lines(), ElementsAre("B.OnEnable", "B.Quit", "B.OnDisable", "B.OnDestroy"));
}

TEST_F(Lifecycle, ExecutionOrderBeatsCreationOrderAndLateComersStartNextFrame) {
    GameObject::Create("a")->AddComponent<Recorder>("A");
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Early>("E");
    b->AddComponent<Spawner>();
    Journal::Lines().clear();
    Frames(1);
    // The spawner comes after E and A, so the new recorder's Awake and OnEnable land right behind
    // A.Update. It gets neither Update nor LateUpdate in this frame, because it hasn't started
    // yet.
    EXPECT_THAT(Journal::Lines(), ElementsAre("E.Start", "A.Start", "E.Update", "A.Update", "late.Awake",
                                              "late.OnEnable", "E.LateUpdate", "A.LateUpdate"));
    Journal::Lines().clear();
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("late.Start", "E.Update", "A.Update", "late.Update", "E.LateUpdate",
                                              "A.LateUpdate", "late.LateUpdate"));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivation) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child", parent);
    child->AddComponent<Recorder>("C");
    Frames(1);
    // The child's own flag is on, but its parent is inactive, so even Awake is held back along
    // with the frame callbacks.
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    Frames(1);
    // Activating the parent makes up for the missed Awake and OnEnable; the frame then adds Start
    // and the updates.
    EXPECT_THAT(Journal::Lines(), ElementsAre("C.Awake", "C.OnEnable", "C.Start", "C.Update", "C.LateUpdate"));
}

TEST_F(Lifecycle, DestroyIsDeferredToFrameEndAndDelayedDestroyWaits) {
    GameObject* o = GameObject::Create("o");
    GameObject* child = GameObject::Create("child", o);
    Ref<Recorder> rec = child->AddComponent<Recorder>("R");
    Ref<GameObject> ref = o;
    Ref<GameObject> childRef = child;

    // Destroying the parent takes its child and the child's component along, which the three
    // references below show from outside.
    engine::Destroy(o);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(o->IsDestroying());
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(rec);
    EXPECT_TRUE(ref == nullptr);
    // Destroyed before its first frame: Start never ran.
    EXPECT_THAT(Journal::Lines(), ElementsAre("R.Awake", "R.OnEnable", "R.OnDisable", "R.OnDestroy"));

    Ref<GameObject> later = GameObject::Create("later");
    engine::Destroy(later.Get(), 0.5);
    // Both 0.125 and 0.5 are exact in binary, so four steps add up to exactly 0.5 and the deadline
    // counts as reached without rounding trouble.
    Frames(4, 0.125);  // 0.5 s reached in the 4th frame
    EXPECT_FALSE(later);

    Ref<GameObject> delayed = GameObject::Create("delayed");
    engine::Destroy(delayed.Get(), 0.5);
    // Three steps reach 0.375, short of the 0.5 delay, so the object must still be there.
    Frames(3, 0.125);
    EXPECT_TRUE(delayed);

    Ref<GameObject> now = GameObject::Create("now");
    // Takes effect within the call: the reference is empty and the name can't be found, with no
    // frame in between.
    engine::DestroyImmediate(now.Get());
    EXPECT_FALSE(now);
    EXPECT_EQ(GameObject::Find("now"), nullptr);
}

TEST_F(Lifecycle, ComponentRemovingItselfLeavesItsWrite) {
    GameObject* o = GameObject::Create("o");
    auto* target = o->AddComponent<Target>();
    o->AddComponent<KeyWriter>();
    // Awake ran inside AddComponent, so the key is there before any frame.
    EXPECT_EQ(target->key, 7);
    EXPECT_EQ(o->GetComponent<KeyWriter>(), nullptr);  // marked for removal
    Frames(2);
    EXPECT_EQ(o->Components().size(), 1u);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    engine::LogCapture log;
    // Created ahead of the recorder, so the exception comes before R.Update; that line can appear
    // only if the loop carries on after the throw.
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject::Create("r")->AddComponent<Recorder>("R");
    Frames(1);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_THAT(Journal::Lines(), ::testing::Contains("R.Update"));
}

TEST_F(Lifecycle, TagsMessagesAndGuards) {
    struct Loot : Component {
        // The handler is registered by name in the constructor, so it is in place before any
        // message can be sent to the component.
        Loot() { RegisterMessage("PickUp", &Loot::PickUp); }
        void PickUp() { ++picked; }
        int picked = 0;
    };
    GameObject* gem = GameObject::Create("gem");
    gem->SetTag("Gem");
    auto* loot = gem->AddComponent<Loot>();
    GameObject* hidden = GameObject::Create("hidden");
    hidden->SetTag("Gem");
    hidden->SetActive(false);

    EXPECT_EQ(GameObject::FindWithTag("Gem"), gem);
    // Two objects carry the tag, but the inactive one is left out of the search, hence 1.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Gem").size(), 1u);
    EXPECT_TRUE(gem->SendMessage("PickUp"));
    // The return value tells whether a handler was found; an unknown name is not an error.
    EXPECT_FALSE(gem->SendMessage("Unknown"));
    EXPECT_EQ(loot->picked, 1);
    // A copy carries the handler and calls its own component.
    GameObject* copy = engine::Instantiate(gem);
    copy->SendMessage("PickUp");
    // The copy took over picked = 1 and its own handler raised it to 2; the original stays at 1.
    EXPECT_EQ(copy->GetComponent<Loot>()->picked, 2);
    EXPECT_EQ(loot->picked, 1);

    int calls = 0;
    // The guard ties the callback to the component's life. The first call adds 2; after the
    // destruction the call with 5 does nothing, so calls stays at 2 even through the std::function
    // copy.
    auto cb = engine::Guarded(Ref<Loot>(loot), [&calls](int n) { calls += n; });
    std::function<void(int)> stored = cb;
    stored(2);
    engine::DestroyImmediate(gem);
    stored(5);
    EXPECT_EQ(calls, 2);

    // The same guard for an owner that isn't a component: once the Lifetime is gone, the stored
    // callback does nothing, so calls isn't raised to 3.
    auto life = std::make_unique<engine::Lifetime>();
    std::function<void()> viewCallback = engine::Guarded(*life, [&calls] { ++calls; });
    life.reset();
    viewCallback();
    EXPECT_EQ(calls, 2);
}

// World values of a deep chain of turned and scaled objects, against the same model worked out
// level by level here: each level's place is its parent's, plus its local position scaled by the
// parent's world scale and turned by the parent's world turn.
TEST_F(Lifecycle, DeepChainsOfTurnsAndScalesGiveWorldValuesAndTheirInverse) {
    GameObject* top = nullptr;
    GameObject* leaf = nullptr;
    engine::Vector3 place, scale{1, 1, 1};
    float turn = 0;
    for (int i = 0; i < 12; ++i) {
        leaf = GameObject::Create("level", leaf);
        if (top == nullptr) top = leaf;
        const engine::Vector3 local{3.0f + i, -2.0f * i, 0.5f};
        // Over the 12 levels x doubles at i = 0, 3, 6 and 9, giving 16, and y halves at 1, 5 and
        // 9, giving 0.125. The even levels add 30 degrees six times, so the leaf's world turn ends
        // at 180.
        const engine::Vector3 ownScale{i % 3 == 0 ? 2.0f : 1.0f, i % 4 == 1 ? 0.5f : 1.0f, 1.0f};
        const float ownTurn = i % 2 == 0 ? 30.0f : 0.0f;
        leaf->SetLocalPosition(local);
        leaf->SetLocalScale(ownScale);
        leaf->SetLocalRotationZ(ownTurn);
        const float r = turn * engine::Mathf::Deg2Rad;
        const float x = local.x * scale.x, y = local.y * scale.y;
        // Uses the parent's turn and scale, so both are updated only afterwards. At i = 1 the
        // parent is at (3, 0, 0.5), turned by 30 with scale (2, 1, 1); local (4, -2, 0.5) is
        // scaled to (8, -2, 0.5), turned, and ends near (10.93, 2.27, 1). The right side is built
        // in full from the old place before it is assigned.
        place = {place.x + x * std::cos(r) - y * std::sin(r), place.y + x * std::sin(r) + y * std::cos(r),
                 place.z + local.z * scale.z};
        turn += ownTurn;
        scale = engine::Vector3::Scale(scale, ownScale);
        SCOPED_TRACE(i);
        EXPECT_LT(engine::Vector3::Distance(leaf->Position(), place), 1e-2f);
    }
    EXPECT_NEAR(leaf->RotationZ(), turn, 1e-3f);
    EXPECT_LT(engine::Vector3::Distance(leaf->LossyScale(), scale), 1e-5f);
    // A point sent to world space and back must return to itself, which covers the inverse of the
    // uneven scales as well as of the turns.
    for (engine::Vector3 p : {engine::Vector3{0, 0, 0}, engine::Vector3{7, -3, 2}, engine::Vector3{-100, 40, 0}})
        EXPECT_LT(engine::Vector3::Distance(leaf->InverseTransformPoint(leaf->TransformPoint(p)), p), 1e-2f);
    // A world position set on the leaf lands there.
    leaf->SetPosition({50, 60, 70});
    EXPECT_LT(engine::Vector3::Distance(leaf->Position(), {50, 60, 70}), 1e-2f);
    engine::DestroyImmediate(top);
}

// An object notes the frame of each change of its transform or parent; asked about a frame, it
// answers for itself and its ancestors.
TEST_F(Lifecycle, TransformChangesAreNotedByFrameForTheObjectAndItsAncestors) {
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle", root);
    GameObject* leaf = GameObject::Create("leaf", middle);
    GameObject* other = GameObject::Create("other");
    // The cases run in order on the same four objects and each leaves its change behind. Once the
    // leaf sits under other, moving middle no longer concerns it, while moving other does.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool leafChanged;
    } cases[] = {
        {"nothing", [] {}, false},
        {"another object", [&] { other->SetLocalPosition({1, 0, 0}); }, false},
        {"a child of the leaf", [&] { GameObject::Create("below", leaf)->SetLocalPosition({1, 1, 0}); }, false},
        {"the leaf's local position", [&] { leaf->SetLocalPosition({1, 0, 0}); }, true},
        {"the leaf's world position", [&] { leaf->SetPosition({1, 2, 0}); }, true},
        {"the leaf's scale", [&] { leaf->SetLocalScale({2, 2, 1}); }, true},
        {"the leaf's turn", [&] { leaf->SetLocalRotationZ(10); }, true},
        {"the leaf's world turn", [&] { leaf->SetRotationZ(20); }, true},
        {"a move of the leaf", [&] { leaf->Translate({1, 0, 0}); }, true},
        {"the root's position", [&] { root->SetLocalPosition({0, 5, 0}); }, true},
        {"the middle's turn", [&] { middle->SetLocalRotationZ(45); }, true},
        {"the leaf moved to another parent", [&] { leaf->SetParent(other); }, true},
        {"the leaf's new parent moved", [&] { other->SetLocalScale({3, 3, 1}); }, true},
        {"the old parent moved", [&] { middle->SetLocalPosition({9, 9, 0}); }, false},
        {"the leaf's parent moved to the root", [&] { other->SetParent(root, false); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Ticks a frame first, so that the previous case's change belongs to an older frame and
        // can't be mistaken for this one's.
        Frames(1);
        const int64_t frame = engine::Time::FrameCount();
        EXPECT_TRUE(leaf->TransformUnchangedSince(frame));
        c.change();
        EXPECT_EQ(leaf->TransformUnchangedSince(frame), !c.leafChanged);
        // A change between frames counts for the frame just ticked; the next one starts clean.
        EXPECT_TRUE(leaf->TransformUnchangedSince(frame + 1));
    }
}

TEST_F(Lifecycle, TransformsFollowParentsAndSiblingOrder) {
    GameObject* parent = GameObject::Create("p");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalRotationZ(90);
    parent->SetLocalScale({2, 2, 1});
    GameObject* child = GameObject::Create("c", parent);
    child->SetLocalPosition({1, 0, 0});
    auto near = [](engine::Vector3 a, engine::Vector3 b) { return engine::Vector3::Distance(a, b) < 1e-4f; };
    // Local (1, 0) is scaled by 2 to (2, 0), turned by 90 degrees to (0, 2), and shifted by the
    // parent's (10, 0) to (10, 2).
    EXPECT_TRUE(near(child->Position(), {10, 2, 0}));
    EXPECT_FLOAT_EQ(child->RotationZ(), 90);
    EXPECT_TRUE(near(child->LossyScale(), {2, 2, 1}));

    child->SetParent(nullptr);  // world values kept
    EXPECT_TRUE(near(child->LocalPosition(), {10, 2, 0}));
    EXPECT_FLOAT_EQ(child->LocalRotationZ(), 90);
    // Passing false keeps the local numbers and lets the world place jump, here from (10, 2) to
    // (6, 20).
    child->SetParent(parent, false);  // local values kept
    EXPECT_TRUE(near(child->LocalPosition(), {10, 2, 0}));

    GameObject* second = GameObject::Create("second", parent);
    GameObject* third = GameObject::Create("third", parent);
    third->SetAsFirstSibling();
    EXPECT_EQ(parent->GetChild(0), third);
    // The children are now third, c, second: c had joined before them, and third moved to the
    // front.
    EXPECT_EQ(second->SiblingIndex(), 2u);
    EXPECT_EQ(parent->FindChild("second"), second);
    // A slash in the name walks from parent to child.
    EXPECT_EQ(GameObject::Find("p/third"), third);

    engine::LogCapture log;
    // The child already sits below the parent, so the call is refused with a log line and the
    // parent stays without one.
    parent->SetParent(child);  // would make a cycle
    EXPECT_EQ(parent->Parent(), nullptr);
    EXPECT_TRUE(log.Contains("cannot be parented"));
}

}  // namespace

namespace {

// Destroys the next object at once and spawns a new one, in the middle of the update loop.
struct Churner : Component {
    Ref<GameObject> victim;
    void Update() override {
        // The victim is due later in the same update pass, so the loop has to cope with an entry
        // that vanishes ahead of it.
        if (victim) engine::DestroyImmediate(victim.Get());
        GameObject::Create("spawned")->AddComponent<Recorder>("S");
    }
};

TEST_F(Lifecycle, ObjectsDestroyedOrMadeDuringTheUpdateLoopAreSafe) {
    auto* churner = GameObject::Create("churner")->AddComponent<Churner>();
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>("V");
    churner->victim = victim;
    Journal::Lines().clear();
    Frames(1);
    // V.Start is there because Start calls precede the updates, but V.Update never comes. The
    // spawned recorder wakes at once and waits for the next frame to start.
    EXPECT_THAT(Journal::Lines(), ElementsAre("V.Start", "V.OnDisable", "V.OnDestroy", "S.Awake", "S.OnEnable"));
    Journal::Lines().clear();
    Frames(1);
    // Start, Update and LateUpdate belong to the first spawned recorder; the Awake and OnEnable in
    // between belong to the second, made during this frame's update.
    EXPECT_THAT(Journal::Lines(), ElementsAre("S.Start", "S.Awake", "S.OnEnable", "S.Update", "S.LateUpdate"));
    // The churner and the two spawned objects: objects without a tag of their own are found as
    // "Untagged", and the destroyed victim is not.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Untagged").size(), 3u);
}

TEST_F(Lifecycle, ComponentsRemovedBeforeOrAfterJoiningTheUpdateListNeverRunAgain) {
    GameObject* o = GameObject::Create("o");
    o->AddComponent<Recorder>("A");
    auto* doomed = o->AddComponent<Recorder>("D");
    o->AddComponent<Recorder>("B");
    engine::DestroyImmediate(doomed);  // before its first frame
    o->AddComponent<Recorder>("C");    // may take the freed memory
    Frames(1);
    GameObject* p = GameObject::Create("p");
    p->AddComponent<Recorder>("E");
    // With D gone the recorders are A, B, C, so index 1 is B.
    engine::DestroyImmediate(o->GetComponents<Recorder>()[1]);  // B, already in the list
    Journal::Lines().clear();
    Frames(1);
    EXPECT_THAT(Journal::Lines(), ElementsAre("E.Start", "A.Update", "C.Update", "E.Update", "A.LateUpdate",
                                              "C.LateUpdate", "E.LateUpdate"));
}

}  // namespace

// The frame's step lists hold only live components (enabled, on active objects); these cases pin
// the order and the semantics of the walk while components leave and come back.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "EngineFixture.h"
#include "platform/engine/internal/World.h"

using engine::Component;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Journals its steps; `act` runs once inside its next Update (or LateUpdate), so it can change
// the walk it is part of.
struct Actor : Component {
    explicit Actor(std::string who = "a") : who(std::move(who)) {}
    void Start() override { Journal::Add(who, "Start"); }
    void Update() override { Step(); }
    void LateUpdate() override {
        Journal::Add(who, "Late");
        if (auto once = std::move(lateAct)) once();
    }
    void Step() {
        Journal::Add(who, "Update");
        if (auto once = std::move(act)) once();
    }
    std::string who;
    std::function<void()> act, lateAct;
};

// The same, stepped by runs of neighbours.
struct RunActor : Actor {
    using Actor::Actor;
    void Update() override { RunStep(); }
    void RunStep() { Step(); }
    static size_t UpdateRun(Component* const* run, size_t count) {
        return engine::detail::UpdateEach<RunActor, &RunActor::RunStep>(run, count);
    }
};

struct EarlyActor : Actor {
    static constexpr int ExecutionOrder = -3;
    using Actor::Actor;
};

struct FixedActor : Component {
    explicit FixedActor(std::string who) : who(std::move(who)) {}
    void FixedUpdate() override { Journal::Add(who, "Fixed"); }
    std::string who;
};

class StepList : public EngineTest {
protected:
    void SetUp() override {
        Journal::Lines().clear();
        EngineTest::SetUp();
    }
    template <class T = Actor>
    T* Make(const std::string& who, GameObject* parent = nullptr) {
        return GameObject::Create(who, parent)->AddComponent<T>(who);
    }
    // One frame's journal.
    std::vector<std::string> Frame(double dt = 0.1) {
        Journal::Lines().clear();
        Frames(1, dt);
        return Journal::Lines();
    }
    static size_t Listed(engine::detail::World::StepList list) {
        const auto& steps = engine::detail::W().stepLists[list];
        return static_cast<size_t>(std::count_if(steps.begin(), steps.end(), [](Component* c) { return c != nullptr; }));
    }
};

TEST_F(StepList, OnlyLiveComponentsStayInTheListsAfterAWalk) {
    std::vector<Actor*> all;
    for (int i = 0; i < 12; ++i) all.push_back(Make("c" + std::to_string(i)));
    auto* off = GameObject::Create("off");
    for (int i = 0; i < 5; ++i) all.push_back(Make("under" + std::to_string(i), off));
    Frames(1);
    EXPECT_EQ(Listed(engine::detail::World::kUpdateList), 17u);
    for (int i = 0; i < 12; i += 2) all[static_cast<size_t>(i)]->SetEnabled(false);
    off->SetActive(false);
    Frames(1);
    EXPECT_EQ(Listed(engine::detail::World::kUpdateList), 6u);
    EXPECT_EQ(Listed(engine::detail::World::kLateList), 6u);
    off->SetActive(true);
    all[0]->SetEnabled(true);
    std::vector<std::string> expected{"c0.Update"};
    for (int i = 1; i < 12; i += 2) expected.push_back("c" + std::to_string(i) + ".Update");
    for (int i = 0; i < 5; ++i) expected.push_back("under" + std::to_string(i) + ".Update");
    auto frame = Frame();
    frame.erase(std::remove_if(frame.begin(), frame.end(), [](const std::string& l) { return l.ends_with(".Late"); }),
                frame.end());
    EXPECT_THAT(frame, ElementsAreArray(expected)) << "back in their places, once each";
}

// A component made live during the walk gets its step this frame when it comes after the one being
// stepped, as it did in its place in the list, and not when the walk has passed it.
TEST_F(StepList, ComponentsMadeLiveDuringTheWalkKeepTheirPlace) {
    struct Case {
        const char* name;
        bool runs;       // the neighbours are stepped by a run
        bool byObject;   // made live by activating the object (else by enabling the component)
        bool fromLater;  // the one making it live comes after it
        std::vector<std::string> frame;
    };
    const std::vector<std::string> all{"first.Update", "mid.Update", "target.Update", "last.Update"};
    const std::vector<Case> cases{
        {"enabled ahead", false, false, false, all},
        {"enabled ahead within a run", true, false, false, all},
        {"activated ahead", false, true, false, all},
        {"activated ahead within a run", true, true, false, all},
        {"enabled behind", false, false, true, {"first.Update", "mid.Update", "last.Update"}},
        {"activated behind within a run", true, true, true, {"first.Update", "mid.Update", "last.Update"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // With runs on, all are RunActors: one run that must hand back for the target.
        Actor* first = c.runs ? Make<RunActor>("first") : Make("first");
        if (c.runs) Make<RunActor>("mid");
        else Make("mid");
        Actor* target = c.runs ? Make<RunActor>("target") : Make("target");
        Actor* last = c.runs ? Make<RunActor>("last") : Make("last");
        if (c.runs) last->GetGameObject()->AddComponent<RunActor>("tail");
        Frames(2);
        if (c.byObject) target->GetGameObject()->SetActive(false);
        else target->SetEnabled(false);
        Frames(1);  // the walk drops it
        Actor* waker = c.fromLater ? last : first;
        waker->act = [&] {
            if (c.byObject) target->GetGameObject()->SetActive(true);
            else target->SetEnabled(true);
        };
        auto frame = Frame();
        std::vector<std::string> updates;
        for (auto& line : frame)
            if (line.ends_with(".Update") && line != "tail.Update") updates.push_back(line);
        EXPECT_THAT(updates, ElementsAreArray(c.frame));
        updates.clear();
        for (auto& line : Frame())
            if (line.ends_with(".Update") && line != "tail.Update") updates.push_back(line);
        EXPECT_THAT(updates, ElementsAreArray(all)) << "the next frame";
    }
}

TEST_F(StepList, TurnedOffAndOnWithinAFrameStepsOnceInItsPlace) {
    auto* first = Make("first");
    auto* target = Make("target");
    auto* last = Make("last");
    Frames(1);
    // Off and on again before the walk reaches it.
    first->act = [&] {
        target->SetEnabled(false);
        target->GetGameObject()->SetActive(false);
        target->GetGameObject()->SetActive(true);
        target->SetEnabled(true);
    };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "target.Update", "last.Update", "first.Late", "target.Late",
                                     "last.Late"));
    // Off after its step and on again within the same walk: not a second step.
    last->act = [&] {
        target->SetEnabled(false);
        target->SetEnabled(true);
    };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "target.Update", "last.Update", "first.Late", "target.Late",
                                     "last.Late"));
    // Between frames: off, then on before the next walk.
    target->SetEnabled(false);
    Frames(1);
    target->SetEnabled(true);
    target->SetEnabled(false);
    target->SetEnabled(true);
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "target.Update", "last.Update", "first.Late", "target.Late",
                                     "last.Late"));
}

TEST_F(StepList, StartStillComesBeforeTheFirstUpdateOfALateEnabledComponent) {
    auto* first = Make("first");
    auto* sleeper = GameObject::Create("sleeper")->AddComponent<Actor>("sleeper");
    sleeper->SetEnabled(false);
    Make("last");
    Frames(1);
    // Enabled for the first time during the walk, ahead of it: not started, so no step yet.
    first->act = [&] { sleeper->SetEnabled(true); };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "last.Update", "first.Late", "last.Late"));
    EXPECT_THAT(Frame(), ElementsAre("sleeper.Start", "first.Update", "sleeper.Update", "last.Update", "first.Late",
                                     "sleeper.Late", "last.Late"));
}

TEST_F(StepList, EnabledDuringUpdateGetsItsLateUpdateTheSameFrameAndFixedStepsTheNext) {
    auto* first = Make("first");
    auto* target = Make("target");
    auto* fixed = GameObject::Create("fixed")->AddComponent<FixedActor>("fixed");
    Frames(1);
    target->SetEnabled(false);
    fixed->SetEnabled(false);
    Frames(1);
    first->act = [&] { target->SetEnabled(true); };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "target.Update", "first.Late", "target.Late"));
    first->lateAct = [&] { fixed->SetEnabled(true); };
    auto frame = Frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "fixed.Fixed"), 0);
    // 0.1 s: five fixed steps of 0.02 s, before the frame's Update.
    frame = Frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "fixed.Fixed"), 5);
    EXPECT_EQ(frame.front(), "fixed.Fixed");
}

TEST_F(StepList, DestroyedWhileWaitingToJoinTheWalkNeverSteps) {
    auto* first = Make("first");
    auto* target = Make("target");
    auto* victim = Make("victim");
    Make("last");
    Frames(1);
    target->SetEnabled(false);
    victim->GetGameObject()->SetActive(false);
    Frames(1);
    first->act = [&] {
        target->SetEnabled(true);
        victim->GetGameObject()->SetActive(true);
        engine::DestroyImmediate(target);
        engine::DestroyImmediate(victim->GetGameObject());
    };
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "last.Update", "first.Late", "last.Late"));
    // And out of the lists: waiting between frames, then destroyed.
    auto* again = Make("again");
    Frames(1);
    again->SetEnabled(false);
    Frames(1);
    again->SetEnabled(true);
    engine::DestroyImmediate(again);
    EXPECT_THAT(Frame(), ElementsAre("first.Update", "last.Update", "first.Late", "last.Late"));
}

// Many components leaving and coming back, made and destroyed, over many frames: every frame steps
// exactly the live ones in (execution order, creation) order, once each.
TEST_F(StepList, RandomChurnStepsExactlyTheLiveOnesInOrder) {
    struct Entry {
        Actor* actor;
        int order;
        int made;
        bool alive = true;
    };
    std::mt19937 rng(57);
    std::vector<Entry> entries;
    std::vector<GameObject*> holders;
    int made = 0;
    const auto add = [&] {
        const int kind = static_cast<int>(rng() % 3);
        GameObject* parent = holders.empty() || rng() % 2 == 0 ? nullptr : holders[rng() % holders.size()];
        auto* o = GameObject::Create("o", parent);
        if (parent == nullptr) holders.push_back(o);
        const std::string who = "n" + std::to_string(made);
        Actor* a = kind == 0 ? o->AddComponent<Actor>(who)
                             : kind == 1 ? static_cast<Actor*>(o->AddComponent<RunActor>(who))
                                         : static_cast<Actor*>(o->AddComponent<EarlyActor>(who));
        entries.push_back({a, kind == 2 ? -3 : 0, made++});
    };
    for (int i = 0; i < 40; ++i) add();
    Frames(1);
    for (int frame = 0; frame < 150; ++frame) {
        for (int change = 0; change < 6; ++change) {
            const auto pick = rng() % 10;
            std::vector<Entry*> alive;
            for (auto& e : entries)
                if (e.alive) alive.push_back(&e);
            if (alive.empty()) break;
            Entry* e = alive[rng() % alive.size()];
            if (pick < 4) e->actor->SetEnabled(!e->actor->Enabled());
            else if (pick < 7) {
                GameObject* h = holders[rng() % holders.size()];
                if (h->IsAlive()) h->SetActive(!h->ActiveSelf());
            } else if (pick < 8) {
                e->alive = false;
                engine::DestroyImmediate(e->actor);
            } else add();
        }
        // Expected: live ones that had a frame to start, in (order, creation) order.
        std::vector<std::tuple<int, int, std::string>> live;
        for (auto& e : entries)
            if (e.alive && e.actor->IsActiveAndEnabled()) live.emplace_back(e.order, e.made, e.actor->who);
        std::sort(live.begin(), live.end());
        std::vector<std::string> expected;
        for (auto& [order, when, who] : live) expected.push_back(who + ".Update");
        std::vector<std::string> updates;
        for (auto& line : Frame())
            if (line.ends_with(".Update")) updates.push_back(line);
        ASSERT_THAT(updates, ElementsAreArray(expected)) << "frame " << frame;
    }
}

// The same churn made by the steps themselves, during the walks: every frame ends, steps each
// component at most once and in order, and steps every live one nobody touched.
TEST_F(StepList, ChurnDuringTheWalkKeepsTheOrderAndStepsTheUntouched) {
    struct Entry {
        Actor* actor;
        int order;
        int made;
    };
    std::mt19937 rng(7);
    std::vector<Entry> entries;
    std::vector<GameObject*> holders;
    for (int i = 0; i < 60; ++i) {
        GameObject* parent = i % 3 == 0 || holders.empty() ? nullptr : holders[rng() % holders.size()];
        auto* o = GameObject::Create("o", parent);
        if (parent == nullptr) holders.push_back(o);
        const std::string who = "n" + std::to_string(i);
        const int kind = static_cast<int>(rng() % 3);
        Actor* a = kind == 0 ? o->AddComponent<Actor>(who)
                             : kind == 1 ? static_cast<Actor*>(o->AddComponent<RunActor>(who))
                                         : static_cast<Actor*>(o->AddComponent<EarlyActor>(who));
        entries.push_back({a, kind == 2 ? -3 : 0, i});
    }
    Frames(1);
    std::map<std::string, const Entry*> byName;
    for (auto& e : entries) byName[e.actor->who] = &e;
    for (int frame = 0; frame < 200; ++frame) {
        std::set<const Entry*> touched;
        const auto touch = [&](const Entry& e) {
            touched.insert(&e);
            e.actor->SetEnabled(!e.actor->Enabled());
        };
        for (int k = 0; k < 8; ++k) {
            Entry& doer = entries[rng() % entries.size()];
            Entry& victim = entries[rng() % entries.size()];
            GameObject* holder = holders[rng() % holders.size()];
            if (rng() % 3 == 0) {
                doer.actor->act = [&, holder] {
                    for (auto& e : entries)
                        if (e.actor->GetGameObject()->IsChildOf(holder)) touched.insert(&e);
                    holder->SetActive(!holder->ActiveSelf());
                };
            } else {
                doer.actor->act = [&touch, &victim] { touch(victim); };
            }
        }
        std::vector<const Entry*> liveAtStart;
        for (auto& e : entries)
            if (e.actor->IsActiveAndEnabled()) liveAtStart.push_back(&e);
        std::vector<const Entry*> stepped;
        for (auto& line : Frame())
            if (line.ends_with(".Update")) stepped.push_back(byName.at(line.substr(0, line.size() - 7)));
        for (size_t i = 1; i < stepped.size(); ++i)
            ASSERT_LT(std::pair(stepped[i - 1]->order, stepped[i - 1]->made), std::pair(stepped[i]->order, stepped[i]->made))
                << "frame " << frame << ": " << stepped[i - 1]->actor->who << " then " << stepped[i]->actor->who;
        for (const Entry* e : liveAtStart) {
            if (touched.contains(e)) continue;
            ASSERT_NE(std::find(stepped.begin(), stepped.end(), e), stepped.end()) << "frame " << frame << ": " << e->actor->who;
        }
        for (auto& e : entries) e.actor->act = nullptr;
    }
}

}  // namespace

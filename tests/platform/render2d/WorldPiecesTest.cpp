/*
 * Checks the pieces a 2D world is built from: box queries, smoothed movement, skeleton animation
 * tracks, animator states and particle playback. Each test but the one for SmoothDamp builds its
 * own Engine, makes objects in it and moves time on with Tick. Callbacks write into lists and
 * counters local to the test, so both the order and the number of events can be compared. Several
 * tests also instantiate an object to see which settings a copy takes along and which it does not.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/render2d/ParticleSystem.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SmoothDamp.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using render2d::BoxCollider2D;
using render2d::Physics2D;

// The position is the box's centre and the size is in the object's own units, so the object's
// scale still multiplies it.
BoxCollider2D* Box(const char* name, Vector3 at, Vector2 size, const char* tag = "Untagged") {
    auto* obj = engine::GameObject::Create(name);
    obj->SetPosition(at);
    obj->SetTag(tag);
    auto* box = obj->AddComponent<BoxCollider2D>();
    box->size = size;
    return box;
}

std::vector<std::string> Names(const std::vector<BoxCollider2D*>& hits) {
    std::vector<std::string> out;
    for (auto* h : hits) out.push_back(h->GetGameObject()->Name());
    return out;
}

TEST(Physics2D, PointQueriesFindEveryBoxInEnablingOrderAndSkipDisabledOnes) {
    engine::Engine engine;
    auto* a = Box("a", {0, 0}, {100, 100}, "Resource");
    // Spans -20 to 80 in x, and a spans -50 to 50, so both hold x = 15.
    Box("b", {30, 0}, {100, 100}, "Resource");
    auto* c = Box("c", {0, 0}, {10, 10});
    c->GetGameObject()->SetLocalScale({4, 4, 1});  // 40 wide: holds (15, 0)
    Box("far", {500, 0}, {10, 10});
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({15, 0})), (std::vector<std::string>{"a", "b", "c"}));
    // A ray with no direction and no length acts as a point query and reports the same boxes in
    // the same order.
    const auto ray = Physics2D::RaycastAll({15, 0}, {0, 0}, 0.0f);
    ASSERT_EQ(ray.size(), 3u);
    EXPECT_EQ(ray[0].GameObject()->Tag(), "Resource");
    EXPECT_EQ(ray[2].collider, c);

    a->SetEnabled(false);
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({15, 0})), (std::vector<std::string>{"b", "c"}));
    a->SetEnabled(true);  // enabled again: now the last
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({15, 0})), (std::vector<std::string>{"b", "c", "a"}));
    engine::DestroyImmediate(c->GetGameObject());
    EXPECT_EQ(Names(Physics2D::OverlapPointAll({15, 0})), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(Physics2D::OverlapPointAll({15, 1000}).empty());
}

TEST(Physics2D, BoxCastsSweepNearestFirstAndStopAtTheResultsRoom) {
    engine::Engine engine;
    Box("up", {0, 300}, {20, 20});
    Box("near", {0, 100}, {20, 20});
    Box("side", {200, 0}, {20, 20});
    std::array<render2d::RaycastHit2D, 4> hits{};
    // A still box finds what it overlaps where it is.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({0, 0}, {100, 100}, 0, {0, 0}, hits), 0);
    // The cast box now spans 0 to 100 in y and overlaps near, which starts at 90; from the origin
    // it reached only to 50.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({0, 50}, {100, 100}, 0, {0, 0}, hits), 1);
    EXPECT_EQ(hits[0].GameObject()->Name(), "near");
    // Swept upward: nearest first, the distance to first contact.
    ASSERT_EQ(Physics2D::BoxCastNonAlloc({0, 0}, {100, 100}, 0, {0, 1}, hits), 2);
    EXPECT_EQ(hits[0].GameObject()->Name(), "near");
    // The distance is the gap between facing edges, not between centres: near's lower edge at 90
    // less the cast box's upper edge at 50.
    EXPECT_FLOAT_EQ(hits[0].distance, 40.0f);
    EXPECT_EQ(hits[1].GameObject()->Name(), "up");
    // up's lower edge is at 290, a travel of 240, so a limit of 100 leaves only near at 40.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({0, 0}, {100, 100}, 0, {0, 1}, hits, 100.0f), 1);
    // Never more than the room given, nor more than 100.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({0, 0}, {100, 100}, 0, {0, 1}, std::span(hits).first(1)), 1);
    // More boxes than the cap, and room for more than the cap: the 100 found can come only from
    // the cap itself.
    for (int i = 0; i < 120; ++i) Box("many", {1000, 0}, {10, 10});
    std::vector<render2d::RaycastHit2D> room(150);
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({1000, 0}, {5, 5}, 0, {0, 0}, room), 100);
    // Bad numbers find nothing rather than everything.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({NAN, 0}, {5, 5}, 0, {0, 0}, room), 0);
    // The 120 boxes still stand here, so the 0 comes from the infinite size and not from an empty
    // place.
    EXPECT_EQ(Physics2D::BoxCastNonAlloc({1000, 0}, {INFINITY, 5}, 0, {0, 0}, room), 0);
}

TEST(SmoothDamp, ApproachesWithoutOvershootAndKeepsVelocity) {
    Vector3 pos{0, 0, 0};
    Vector3 velocity;
    const Vector3 target{0, 100, 0};
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        // The velocity is passed by reference and updated by the call, so the same variable has to
        // go back in each frame. Sixty frames make 1 s, ten times the smooth time, which is why
        // the end may be held to 0.01.
        pos = render2d::SmoothDamp(pos, target, velocity, 0.1f, 1.0f / 60.0f);
        ASSERT_GE(pos.y, last);
        ASSERT_LE(pos.y, 100.0f);
        last = pos.y;
    }
    EXPECT_NEAR(pos.y, 100.0f, 0.01f);
    EXPECT_FLOAT_EQ(pos.x, 0.0f);
    Vector3 v2;
    // A fresh velocity makes this a start from rest. The 100 units to go are treated as at most 10
    // * 0.1 = 1, so one step cannot pass 1.
    const Vector3 capped = render2d::SmoothDamp({0, 0, 0}, target, v2, 0.1f, 1.0f / 60.0f, 10.0f);
    EXPECT_LE(capped.y, 1.0f);  // at most maxSpeed * smoothTime of change
}

TEST(SkeletonAnimation, EntriesEndOnceWhenPlayedOutReplacedOrCleared) {
    engine::Engine engine;
    auto* obj = engine::GameObject::Create("box");
    auto* skel = obj->AddComponent<render2d::SkeletonAnimation>();
    skel->DefineAnimation("idle_5", 1.0f);
    skel->DefineAnimation("1-0", 0.5f);
    std::vector<std::string> ends;
    int completes = 0;
    // Listeners on the state hear entries of all tracks, while those on an entry hear that entry
    // alone.
    skel->state.End.push_back([&](render2d::TrackEntry& e) { ends.push_back(e.animation); });
    skel->state.Complete.push_back([&](render2d::TrackEntry&) { ++completes; });

    auto idle = skel->SetAnimation(0, "idle_5", true);
    ASSERT_TRUE(idle);
    // The passes complete at 1 s and 2 s. A looping entry reports each completed pass but does not
    // end by itself, so the list of ends stays empty.
    for (int i = 0; i < 25; ++i) engine.Tick(0.1);  // 2.5 passes of a looping entry
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(ends.empty());
    int ownEnd = 0;
    auto last = skel->SetAnimation(0, "1-0", false);
    // Added after the entry has started, which is early enough because its end is not reported
    // before time moves on.
    last->end.push_back([&](render2d::TrackEntry&) { ++ownEnd; });
    EXPECT_EQ(ends, (std::vector<std::string>{"idle_5"}));  // replaced
    skel->timeScale = 0.5f;  // 0.5 s at half speed: ends after a second
    // Nine ticks advance the animation by 9 * 0.1 * 0.5 = 0.45 s of its 0.5 s; the tenth reaches
    // the end.
    for (int i = 0; i < 9; ++i) engine.Tick(0.1);
    EXPECT_EQ(ownEnd, 0);
    engine.Tick(0.1);
    EXPECT_EQ(ownEnd, 1);
    EXPECT_EQ(ends, (std::vector<std::string>{"idle_5", "1-0"}));
    // An entry that has played out leaves its track empty, and the extra tick below shows that its
    // end is not reported twice.
    EXPECT_FALSE(skel->state.GetCurrent(0));
    engine.Tick(0.1);
    EXPECT_EQ(ownEnd, 1);

    // An unknown name or a negative track gives back an empty entry, which a caller has to test
    // before use.
    EXPECT_FALSE(skel->SetAnimation(0, "missing", false));
    EXPECT_FALSE(skel->SetAnimation(-1, "idle_5", false));
    skel->SetAnimation(2, "idle_5", true);
    skel->ClearTracks();
    // The last end recorded before this was 1-0, so idle_5 at the back shows that clearing
    // reported the entry on track 2.
    EXPECT_EQ(ends.back(), "idle_5");
    skel->skeleton.SetColor({1, 0, 0, 1});
    // The copy takes the defined animations, the colour and the time scale, but no listeners;
    // otherwise its events would land in this test's lists too.
    auto* copy = engine::Instantiate(obj)->GetComponent<render2d::SkeletonAnimation>();
    EXPECT_TRUE(copy->HasAnimation("1-0"));
    EXPECT_EQ(copy->skeleton.color.g, 0.0f);
    EXPECT_TRUE(copy->state.End.empty());
    EXPECT_FLOAT_EQ(copy->timeScale, 0.5f);
}

TEST(SkeletonAnimation, AStartingAnimationPlaysFromTheFirstFrameOnCopiesAsWell) {
    engine::Engine engine;
    auto* templates = engine::GameObject::Create("templates");
    // Only the parent is switched off, and that alone must keep the object below it from starting.
    templates->SetActive(false);
    auto* obj = engine::GameObject::Create("ladle", templates);
    auto* skel = obj->AddComponent<render2d::SkeletonAnimation>();
    skel->DefineAnimation("Work", 1.0f);
    skel->DefineAnimation("Dig", 1.0f);
    skel->startingAnimation = "Work";
    skel->skeletonDataName = "ladle";
    skel->sortingOrder = 7;
    engine.Tick(0.1);
    EXPECT_FALSE(skel->state.GetCurrent(0));  // an inactive template never starts

    auto* copy = engine::Instantiate(obj)->GetComponent<render2d::SkeletonAnimation>();
    EXPECT_EQ(copy->skeletonDataName, "ladle");
    EXPECT_EQ(copy->sortingOrder, 7);
    engine.Tick(0.1);
    ASSERT_TRUE(copy->state.GetCurrent(0));
    EXPECT_EQ(copy->state.GetCurrent(0)->animation, "Work");
    EXPECT_TRUE(copy->state.GetCurrent(0)->loop);
    // Starts below zero so that the check after the call proves a time was written.
    float time = -1;
    EXPECT_EQ(copy->PosedAnimation(time), "Work");
    EXPECT_GE(time, 0.0f);

    // A track set before the first frame wins.
    auto* other = engine::Instantiate(obj)->GetComponent<render2d::SkeletonAnimation>();
    // Set on track 1 before any tick. The starting animation would have gone to track 0, so that
    // track staying empty shows it was given up, not merely covered.
    other->SetAnimation(1, "Dig", false);
    engine.Tick(0.1);
    EXPECT_FALSE(other->state.GetCurrent(0));
    EXPECT_EQ(other->PosedAnimation(time), "Dig");
    EXPECT_EQ(render2d::SkeletonAnimation::WithPictures().size(), 2u);  // the copies, not the template
}

// Writes state changes as text into a list owned by the test. It holds a pointer to that list, so
// events of the original and of its copies come out in one sequence.
struct Recorder : render2d::StateMachineBehaviour {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    void OnStateEnter(render2d::Animator& a, const render2d::AnimatorStateInfo& s, int) override {
        // The length is written in whole tenths, 0.4 s as 4, which keeps float formatting out of
        // the text. The object's name tells an original from its copy.
        log->push_back("enter " + s.name + " " + std::to_string(static_cast<int>(s.length * 10)) + " " +
                       a.GetGameObject()->Name());
    }
    void OnStateExit(render2d::Animator&, const render2d::AnimatorStateInfo& s, int) override {
        log->push_back("exit " + s.name);
    }
};

TEST(Animator, StateBehavioursHearEntriesAndExitsOnEveryCopy) {
    engine::Engine engine;
    std::vector<std::string> log;
    auto* obj = engine::GameObject::Create("fx");
    auto* anim = obj->AddComponent<render2d::Animator>();
    anim->AddState({"Idle", 1.0f, true});
    // Pop alone gets a recorder, so entering or leaving Idle adds nothing to the log.
    anim->AddState({"Pop", 0.4f}).With(std::make_shared<Recorder>(&log));
    anim->AddTransition({"", "Pop", "PickUp", {}, false});
    anim->AddTransition({"Pop", "Idle", "", {}, true});
    engine.Tick(0.1);
    anim->SetTrigger("PickUp");
    engine.Tick(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"enter Pop 4 fx"}));
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "Pop");
    // Five ticks make 0.5 s, past Pop's 0.4 s, so the animator goes back to Idle with no trigger
    // set.
    for (int i = 0; i < 5; ++i) engine.Tick(0.1);
    EXPECT_EQ(log.back(), "exit Pop");
    EXPECT_TRUE(anim->IsInState("Idle"));
    // Renamed before copying, so the name in the log can come only from the new object.
    obj->SetName("fx2");
    auto* copy = engine::Instantiate(obj)->GetComponent<render2d::Animator>();
    // Play enters the state at once: the log is read with no tick in between.
    copy->Play("Pop");
    EXPECT_EQ(log.back(), "enter Pop 4 fx2(Clone)");
}

TEST(ParticleSystem, PlaysRecordAndAShotStopsAfterItsDuration) {
    engine::Engine engine;
    auto* ps = engine::GameObject::Create("sparks")->AddComponent<render2d::ParticleSystem>();
    ps->startColor = {1, 0.5f, 0, 1};
    ps->duration = 0.3f;
    ps->Play();
    engine.Tick(0.2);
    EXPECT_TRUE(ps->IsPlaying());
    engine.Tick(0.2);
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    // Counts the calls to Play over the object's life; the stop in between does not reset it.
    EXPECT_EQ(ps->PlayCount(), 2);
    // Turned on while already playing, and it must still take effect: the 2 s that follow cover
    // more than six durations of 0.3 s.
    ps->loop = true;
    for (int i = 0; i < 10; ++i) engine.Tick(0.2);
    EXPECT_TRUE(ps->IsPlaying());
}

}  // namespace

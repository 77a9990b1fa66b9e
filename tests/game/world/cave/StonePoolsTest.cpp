/*
 * Runs an object pool, first over plain numbers and then over stones that an emitter launches
 * along curves. The fixture gives the emitter ranges with equal ends, so launch time, speed, scale
 * and spin are known numbers. A test runs one frame before it reads the emitter's pool, then steps
 * time until a stone is taken out and made active. From there it follows the stone along its path,
 * checks the view's bob, spin and colour, and sees a finished stone become idle again. The speed
 * event is global, so tests raise it only after that first frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/world/cave/Stones.h"
#include "tests/game/world/cave/CaveTestSupport.h"

using namespace Korvel::Delvmar;

namespace {

// The plain pool over shared numbers: a null item is nothing.
struct NumberPool : Pool<std::shared_ptr<int>> {
    // Nothing can be made at this point, since a base constructor cannot reach CreateItem of the
    // derived type. That is why the test calls Initialize separately.
    explicit NumberPool(int count) : Pool(count) {}
    // Items are numbered from 1 in the order they are made, so the number inside an item tells
    // when it was created.
    std::shared_ptr<int> CreateItem(const std::shared_ptr<int>&) override { return std::make_shared<int>(++made); }
    void DisableItem(const std::shared_ptr<int>&) override { ++disabled; }
    int made = 0, disabled = 0;
};

// Initialize makes 1, 2 and 3, and the last one made comes out first. The 50 put back next is
// taken before the older 2 and 1, and then the pool is empty.
TEST(StonePools, APoolIsLastInFirstOut) {
    NumberPool pool(3);
    pool.Initialize(nullptr, 3);
    EXPECT_EQ(pool.IdleCount(), 3u);
    EXPECT_EQ(*pool.TakeItem(), 3);
    auto five = std::make_shared<int>(50);
    pool.PutItem(five);
    // A null is dropped without a call to DisableItem, so the count of disabled items stays at 1.
    pool.PutItem(nullptr);
    EXPECT_EQ(pool.disabled, 1);
    EXPECT_EQ(pool.TakeItem(), five);
    pool.TakeItem();
    pool.TakeItem();
    EXPECT_EQ(*pool.TakeItem(), 4);  // empty: a new one
    pool.Dispose();
    // A second Dispose must change nothing: the pool stays disposed and holds no idle items.
    pool.Dispose();
    EXPECT_TRUE(pool.Disposed());
    EXPECT_EQ(pool.IdleCount(), 0u);
}

class Stones : public cavetest::CaveTest {
protected:
    // Builds a stone whose picture sits on a child object, so the view can bob and turn apart from
    // the stone's own movement. The active flag is set last, when the view and its links are in
    // place.
    StoneController* Template(bool active) {
        auto* go = engine::GameObject::Create("Stone");
        auto* stone = go->AddComponent<StoneController>();
        auto* view = engine::GameObject::Create("View", go);
        // The sprite is 10 wide and 20 high; the view's size is checked later against the 20.
        view->AddComponent<render2d::SpriteRenderer>()->sprite = cavetest::MakeSprite("stone", 10, 20);
        auto* v = view->AddComponent<StoneViewController>();
        v->colorControlUnit = colorUnit;
        stone->view = v;
        go->SetActive(active);
        return stone;
    }
    // The path is a straight line up from the origin, so the distance flown along it is simply the
    // stone's y.
    render2d::BezierCurve* Line(float length) {
        auto* curve = engine::GameObject::Create("Path")->AddComponent<render2d::BezierCurve>();
        curve->AddPointAt({0, 0, 0});
        curve->AddPointAt({0, length, 0});
        return curve;
    }
    // Both ends of each range are equal, which leaves nothing to chance: speed 10, scale 0.5, spin
    // 90. With stoneCount 2 the pool starts with two idle stones, so one in flight leaves one
    // idle.
    StoneEmitterController* Emitter(engine::Vector2 interval, float length = 100) {
        auto* e = engine::GameObject::Create("Emitter")->AddComponent<StoneEmitterController>();
        e->stoneTemplate = Template(false);
        e->curves = {Line(length)};
        e->speedRange = {10, 10};
        e->emitIntervalRange = interval;
        e->scaleRange = {0.5f, 0.5f};
        e->rotationSpeedRange = {90, 90};
        e->stoneCount = 2;
        return e;
    }
    void SetUp() override {
        CaveTest::SetUp();
        // This object carries the colour which the stone views copy. Its channels all differ, so a
        // copy that mixes them up or leaves the picture white is noticed.
        colorUnit = engine::GameObject::Create("StoneColor");
        colorUnit->AddComponent<render2d::SpriteRenderer>()->color = {0.3f, 0.2f, 0.1f, 1};
    }
    engine::GameObject* colorUnit = nullptr;
};

TEST_F(Stones, PoolRootNamesAndTemplateFlag) {
    for (bool active : {true, false}) {
        SCOPED_TRACE(active);
        auto* parent = engine::GameObject::Create("Parent");
        // The parent stands away from the origin, so a root at local zero shows that it was placed
        // relative to the parent and not in the world.
        parent->SetPosition({5, 5, 0});
        auto* templ = Template(active);
        StonePool pool(templ, 3, parent);
        engine::GameObject* root = pool.Root();
        EXPECT_EQ(root->Name(), "StoneController_pool");
        EXPECT_EQ(root->Parent(), parent);
        EXPECT_EQ(root->LocalPosition(), (engine::Vector3{0, 0, 0}));
        // Making copies must leave the template's own active flag as it was, whether it started on
        // or off.
        EXPECT_EQ(templ->GetGameObject()->ActiveSelf(), active);
        EXPECT_EQ(pool.createdCounter, 3);
        std::vector<std::string> names;
        for (int k = 0; k < 3; ++k) {
            auto stone = pool.TakeItem();
            EXPECT_EQ(stone->Pool(), &pool);
            // Taking a stone does not switch it on; that is left to whoever launches it.
            EXPECT_FALSE(stone->GetGameObject()->ActiveSelf());
            EXPECT_EQ(stone->GetGameObject()->Parent(), root);
            names.push_back(stone->GetGameObject()->Name());
        }
        // The names carry the creation counter, so the reversed order shows that this pool too is
        // last in, first out. The fourth take finds it empty and makes stone_4.
        EXPECT_EQ(names, (std::vector<std::string>{"stone_3", "stone_2", "stone_1"}));
        EXPECT_EQ(pool.TakeItem()->GetGameObject()->Name(), "stone_4");
        // None of the four stones was put back, yet the root must go from the parent. The child
        // count is read only after a frame has run.
        pool.Dispose();
        pool.Dispose();
        Frames(1, 0.0);
        EXPECT_EQ(parent->ChildCount(), 0u);
    }
}

TEST_F(Stones, LaunchesWhenMoreThanTheIntervalGathered) {
    auto* e = Emitter({2, 2});
    // The pool is read only after a first frame of zero length, which lets the emitter start
    // without adding to its elapsed time.
    auto* root = [&] {
        Frames(1, 0.0);
        return e->pool->Root();
    }();
    auto flying = [&] {
        int n = 0;
        // Counts the children that are active and whose name begins with the stone prefix; rfind
        // from position 0 matches at the start only. Idle stones hang on the same root but are
        // inactive.
        for (auto* c : root->Children()) n += c->ActiveSelf() && c->Name().rfind("stone_", 0) == 0;
        return n;
    };
    Frames(4, 0.5);  // exactly 2 s: not yet
    EXPECT_EQ(flying(), 0);
    // The sum is now 2.5 s, more than the interval of 2. The elapsed time goes back to 0 and the
    // extra 0.5 s is not carried over.
    Frames(1, 0.5);
    EXPECT_EQ(flying(), 1);
    EXPECT_EQ(e->timeElapsed, 0.0f);
    // Without curves nothing launches and no time is counted.
    e->curves.clear();
    Frames(10, 0.5);
    EXPECT_EQ(e->timeElapsed, 0.0f);
}

// The event's value is not the factor itself: 0 leaves the base speed of 10, and 1 gives 40, four
// times as much.
TEST_F(Stones, DrillSpeedMultipliesTheFlight) {
    for (auto [multiplier, expected] : std::vector<std::pair<float, float>>{{0.0f, 10.0f}, {1.0f, 40.0f}}) {
        SCOPED_TRACE(multiplier);
        // A path of 1000 units keeps the stone in flight, as even at speed 40 it takes 25 s.
        auto* e = Emitter({0.1f, 0.1f}, 1000);
        Frames(1, 0.0);
        Korvel::Delvmar::Managers::EventManager::AnimationSpeedControlEvent(multiplier);
        Frames(1, 0.2);
        auto* stone = e->pool->Root()->GetComponentInChildren<StoneController>();
        ASSERT_NE(stone, nullptr);
        EXPECT_FLOAT_EQ(stone->speed, expected);
        // curveSpeed is the share of the path flown per second: 10 / 1000 is 0.01 and 40 / 1000 is
        // 0.04.
        EXPECT_FLOAT_EQ(stone->curveSpeed, expected / 1000.0f);
        EXPECT_FLOAT_EQ(stone->GetScale(), 0.5f);
        EXPECT_EQ(stone->GetGameObject()->LocalScale(), (engine::Vector3{0.5f, 0.5f, 1}));
        // The emitter goes at once, so that the next round's event and frames act on the new one
        // alone.
        engine::DestroyImmediate(e->GetGameObject());
    }
}

TEST_F(Stones, AFinishedStoneIsBackInThePool) {
    auto* e = Emitter({0.5f, 0.5f}, 10);  // 10 units at 10 per second: one second
    Frames(1, 0.0);
    Korvel::Delvmar::Managers::EventManager::AnimationSpeedControlEvent(0.0f);
    Frames(1, 0.6);
    auto* stone = e->pool->Root()->GetComponentInChildren<StoneController>();
    ASSERT_NE(stone, nullptr);
    // One of the two stones is out, so one is left idle.
    EXPECT_EQ(e->pool->IdleCount(), 1u);
    e->curves.clear();  // no more launches
    const float start = stone->GetGameObject()->LocalPosition().y;
    // The launching frame lasts 0.6 s, so at speed 10 the stone can be at most 6 units up.
    EXPECT_LT(start, 7.0f);
    // 0.3 s at 10 units per second is 3 units, whatever the stone had already flown.
    Frames(1, 0.3);
    EXPECT_NEAR(stone->GetGameObject()->LocalPosition().y, start + 3.0f, 1e-3);
    // With the 0.3 s before it this makes 1.1 s, longer than the whole flight. The stone stops at
    // the path's end, y 10, and does not overshoot.
    Frames(1, 0.8);
    EXPECT_TRUE(stone->MoveFinished());
    EXPECT_FALSE(stone->GetGameObject()->ActiveSelf());
    EXPECT_EQ(e->pool->IdleCount(), 2u);
    EXPECT_NEAR(stone->GetGameObject()->LocalPosition().y, 10.0f, 1e-3);
    // Destroying the emitter takes the pool and every stone with it, once.
    auto* emitterObject = e->GetGameObject();
    engine::Destroy(emitterObject);
    // The destruction is only queued by Destroy, so a frame has to pass before the pool's root is
    // looked up by name.
    Frames(1, 0.1);
    EXPECT_EQ(engine::GameObject::Find("StoneController_pool"), nullptr);
}

// A flight keeps pace with what it flies along: a speed written straight onto the stone and a path
// made longer in mid-flight both count from the next frame.
TEST_F(Stones, AFlightFollowsItsSpeedAndItsPathsLength) {
    auto* e = Emitter({0.5f, 0.5f}, 100);
    Frames(1, 0.0);
    Korvel::Delvmar::Managers::EventManager::AnimationSpeedControlEvent(0.0f);
    Frames(1, 0.6);
    auto* stone = e->pool->Root()->GetComponentInChildren<StoneController>();
    ASSERT_NE(stone, nullptr);
    // The stone holds its own reference to the path, so emptying the emitter's list stops launches
    // but not this flight.
    e->curves.clear();
    auto* path = stone->curve.Get();
    ASSERT_NE(path, nullptr);
    EXPECT_FLOAT_EQ(stone->curveSpeed, 10.0f / 100.0f);
    stone->speed = 20.0f;
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(stone->curveSpeed, 20.0f / 100.0f);
    const float before = stone->positionOnCurve;
    // Anchor 1 is the path's far end; moving it from 100 to 400 makes the path four times as long.
    path->GetAnchorPoint(1)->SetPosition({0, 400, 0});
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(stone->curveSpeed, 20.0f / 400.0f);
    // The position is a share of the path and is not rescaled when the length changes. At 20 / 400
    // = 0.05 per second, a frame of 0.1 s adds 0.005.
    EXPECT_NEAR(stone->positionOnCurve, before + 0.1f * 20.0f / 400.0f, 1e-6);
    // Since the share is kept, the stone's y jumps with the longer path: a share of 0.025 that
    // meant 2.5 units now means 10.
    EXPECT_NEAR(stone->GetGameObject()->LocalPosition().y, 400.0f * stone->positionOnCurve, 1e-2);
}

TEST_F(Stones, ViewBobsWithinItsDepthAndTakesTheCarriersColour) {
    auto* e = Emitter({0.1f, 0.1f}, 100000);
    // With no amplitude the view must stay at exactly 0 while the stone flies and turns.
    e->shakeAmplitude = {0, 0};
    e->shakePeriod = {1, 1};
    Frames(1, 0.0);
    Frames(1, 0.2);
    auto* stone = e->pool->Root()->GetComponentInChildren<StoneController>();
    ASSERT_NE(stone, nullptr);
    auto* view = stone->view.Get();
    EXPECT_EQ(view->GetGameObject()->GetComponent<render2d::SpriteRenderer>()->color, (engine::Color{0.3f, 0.2f, 0.1f, 1}));
    e->curves.clear();
    for (int i = 0; i < 20; ++i) {
        Frames(1, 0.1);
        EXPECT_EQ(view->GetGameObject()->LocalPosition().y, 0.0f);
    }
    // Twenty frames of 0.1 s at 90 degrees per second make 180; the launching frame adds no turn.
    EXPECT_NEAR(view->GetGameObject()->LocalRotationZ(), 90.0f * 2.0f, 1e-3);
    // The size is the sprite's height of 20 times the stone's scale of 0.5, so 10.
    EXPECT_FLOAT_EQ(view->Size(), 20.0f * 0.5f);
    colorUnit->GetComponent<render2d::SpriteRenderer>()->color = {1, 0, 0, 1};
    Frames(1, 0.1);
    EXPECT_EQ(view->GetGameObject()->GetComponent<render2d::SpriteRenderer>()->color, (engine::Color{1, 0, 0, 1}));

    // A real bob goes down to its depth and back to 0, never past either.
    view->ShakeAmplitude = {4, 4};
    view->ShakePeriod = {1, 1};
    view->moveSpeed = 8;
    view->currentAmplitude = 4;
    float lowest = 0;
    // Forty frames of 0.05 s cover two whole periods. Each frame moves 0.4, and the turning points
    // must be hit exactly, without rounding past them.
    for (int i = 0; i < 40; ++i) {
        Frames(1, 0.05);
        const float y = view->GetGameObject()->LocalPosition().y;
        EXPECT_LE(y, 0.0f);
        EXPECT_GE(y, -4.0f);
        lowest = std::min(lowest, y);
    }
    EXPECT_FLOAT_EQ(lowest, -4.0f);
}

}  // namespace

namespace {

// The colour is copied on changes of the carrier and at each launch, so every change must reach a
// flying stone, and a launch shows the carrier's colour whatever the idle picture showed.
TEST_F(Stones, EveryCarrierColourReachesFlyingAndRelaunchedStones) {
    auto* e = Emitter({0.5f, 0.5f}, 10);
    auto* carrier = colorUnit->GetComponent<render2d::SpriteRenderer>();
    const engine::Color first = carrier->color, red{1, 0, 0, 1};
    Frames(1, 0.0);
    Korvel::Delvmar::Managers::EventManager::AnimationSpeedControlEvent(0.0f);
    Frames(1, 0.6);
    e->curves.clear();
    auto* stone = e->pool->Root()->GetComponentInChildren<StoneController>();
    ASSERT_NE(stone, nullptr);
    auto* picture = stone->view->GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    for (const engine::Color& c : {red, first, red}) {  // back and forth: each change is new
        carrier->color = c;
        // Three frames of 0.01 s are short enough to keep the stone in its one-second flight.
        Frames(1, 0.01);
        EXPECT_EQ(picture->color, c);
    }
    Frames(1, 2.0);  // landed: back in the pool
    ASSERT_FALSE(stone->GetGameObject()->ActiveSelf());
    // The idle picture is now out of date while the carrier has not changed, so only a copy made
    // at launch can turn it red again.
    picture->color = first;  // the carrier still shows the colour copied last
    e->curves = {Line(10)};
    // This stone was the last one put back, so it is the first one taken for the new launch.
    Frames(1, 0.6);
    int flying = 0;
    for (auto* s : e->pool->Root()->GetComponentsInChildren<StoneController>()) {
        ++flying;
        EXPECT_EQ(s->view->GetGameObject()->GetComponent<render2d::SpriteRenderer>()->color, red);
    }
    // The count also proves that the loop above ran, and that the search passes over the idle
    // stone.
    EXPECT_EQ(flying, 1);
}

}  // namespace

/*
 * Steps loot icons, floating numbers and idle bursts through simulated frames and checks where
 * they are and when they disappear. An icon bounces, rests, then flies to its storage or gold
 * counter, and on arrival counts down the loot it came from, which goes away with its last icon.
 * The tests watch objects through engine::Ref handles, which turn false once the object is
 * destroyed, so a check after the flight does not touch a dead object. Distances and times follow
 * from the frame length passed to Frames.
 */
#include <gtest/gtest.h>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/loot/TapEffects.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// Puts the storage counter 700 units above the origin and the gold counter 700 below, so the two
// kinds of icon fly apart.
class LootEffects : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        storage = engine::GameObject::Create("storage counter");
        storage->SetPosition({0, 700, 0});
        gold = engine::GameObject::Create("gold counter");
        gold->SetPosition({0, -700, 0});
        auto* tmpl = engine::GameObject::Create("icon");
        // The template stays inactive so that it does not act itself; the tests work with copies
        // of it.
        tmpl->SetActive(false);
        iconTemplate = tmpl->AddComponent<ResTapReact>();
        iconTemplate->storageTarget = storage;
        iconTemplate->goldTarget = gold;
    }
    // A null parent leaves the icon on its own, so it outlives the loot object it was started for.
    ResTapReact* Icon(engine::GameObject* parent, engine::Vector3 at) {
        auto* icon = engine::Instantiate(iconTemplate, parent);
        icon->GetGameObject()->SetPosition(at);
        return icon;
    }
    engine::GameObject* storage = nullptr;
    engine::GameObject* gold = nullptr;
    ResTapReact* iconTemplate = nullptr;
};

TEST_F(LootEffects, BounceOvershootsSettlesWithinTenFramesRestsThenFollowsTheCounter) {
    iconTemplate->confines = Confines(30, 30, 0, 0);  // the bounce point exactly 30 above
    auto* icon = Icon(nullptr, {0, 0, -9});
    const engine::Ref<engine::GameObject> alive(icon->GetGameObject());
    icon->StartAnimation(nullptr, true);  // a resource pops upward
    Frames(1, 0.02);
    EXPECT_GT(icon->GetGameObject()->Position().y, 2.5f);  // 3 units at 150 units/s, partly spent on z
    int frames = 1;
    // The handle is tested first because the icon must not be read once it is gone; the cap of 100
    // frames ends the loop if the bounce never finishes.
    while (alive && !icon->alredyBounced && frames < 100) {
        Frames(1, 0.02);
        ++frames;
    }
    // Steps of 3 units meet the 30 exactly, and the bounce ends one step later at 33.
    EXPECT_NEAR(icon->GetGameObject()->Position().y, 33.0f, 1e-3f);  // one step above the point
    int settle = 0;
    ASSERT_TRUE(alive);
    // Settling ends when tick runs down to 0 or the icon is within 0.001 of the bounce point.
    while (icon->tick > 0 && engine::Vector3::Distance(icon->GetGameObject()->Position(), {0, 30, 0}) >= 0.001f) {
        Frames(1, 0.02);
        ++settle;
    }
    EXPECT_LE(settle, 10);
    const float rested = icon->GetGameObject()->Position().y;
    Frames(9, 0.02);  // 0.18 s of rest
    EXPECT_FLOAT_EQ(icon->GetGameObject()->Position().y, rested);
    // 0.18 s after settling the icon still stood still; by 0.24 s the rest is over and it moves.
    Frames(3, 0.02);
    EXPECT_GT(icon->GetGameObject()->Position().y, rested);  // flying at 700 units/s
    storage->SetPosition({300, 100, 0});  // the counter moves: the icon follows it
    // 2.4 s at 700 units/s covers 1680 units, far more than the way to the moved counter.
    Frames(120, 0.02);
    EXPECT_FALSE(alive);
}

TEST_F(LootEffects, ArrivalsCountDownTheParentWhichGoesWithItsLastIcon) {
    auto* lootObj = engine::GameObject::Create("res");
    auto* loot = lootObj->AddComponent<Drop::Loot>();
    const engine::Ref<engine::GameObject> lootAlive(lootObj);
    for (int i = 0; i < 2; ++i) {
        auto* icon = Icon(lootObj, {0, 0, -9});
        // The count must go up before the icon starts, since each arrival takes one off and the
        // loot goes at zero.
        ++loot->childAlive;
        icon->StartAnimation(loot, i == 0);  // one resource icon, one gold icon
    }
    const engine::Ref<Drop::Loot> handle(loot);
    int frames = 0;
    while (handle && handle->childAlive == 2 && frames++ < 300) Frames(1, 0.02);
    ASSERT_TRUE(handle);  // one icon in: the tapped loot waits for the other
    EXPECT_EQ(handle->childAlive, 1);
    while (handle && handle->childAlive == 1 && frames++ < 300) Frames(1, 0.02);
    EXPECT_FALSE(lootAlive);  // the last icon in: gone at that frame's end
}

TEST_F(LootEffects, AnIconWhoseParentIsGoneStillArrivesAndGoes) {
    auto* lootObj = engine::GameObject::Create("res");
    auto* loot = lootObj->AddComponent<Drop::Loot>();
    auto* icon = Icon(nullptr, {0, 0, -9});
    const engine::Ref<engine::GameObject> alive(icon->GetGameObject());
    icon->StartAnimation(loot, true);
    // Done after StartAnimation, so the icon loses its loot in mid-flight and has nothing left to
    // count down.
    engine::DestroyImmediate(lootObj);
    Frames(200, 0.02);
    EXPECT_FALSE(alive);
}

TEST_F(LootEffects, AnIconWhoseCounterIsGoneEndsItsFlightWhereItIs) {
    auto* lootObj = engine::GameObject::Create("res");
    auto* loot = lootObj->AddComponent<Drop::Loot>();
    loot->childAlive = 1;
    const engine::Ref<engine::GameObject> lootAlive(lootObj);
    auto* icon = Icon(lootObj, {0, 0, -9});
    const engine::Ref<engine::GameObject> alive(icon->GetGameObject());
    icon->StartAnimation(loot, true);
    // The resource icon loses its target before it gets there; ending the flight must still take
    // childAlive from 1 to 0, or the loot would stay for good.
    engine::DestroyImmediate(storage);
    Frames(60, 0.02);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(lootAlive);  // still counted down and gone with its last icon
}

TEST_F(LootEffects, FloatingNumbersShowTheGeneralFormRiseAndFadeIn29Frames) {
    struct Case {
        double count;
        const char* shown;
    };
    // 0.1 + 0.2 is 0.30000000000000004 as a double and must show as 0.3, while 1e15 switches to
    // the exponent form.
    for (const Case c : {Case{12.5, "12.5"}, Case{3, "3"}, Case{0.1 + 0.2, "0.3"}, Case{1e15, "1E+15"}})
        EXPECT_EQ(ResTapTextReact::CountText(c.count), c.shown);
    auto* number = engine::GameObject::Create("number")->AddComponent<ResTapTextReact>();
    const engine::Ref<engine::GameObject> alive(number->GetGameObject());
    MineMotion cave;
    // 100 units/s over frames of 0.01 s lifts the number 1 unit a frame, hence 28 after 28 frames.
    cave.caveSpeed = [] { return 100.0f; };
    number->CreateCountResText(cave, 12.5, {1, 1, 0, 1});
    EXPECT_EQ(number->textMesh->text, "12.5");
    Frames(28, 0.01);
    ASSERT_TRUE(alive);
    // Alpha falls 0.035 a frame: 0.02 is left after 28 frames, and the 29th takes it below zero,
    // where the number goes.
    EXPECT_NEAR(number->textMesh->color.a, 1.0f - 28 * 0.035f, 1e-4f);
    EXPECT_NEAR(number->GetGameObject()->Position().y, 28.0f, 0.01f);
    Frames(1, 0.01);
    EXPECT_FALSE(alive);
}

TEST_F(LootEffects, IdleBurstsWaitOutPausesAndFullStorageAndSkipAnEmptyList) {
    auto* point = engine::GameObject::Create("idle point")->AddComponent<SpawnResPoint>();
    point->resTapReact = iconTemplate;
    // Burst icons become children of the point; the template has no parent here and is not
    // counted.
    const auto icons = [&] { return point->GetGameObject()->ChildCount(); };
    Frames(60, 0.1);  // two pauses of 5 s without a list: nothing
    EXPECT_EQ(icons(), 0u);
    auto* res = engine::GameObject::Create("stone")->AddComponent<Drop::Loot>();
    point->SetLootList({engine::Ref<Drop::Loot>(res)});
    EventManager::GamePausedEvent();
    GameData::storageIsFull = true;
    // 6 s outlast the 5 s pause, so a burst is due and held back by the game pause as well as the
    // full storage.
    Frames(60, 0.1);
    EXPECT_EQ(icons(), 0u);
    EventManager::GameUnpausedEvent();
    Frames(20, 0.1);
    EXPECT_EQ(icons(), 0u);  // the storage is still full
    GameData::storageIsFull = false;
    Frames(1, 0.1);  // the burst begins on the first frame after; its first icon 0.01 s later
    EXPECT_EQ(icons(), 0u);
    Frames(5, 0.02);
    EXPECT_EQ(icons(), 5u);
}

}  // namespace

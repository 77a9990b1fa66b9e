/*
 * Follows loot from scrolling with the cave to being tapped, pulled in by the magnet or lost at
 * the top. Taps arrive as the PickUp message on the loot's object, and the results are read from
 * events, from GameData flags and from the children the tap creates. Time moves only through
 * Frames, and destroyed objects disappear during a frame, so a zero-length frame is used to clear
 * them without running any timers. Tests that expect an object to go hold it by engine::Ref, which
 * turns false once it is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/drop/Booster.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/ResBox.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/events/EventManager.h"
#include "game/core/loot/Boosters.h"
#include "game/core/loot/Magnet.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Time.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "tests/game/core/loot/LootFixture.h"

namespace {

using namespace loottest;
using Managers::EventManager;

// One row of the tap table: the state before the tap, then what the tap must cause.
struct TapCase {
    const char* name;
    bool gold, full, wildFarm, overUi, taken, destroyed;
    // What the tap did.
    int booked, cantTouch;
    double money;
    bool tookIt;
    double text;  // < 0: no text
    bool yellow;
};

class LootTaps : public LootTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(LootTaps, ATapOnAResourceFollowsItsState) {
    // All rows use a count of 2, a price of 10 and a click multiplier of 1.5. Gold therefore pays
    // 2 * 10 * 1.5 = 30 and shows 30, while a plain resource shows its bare count of 2.
    const TapCase& c = GetParam();
    int booked = 0, cantTouch = 0;
    double money = 0.0;
    EventManager::PickUpResources.Subscribe([&](Drop::Loot*, float) { ++booked; });
    EventManager::CantTouchRes.Subscribe([&] { ++cantTouch; });
    EventManager::GiveMeMoney.Subscribe([&](double m) { money += m; });
    GameData::actualClickMultiplier = 1.5f;
    GameData::storageIsFull = c.full;
    GameData::wildFarmMode = c.wildFarm;
    pointer.over = c.overUi;
    Drop::Loot* loot = Make("Resource", LootType::Stone);
    loot->lootCount = 2.0;
    loot->lootPrice = 10.0;
    if (c.gold) loot->ResToGold();
    loot->alreadyTap = c.taken;
    engine::GameObject* obj = loot->GetGameObject();
    // Destruction waits for a frame and none runs here, so the object can still receive the
    // message and be read afterwards. The tap must do nothing all the same.
    if (c.destroyed) engine::Destroy(obj);
    obj->SendMessage("PickUp");

    EXPECT_EQ(booked, c.booked);
    EXPECT_EQ(cantTouch, c.cantTouch);
    EXPECT_DOUBLE_EQ(money, c.money);
    // In the taken row the flag was set before the tap, so it stays true although this tap took
    // nothing.
    EXPECT_EQ(loot->alreadyTap, c.tookIt || c.taken);
    auto* text = Text(obj);
    if (c.text < 0) {
        EXPECT_EQ(text, nullptr);
    } else {
        ASSERT_NE(text, nullptr);
        EXPECT_DOUBLE_EQ(text->count, c.text);
        // Little blue in the colour is what tells yellow from the white of a plain resource.
        EXPECT_EQ(text->color.b < 0.5f, c.yellow);
        EXPECT_FALSE(obj->GetComponent<render2d::SpriteRenderer>()->Enabled()) << "the picture hides";
    }
}

// A full storage refuses a plain resource and raises CantTouchRes. In wild farm mode the same
// event is raised but the resource is booked anyway. Gold is paid out as money, so a full storage
// does not hold it back.
INSTANTIATE_TEST_SUITE_P(
    Loot, LootTaps,
    ::testing::Values(TapCase{"plain", false, false, false, false, false, false, 1, 0, 0.0, true, 2.0, false},
                      TapCase{"full", false, true, false, false, false, false, 0, 1, 0.0, false, -1, false},
                      TapCase{"fullWithWildFarm", false, true, true, false, false, false, 1, 1, 0.0, true, 2.0, false},
                      TapCase{"gold", true, false, false, false, false, false, 0, 0, 30.0, true, 30.0, true},
                      TapCase{"goldWhenFull", true, true, false, false, false, false, 0, 0, 30.0, true, 30.0, true},
                      TapCase{"overTheInterface", false, false, false, true, false, false, 0, 0, 0.0, false, -1, false},
                      TapCase{"taken", false, false, false, false, true, false, 0, 0, 0.0, false, -1, false},
                      TapCase{"destroyed", false, false, false, false, false, true, 0, 0, 0.0, false, -1, false}),
    [](const ::testing::TestParamInfo<TapCase>& param) { return std::string(param.param.name); });

struct IconCase {
    double count;
    bool clickBoost;
    size_t icons;
};
class LootIcons : public LootTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(LootIcons, IconsFollowTheCountAndTheClickBoost) {
    GameData::clickBoosterIsActive = GetParam().clickBoost;
    Drop::Loot* loot = Make("Resource", LootType::Stone);
    loot->lootCount = GetParam().count;
    // A raw pointer could not be tested after the object is destroyed at the end of this test.
    const engine::Ref<engine::GameObject> obj(loot->GetGameObject());
    obj->SendMessage("PickUp");
    // Icons appear over several frames, so the largest number seen at once is kept rather than the
    // last one.
    size_t most = 0;
    for (int i = 0; i < 27; ++i) {  // 0.27 s: every icon made, none arrived
        Frames(1, 0.01);
        most = std::max(most, Icons(obj.Get()).size());
    }
    EXPECT_EQ(most, GetParam().icons);
    Frames(40, 0.01);
    EXPECT_FALSE(obj) << "the last icon in removes the tapped object";
}

// Without the click boost a count of 12 makes a single icon. With it there are as many icons as
// the count, up to 5, and 2.5 gives 3.
INSTANTIATE_TEST_SUITE_P(Loot, LootIcons,
                         ::testing::Values(IconCase{12.0, false, 1}, IconCase{12.0, true, 5}, IconCase{2.5, true, 3}));

TEST_F(LootTest, AResourceScrollsWithTheCaveAndGoesAboveItsHeight) {
    loop->caveSpeed = 100.0f;
    Drop::Loot* loot = Make("Resource", LootType::Stone, 0.0f);
    loot->yDestroyPos = 50.0f;
    const engine::Ref<engine::GameObject> obj(loot->GetGameObject());
    // 100 units a second for 0.3 s make 30, still under the limit of 50. After the pause, three
    // more frames would reach 60, so the loot is gone by then.
    Frames(3, 0.1);
    ASSERT_TRUE(obj);
    EXPECT_NEAR(obj->Position().y, 30.0f, 1e-3f);
    loop->paused = true;
    Frames(10, 0.1);
    EXPECT_NEAR(obj->Position().y, 30.0f, 1e-3f) << "a paused loop holds it";
    loop->paused = false;
    Frames(3, 0.1);
    EXPECT_FALSE(obj);
}

TEST_F(LootTest, OnlyEnabledActiveLootScrollsAndCopiesOfATemplateJoinAtTheirFirstFrame) {
    loop->caveSpeed = 100.0f;
    // Made before the others, so its removal in the first frame happens ahead of their turn. One
    // frame moves loot by 100 * 0.1 = 10, past its limit of 5.
    Drop::Loot* leaving = Make("Resource", LootType::Stone);
    leaving->yDestroyPos = 5.0f;
    const engine::Ref<engine::GameObject> left(leaving->GetGameObject());
    Drop::Loot* moving = Make("Resource", LootType::Stone);
    Drop::Loot* disabled = Make("Resource", LootType::Stone);
    disabled->SetEnabled(false);
    Drop::Loot* hidden = Make("Resource", LootType::Stone);
    hidden->GetGameObject()->SetActive(false);
    auto* templates = engine::GameObject::Create("lootTemplates");
    templates->SetActive(false);
    Drop::Loot* original = Make("Resource", LootType::Stone, 0.0f, templates);
    const auto height = [](const Drop::Loot* loot) { return loot->GetGameObject()->Position().y; };

    Frames(1, 0.1);
    EXPECT_FALSE(left) << "one leaving mid-frame";
    EXPECT_NEAR(height(moving), 10.0f, 1e-3f) << "does not stop the ones after it";
    EXPECT_EQ(height(disabled), 0.0f);
    EXPECT_EQ(height(hidden), 0.0f);
    EXPECT_EQ(height(original), 0.0f);

    // The template stays at 0 under its inactive parent, but the copy goes under the active
    // spawner and moves 10 in its very first frame.
    auto* copy = engine::Instantiate(original, spawnerObject);
    ASSERT_NE(copy, nullptr);
    Frames(1, 0.1);
    EXPECT_NEAR(height(copy), 10.0f, 1e-3f);
    EXPECT_NEAR(height(moving), 20.0f, 1e-3f);
    EXPECT_EQ(height(original), 0.0f);
    // Both stood still while switched off and start from 0, without catching up on the two frames
    // they missed.
    disabled->SetEnabled(true);
    hidden->GetGameObject()->SetActive(true);
    Frames(1, 0.1);
    EXPECT_NEAR(height(disabled), 10.0f, 1e-3f);
    EXPECT_NEAR(height(hidden), 10.0f, 1e-3f);
}

TEST_F(LootTest, ARouletteChestOffTheTopRaisesRouletteIsCrashOthersLeaveSilently) {
    int crashes = 0;
    // This one is a single handler that is assigned, unlike the events with Subscribe, so a second
    // assignment replaces the first.
    EventManager::RouletteIsCrash = [&] { ++crashes; };
    loop->caveSpeed = 100.0f;
    // Both chests pass the limit in the first frame, at 10 against 5. The kind of chest sits in
    // the Chest component, as the loot type is the same for both.
    for (ChestType type : {ChestType::SmallChest, ChestType::ChestWithRoulette}) {
        Drop::Loot* loot = Make("Chest", LootType::Chest);
        loot->yDestroyPos = 5.0f;
        loot->GetGameObject()->AddComponent<Drop::Chest>()->type = type;
    }
    Frames(2, 0.1);
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(spawnerObject->ChildCount(), 0u);
}

TEST_F(LootTest, ATappedBoosterStaysAboveTheTop) {
    loop->caveSpeed = 100.0f;
    Drop::Loot* loot = Make("Boost", LootType::SpeedBooster);
    loot->yDestroyPos = 5.0f;
    const engine::Ref<engine::GameObject> obj(loot->GetGameObject());
    // The tap marks the boost as active, and that mark keeps it alive when 0.3 s of scrolling
    // would take it past 5.
    obj->SendMessage("PickUp");
    EXPECT_TRUE(loot->isActiveBoost);
    Frames(3, 0.1);
    EXPECT_TRUE(obj);
}

TEST_F(LootTest, TheBrilliantGoesToItsSlotWithOneIcon) {
    Drop::UniqRes* taken = nullptr;
    EventManager::PickUpUniq.Subscribe([&](Drop::UniqRes* u) { taken = u; });
    Drop::Loot* loot = Make("UniqRes", LootType::UniqRes);
    auto* gem = loot->GetGameObject()->AddComponent<Drop::UniqRes>();
    loot->GetGameObject()->SendMessage("PickUp");
    // The second tap must add neither an icon nor a living child, so both counts below stay at 1.
    loot->GetGameObject()->SendMessage("PickUp");
    EXPECT_EQ(taken, gem);
    EXPECT_EQ(Icons(loot->GetGameObject()).size(), 1u);
    EXPECT_EQ(loot->childAlive, 1);
}

TEST_F(LootTest, TheMagnetTakesAResourceWithoutThePointerOrStorageTest) {
    int booked = 0;
    EventManager::PickUpResources.Subscribe([&](Drop::Loot*, float) { ++booked; });
    // Either of these two settings would stop a tap, as the LootTaps rows show, but PickUpThisRes
    // does not ask about them.
    pointer.over = true;
    GameData::storageIsFull = true;
    Drop::Loot* loot = Make("Resource", LootType::Stone);
    loot->PickUpThisRes();
    // The alreadyTap flag still guards this path, so a repeated call books nothing.
    loot->PickUpThisRes();
    EXPECT_EQ(booked, 1);
    EXPECT_TRUE(loot->alreadyTap);

    // A resource turned gold is booked as a resource, and shown as one.
    double money = 0.0;
    EventManager::GiveMeMoney.Subscribe([&](double m) { money += m; });
    Drop::Loot* gold = Make("Resource", LootType::Stone);
    gold->lootCount = 3.0;
    gold->ResToGold();
    // A tap on the same loot would pay money and show a yellow sum. Here the count of 3 goes to
    // the storage event and appears in white.
    gold->PickUpThisRes();
    EXPECT_EQ(booked, 2);
    EXPECT_DOUBLE_EQ(money, 0.0);
    auto* text = Text(gold->GetGameObject());
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->count, 3.0);
    EXPECT_EQ(text->color, engine::Color::White());
    ASSERT_EQ(Icons(gold->GetGameObject()).size(), 1u);
    EXPECT_TRUE(Icons(gold->GetGameObject())[0]->isRes);
}

// ---- the drops ----

using Drops = LootTest;

TEST_F(Drops, AChestTapDispatchesByTypeAndDestroysIt) {
    int roulettes = 0;
    std::vector<Drop::Loot*> chests;
    EventManager::PickUpRoulette.Subscribe([&] { ++roulettes; });
    EventManager::PickUpChest.Subscribe([&](Drop::Loot* c) { chests.push_back(c); });
    Drop::Loot* gold = Make("Chest", LootType::Chest);
    gold->GetGameObject()->AddComponent<Drop::Chest>()->type = ChestType::MediumChest;
    Drop::Loot* roulette = Make("Chest", LootType::Chest);
    // PutRoulette turns the chest into a roulette one, whose tap raises PickUpRoulette and not
    // PickUpChest.
    roulette->GetGameObject()->AddComponent<Drop::Chest>()->PutRoulette();
    gold->GetGameObject()->SendMessage("PickUp");
    roulette->GetGameObject()->SendMessage("PickUp");
    EXPECT_EQ(chests, std::vector<Drop::Loot*>{gold});
    EXPECT_EQ(roulettes, 1);
    // No time passes in this frame. It only lets the destroyed chests go.
    Frames(1, 0.0);
    EXPECT_EQ(spawnerObject->ChildCount(), 0u);
}

TEST_F(Drops, ABoxOpensOnItsFifthTapAndIsBookedAtItsSkeletonsEnd) {
    std::vector<Drop::Loot*> booked;
    EventManager::PickUpResBox.Subscribe([&](Drop::Loot* box, bool isPickUp) {
        // The event also carries a flag, and only calls with it set count as a booking.
        if (isPickUp) booked.push_back(box);
    });
    Drop::Loot* loot = Make("ResBox", LootType::ResBox);
    auto* skeleton = loot->GetGameObject()->AddComponent<render2d::SkeletonAnimation>();
    for (const char* clip : {"idle_5", "5-4", "4-3", "3-2", "2-1"}) skeleton->DefineAnimation(clip, 0.2f);
    // The last clip runs for 0.5 s, longer than the others, and its end is the moment of booking.
    skeleton->DefineAnimation("1-0", 0.5f);
    auto* box = loot->GetGameObject()->AddComponent<Drop::ResBox>();
    box->boxSkeleton = skeleton;
    Frames(1, 0.01);
    EXPECT_EQ(skeleton->state.GetCurrent(0)->animation, "idle_5");
    const std::vector<std::string> clips{"5-4", "4-3", "3-2", "2-1"};
    for (const auto& clip : clips) {
        // No frame runs between these taps, so each new clip cuts off the one before. Such a cut
        // must not count as the box's end.
        loot->GetGameObject()->SendMessage("PickUp");
        EXPECT_FALSE(loot->alreadyTap);
        EXPECT_EQ(skeleton->state.GetCurrent(0)->animation, clip);
    }
    loot->GetGameObject()->SendMessage("PickUp");
    EXPECT_TRUE(loot->alreadyTap);
    EXPECT_EQ(box->boxHealth, 0);
    EXPECT_TRUE(booked.empty()) << "the replaced clip's end does not book";
    // After 0.4 s the 0.5 s clip is still running. The two frames after the extra tap bring it to
    // 0.6 s, so a tap that restarted the clip would delay the booking and fail the test.
    Frames(4, 0.1);
    EXPECT_TRUE(booked.empty());
    loot->GetGameObject()->SendMessage("PickUp");  // a tap after it opened does nothing
    EXPECT_EQ(box->boxHealth, 0);
    Frames(2, 0.1);
    EXPECT_EQ(booked, std::vector<Drop::Loot*>{loot});
}

TEST_F(Drops, ABoxLabelShowsTheCountAndRemovesTheBoxAtItsEnd) {
    Drop::Loot* loot = Make("ResBox", LootType::ResBox);
    auto* box = loot->GetGameObject()->AddComponent<Drop::ResBox>();
    Drop::Loot* kind = Make("Resource", LootType::Coal);
    kind->resImage = std::make_shared<ui::Sprite>();
    // Has to come before ShowLabel, because the label takes its icon from the resource in the box.
    // The label's text is the caller's.
    box->PutResourcesInBox(kind, 40);
    const engine::Ref<engine::GameObject> obj(loot->GetGameObject());
    Drop::ResBoxLabel* label = box->ShowLabel("40");
    EXPECT_EQ(label->GetGameObject()->Parent(), obj.Get());
    EXPECT_EQ(label->count, "40");
    EXPECT_EQ(label->icon, kind->resImage);
    // The message goes to the label, yet it is the whole box above it that must disappear.
    label->GetGameObject()->SendMessage("EndAnimation");
    Frames(1, 0.0);
    EXPECT_FALSE(obj);
}

TEST_F(Drops, ABarrelRaisesPickUpBarrelOnceOnItsFourthTap) {
    int barrels = 0;
    EventManager::PickUpBarrel.Subscribe([&] { ++barrels; });
    Drop::Loot* loot = Make("Boost", LootType::Barrel);
    auto* animator = loot->GetGameObject()->AddComponent<render2d::Animator>();
    animator->AddState(render2d::AnimationClip("Idle", 0.0f));
    animator->AddState(render2d::AnimationClip("BarrelAnimation", 0.3f));
    loot->GetGameObject()->AddComponent<Drop::Barrel>();
    // The first three taps only play the shaking clip.
    for (int tap = 1; tap <= 3; ++tap) {
        loot->GetGameObject()->SendMessage("PickUp");
        EXPECT_EQ(barrels, 0);
        EXPECT_TRUE(animator->IsInState("BarrelAnimation"));
    }
    loot->GetGameObject()->SendMessage("PickUp");
    // No frame has run since the fourth tap, so the barrel still gets this one and has to ignore
    // it itself.
    loot->GetGameObject()->SendMessage("PickUp");
    EXPECT_EQ(barrels, 1);
    Frames(1, 0.0);
    EXPECT_EQ(spawnerObject->ChildCount(), 0u);
}

TEST_F(Drops, TheGoldBoosterConvertsIsExtendedShortenedAndEnds) {
    Drop::Loot* res = Make("Resource", LootType::Stone);
    Drop::Loot* other = Make("Chest", LootType::Chest);
    // The Booster component holds the settings, here 10 s, and GoldBooster keeps its own running
    // time, which the checks below read.
    const auto makeBooster = [this] {
        Drop::Loot* loot = Make("Boost", LootType::GoldBooster);
        loot->GetGameObject()->AddComponent<Drop::Booster>()->workTime = 10.0f;
        return loot->GetGameObject()->AddComponent<Drop::GoldBooster>();
    };
    Drop::GoldBooster* first = makeBooster();
    first->GetGameObject()->SendMessage("PickUp");
    EXPECT_TRUE(GameData::goldBoosterIsActive);
    EXPECT_TRUE(res->goldState);
    // Only resources turn to gold, so the chest under the same spawner is left alone.
    EXPECT_FALSE(other->goldState);
    // With its collider off, the running booster can no longer be hit by a tap.
    EXPECT_FALSE(first->GetComponent<render2d::BoxCollider2D>()->Enabled());

    Drop::GoldBooster* second = makeBooster();
    const engine::Ref<engine::GameObject> secondObject(second->GetGameObject());
    // The second booster hands its 10 s to the first, making 20, and is then removed.
    second->GetGameObject()->SendMessage("PickUp");
    EXPECT_DOUBLE_EQ(first->workTime, 20.0) << "a second one extends the running one";
    Frames(1, 0.0);
    EXPECT_FALSE(secondObject);
    // Time spent away is taken off the running booster: 20 - 15 = 5.
    EventManager::ReloadTickEvent(15.0);
    EXPECT_DOUBLE_EQ(first->workTime, 5.0);

    const engine::Ref<engine::GameObject> firstObject(first->GetGameObject());
    // Of the 5 s left, four frames use up 4 and the booster still runs. Two more go past the end,
    // which clears the flag and removes the object.
    Frames(4, 1.0);
    EXPECT_TRUE(GameData::goldBoosterIsActive);
    Frames(2, 1.0);
    EXPECT_FALSE(GameData::goldBoosterIsActive);
    EXPECT_FALSE(firstObject);
    EventManager::ReloadTickEvent(1.0);  // reaches no booster that is gone
    EXPECT_TRUE(res->goldState) << "a resource turned gold stays gold";
}

TEST_F(Drops, TheWildFarmRunsItsWorkTimeThenStops) {
    std::vector<float> used;
    int stops = 0;
    // The event passes the multiplier first and the work time second.
    EventManager::WildFarmBoostUsed.Subscribe([&](float m, float t) { used = {m, t}; });
    EventManager::WildFarmBoostStop.Subscribe([&] { ++stops; });
    Drop::Loot* loot = Make("Boost", LootType::WildFarm);
    auto* booster = loot->GetGameObject()->AddComponent<Drop::Booster>();
    booster->workTime = 2.0f;
    booster->multiplier = 3.0f;
    loot->GetGameObject()->AddComponent<Drop::WildFarm>();
    const engine::Ref<engine::GameObject> obj(loot->GetGameObject());
    obj->SendMessage("PickUp");
    // A second tap must not start another run, so a single stop is expected at the end.
    obj->SendMessage("PickUp");
    EXPECT_EQ(used, (std::vector<float>{3.0f, 2.0f}));
    EXPECT_TRUE(GameData::wildFarmMode);
    // The checks at 1.9 s and 2.1 s sit on either side of the 2 s end, so small rounding errors in
    // the summed frame times do not matter.
    Frames(19, 0.1);
    EXPECT_EQ(stops, 0);
    Frames(2, 0.1);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(GameData::wildFarmMode);
    EXPECT_FALSE(obj);
}

// ---- the magnet ----

class Magnet : public LootTest {
protected:
    void SetUp() override {
        LootTest::SetUp();
        EventManager::PickUpResources.Subscribe([this](Drop::Loot* l, float) {
            taken.push_back(l->GetGameObject()->Position().y);
            times.push_back(engine::Time::Seconds());
        });
    }
    Drop::Magnet* Use(float workTime) {
        // The magnet is kept under its own parent, outside the spawner whose children it searches.
        Drop::Loot* loot = Make("Boost", LootType::Magnet, -500.0f, engine::GameObject::Create("boosters"));
        loot->GetGameObject()->AddComponent<Drop::Booster>()->workTime = workTime;
        auto* magnet = loot->GetGameObject()->AddComponent<Drop::Magnet>();
        // The last two numbers bound x, and a resource at 450 is used below to test that edge.
        magnet->confines = Confines(-10.0f, 150.0f, -450.0f, 450.0f);
        loot->GetGameObject()->SendMessage("PickUp");
        return magnet;
    }
    std::vector<float> taken;
    std::vector<double> times;
};

TEST_F(Magnet, AResourceAtTheTopStopsThePassAndOnesBelow500AreLeft) {
    // The one at 450 is too low to be taken and 1700 is where the pass stops, so only 700 remains.
    // The 1 s of frames stays well within the 3 s work time.
    for (float y : {450.0f, 700.0f, 1700.0f}) Make("Resource", LootType::Stone, y);
    Use(3.0f);
    Frames(20, 0.05);
    EXPECT_EQ(taken, std::vector<float>{700.0f});
}

TEST_F(Magnet, ResourcesAreTakenLowestFirstOneStepApart) {
    // Made out of order on purpose, so the ascending result must come from the magnet's own
    // sorting.
    for (float y : {1000.0f, 600.0f, 800.0f}) Make("Resource", LootType::Stone, y);
    // Standing exactly on the x edge counts as outside, so 900 is missing from the result.
    Make("Resource", LootType::Stone, 900.0f)->GetGameObject()->SetPosition({450.0f, 900.0f, 1.0f});  // on the edge
    Use(3.0f);
    Frames(20, 0.05);
    ASSERT_EQ(taken, (std::vector<float>{600.0f, 800.0f, 1000.0f}));
    EXPECT_NEAR(times[1] - times[0], 0.05, 1e-6);
    EXPECT_NEAR(times[2] - times[1], 0.05, 1e-6);
}

TEST_F(Magnet, AnEmptySearchRepeatsAndAFullStoragePausesIt) {
    Use(5.0f);
    // These frames find nothing to take, and the magnet must keep searching afterwards instead of
    // giving up.
    Frames(4, 0.05);
    GameData::storageIsFull = true;
    Make("Resource", LootType::Stone, 600.0f);
    Frames(10, 0.05);
    EXPECT_TRUE(taken.empty());
    // The resource was there during the whole pause, and the magnet resumes by itself within three
    // steps once there is room.
    GameData::storageIsFull = false;
    Frames(3, 0.05);
    EXPECT_EQ(taken, std::vector<float>{600.0f});
}

TEST_F(Magnet, ItGoesAfterItsWorkTime) {
    Drop::Magnet* magnet = Use(1.5f);
    const engine::Ref<engine::GameObject> obj(magnet->GetGameObject());
    // Only the picture goes at the tap. The object has to live on, because it carries the magnet
    // until its time is up.
    EXPECT_FALSE(obj->GetComponent<render2d::SpriteRenderer>()->Enabled());
    // At 1.4 s the 1.5 s are not over yet, and at 1.6 s they are.
    Frames(14, 0.1);
    EXPECT_TRUE(obj);
    Frames(2, 0.1);
    EXPECT_FALSE(obj);
}

}  // namespace

/*
 * Runs the real garage against the real drill, joined by the adapter that turns levels into part
 * templates. An upgrade starts in the garage, passes through the adapter to the drill, and comes
 * back as upgrade-state events that let the next queued swap begin. The tests read the result from
 * the `Detail` on the mounted parts, from the recorded events and from the optional garage
 * picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/drill/Detail.h"
#include "game/core/garage/DrillGarageAdapter.h"
#include "game/core/garage/Garage.h"
#include "tests/game/core/drill/DrillFixture.h"

namespace {

using namespace drilltest;
using GarageComponent = Korvel::Delvmar::Garage;
using Korvel::Delvmar::DrillGarageAdapter;

// The garage on the drill as the scene builds it, through the adapter over its templates.
class GarageOnDrill : public DrillTest {
protected:
    void SetUp() override {
        DrillTest::SetUp();
        adapter = engine::GameObject::Create("GarageDrillAdapter")->AddComponent<DrillGarageAdapter>();
        adapter->drill = drill;
        adapter->SetTemplates(scene.templates);
        auto* root = engine::GameObject::Create("Garage");
        // The root stays inactive until the drill and loop references are set, so that the garage
        // is already wired when it becomes active.
        root->SetActive(false);
        garage = root->AddComponent<GarageComponent>();
        garage->drill = engine::Ref<engine::Component>(adapter);
        garage->gameController = game;
        root->SetActive(true);
        // Records the start (true) and end (false) of animated swaps, in order; a silent swap adds
        // nothing.
        EventManager::UpgradeState.Subscribe([this](bool up) { states.push_back(up); });

    }
    // Reads the level from the mounted part itself rather than from the garage's list, so it shows
    // what was really swapped in. The part must carry a `Detail`.
    int32_t Level(engine::Component* part) { return part->GetComponent<Detail>()->lvl; }

    DrillGarageAdapter* adapter = nullptr;
    GarageComponent* garage = nullptr;
    std::vector<bool> states;
};

TEST_F(GarageOnDrill, ASilentUpgradePutsTheNextTemplateOnTheDrill) {
    garage->lvlList = {10, 5, 1, 1};
    storage->money = 1e9;
    garage->UpgradeGold(1);
    EXPECT_EQ(garage->lvlList[1], 6);
    EXPECT_EQ(Level(drill->boer.Get()), 6);
    // Template rows count from zero, so level 6 is row 5; its speed per minute is divided by 60
    // for the loop.
    EXPECT_FLOAT_EQ(game->boerSpeed, static_cast<float>(details.boer[5].drillSpeed / 60.0));
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(game->GetPauseState());
}

TEST_F(GarageOnDrill, APacksAnimatedSwapsRunOneAfterAnotherOnTheDrill) {
    garage->lvlList = {5, 5, 5, garage->maxLvl};
    // The amounts are in part order: two engine levels and one storage level. The storage is
    // already at its last level, yet its swap is still played.
    EventManager::BuyDetailPackEvent({2, 0, 0, 1});
    EXPECT_EQ(states, std::vector<bool>{true});
    EXPECT_EQ(garage->QueuedSwaps(), 1u);
    // No end step clears the state of the swap that follows it.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1, 0.125);
        ASSERT_EQ(drill->isUpState, drill->setDetailState) << "frame " << frame;
    }
    EXPECT_EQ(states, (std::vector<bool>{true, false, true, false}));
    EXPECT_FALSE(garage->SwapRunning());
    EXPECT_EQ(Level(drill->engine.Get()), 7);
    EXPECT_EQ(Level(drill->storage.Get()), garage->maxLvl);
    EXPECT_EQ(Level(drill->boer.Get()), 1);  // counted, not swapped
    EXPECT_FALSE(drill->isUpState);
}

TEST_F(GarageOnDrill, UpgradesAndTheLoadRedrawTheGaragesDrillPicture) {
    auto* picture = BuildDrillPicture(nullptr, settings);
    adapter->uiDrilla = picture;
    garage->lvlList = {10, 4, 1, 1};
    storage->money = 1e9;
    garage->UpgradeGold(1);  // level 5 starts band 2
    ASSERT_TRUE(picture->boer->GetSprite());
    EXPECT_EQ(picture->boer->GetSprite()->name, "drill_boer_2");
    // The levels count from one: engine 8 is picture level 7 and band 3, bit 2 is picture level 1
    // and band 1.
    adapter->SetAllPictureDetails({8, 2, 2, 2});
    EXPECT_EQ(picture->boer->GetSprite()->name, "drill_boer_1");
    EXPECT_EQ(picture->engine->ShownSkeleton(), "drill_engine_3");
}

TEST_F(GarageOnDrill, TheLoadAndTheFirstLaunchGoThroughTheTemplatesOfTheLevels) {
    EXPECT_TRUE(adapter->HasHullFor(1));
    EXPECT_FALSE(adapter->HasHullFor(100000));
    // The order is engine, bit, ladles, storage, and the four different levels would expose a
    // mix-up.
    EXPECT_TRUE(adapter->SwapDetailOnLoad({6, 5, 4, 3}));
    EXPECT_EQ(Level(drill->boer.Get()), 5);
    EXPECT_EQ(Level(drill->ladles.Get()), 4);
    EXPECT_EQ(Level(drill->storage.Get()), 3);
    EXPECT_EQ(Level(drill->engine.Get()), 6);
    // The engine level decides for the whole load: without a hull for it the call returns false
    // and the bit stays at 5, although level 1 was valid for it.
    EXPECT_FALSE(adapter->SwapDetailOnLoad({100000, 1, 1, 1}));  // no hull: nothing
    adapter->SwapBoer(100000, 1, false);                          // no template: nothing
    EXPECT_EQ(Level(drill->boer.Get()), 5);
}

}  // namespace

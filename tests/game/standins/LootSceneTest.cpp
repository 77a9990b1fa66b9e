/*
 * Builds the loot pieces and the mining loop together and checks that they work as one: the
 * spawner fills the shaft, the storage learns its first resource, a tapped resource is booked and
 * later disappears, and the full-storage flag follows the reported percentage. Setup needs the
 * configuration first, then the loot, then the loop. Most contact between the two runs through
 * EventManager events and GameData, so the tests raise an event or run frames and then read the
 * state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/drop/Booster.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/storage/StorageController.h"
#include "game/core/state/GameData.h"
#include "game/standins/LootScene.h"
#include "game/standins/LootStandIns.h"
#include "game/standins/MiningLoopScene.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

const std::filesystem::path kSource(DELVMAR_SOURCE_DIR);

class LootScene : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::ifstream in(kSource / "assets" / "defaults" / "game_config.json");
        std::stringstream text;
        text << in.rdbuf();
        LocalizeAndConfigPas::SetConfigurationFile(text.str());
        const auto settings = engine::ReadFile(kSource / "assets" / "settings" / "main_scene.json");
        ASSERT_TRUE(settings);
        std::vector<std::string> problems;
        loot = BuildLoot(LootSceneSettings::Parse(*settings, &problems), GameConfigurationManager::Instance());
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
        // The loop is handed none of the loot pieces, yet after a few frames its game must hold
        // this very spawner.
        loop = BuildMiningLoop(ReadMainSceneSettings(kSource / "assets" / "settings" / "main_scene.json"));
    }
    LootPieces loot;
    MiningLoopPieces loop;
};

TEST_F(LootScene, TheSpawnerFillsTheShaftOfAFreshGameAndTheStorageKnowsStone) {
    const auto& config = GameConfigurationManager::Instance();
    // The sizes are asserted before the elements are read by index.
    ASSERT_EQ(loot.resources.size(), config.resourcesData.resources.size());
    EXPECT_EQ(loot.resources[0]->type, LootType::Stone);
    ASSERT_EQ(loot.boosters.size(), config.boostersData.boosters.size());
    EXPECT_EQ(loot.boosters[0]->GetComponent<Drop::Loot>()->type, LootType::SpeedBooster) << "the click row";
    EXPECT_EQ(loot.boosters[1]->GetComponent<Drop::Loot>()->type, LootType::GoldBooster);
    Frames(2, 0.1);
    // The cast brings both sides to the interface type, so the same object is compared through the
    // same kind of pointer.
    EXPECT_EQ(loop.game->GetSpawner(), static_cast<ILoopSpawner*>(loot.spawner));
    EXPECT_FLOAT_EQ(loot.boosters[0]->dropChance, 0.0f);
    EXPECT_FALSE(loot.spawner->GetGameObject()->Children().empty()) << "a new game's field";
    ASSERT_FALSE(loop.storage->knownRes.empty());
    EXPECT_EQ(loop.storage->knownRes.front(), loot.resources[0]);
    EXPECT_NE(loop.game->resTapReact.Get(), nullptr);
    EXPECT_NE(loop.game->resTapTextReact.Get(), nullptr);
}

TEST_F(LootScene, ATappedResourceIsBookedAndGoesWhenItsPlainIconArrives) {
    Frames(2, 0.1);
    engine::GameObject* res = nullptr;
    for (auto* child : loot.spawner->GetGameObject()->Children())
        if (child->CompareTag("Resource")) res = child;
    ASSERT_NE(res, nullptr);
    // This reference turns empty once the object is destroyed, where the plain pointer would
    // dangle.
    const engine::Ref<engine::GameObject> obj(res);
    int booked = 0;
    EventManager::PickUpResources.Subscribe([&](Drop::Loot*, float) { ++booked; });
    res->SendMessage("PickUp");
    EXPECT_EQ(booked, 1);
    // After 0.2 s the resource must still exist although it is already booked; by 0.6 s in all it
    // must be gone.
    Frames(2, 0.1);
    EXPECT_TRUE(obj);
    Frames(4, 0.1);
    EXPECT_FALSE(obj);
}

TEST_F(LootScene, AFullStorageIsExactlyOneHundredPercent) {
    Frames(1, 0.1);
    // The order tests both directions: 99 leaves the flag down, 100 raises it, and 0 must lower it
    // again.
    for (auto [perc, full] : {std::pair{99, false}, std::pair{100, true}, std::pair{0, false}}) {
        EventManager::FullStorageEvent(perc);
        EXPECT_EQ(GameData::storageIsFull, full) << perc;
    }
}

}  // namespace

/*
 * Builds the economy scene on the shipped configuration and follows one resource through it: a
 * stone made by the test is stocked, shown in a storage row, sold for money and then saved. The
 * fixture hands over the configuration before the test body builds the scene. The save is then
 * searched for the storage's list, compared with the configured capacity, and for the gem slot's
 * list in its empty state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/scene/Economy.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

std::string ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EconomySceneTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        LocalizeAndConfigPas::SetConfigurationFile(ShippedConfig());
    }
};

TEST_F(EconomySceneTest, TheBuiltSceneSavesTheShippedCapacityAnEmptyGemSlotAndGivesKindsRows) {
    const EconomyPieces scene = BuildEconomy();
    ASSERT_NE(scene.storage, nullptr);
    EXPECT_FALSE(scene.storageWindow->ActiveSelf());
    Frames(1, 0.02);
    auto* stone = engine::GameObject::Create("Stone")->AddComponent<Drop::Loot>();
    // Unlocked, two in stock at 5 each: the row has to show 2 as its count and 2 * 5 = 10 as its
    // sale price, and the sale has to leave 10 as the money.
    stone->isUnlock = true;
    stone->lootCount = 2;
    stone->lootPrice = 5;
    scene.storage->AddKnownRes(stone);
    StorageUnit* row = scene.storage->UnitOf(stone);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetGameObject()->Parent(), scene.storage->boxForRes.Get());
    EXPECT_EQ(row->GetGameObject()->SiblingIndex(), 1u);
    EXPECT_FALSE(row->BlockState());
    EXPECT_EQ(row->resName->GetText(), "RES_STONE");
    scene.storage->Income(1.0f);
    EXPECT_EQ(row->resCount->GetText(), "2");
    EXPECT_EQ(row->saleResPrice->GetText(), "10");
    row->saleResButton->onClick.Invoke();
    EXPECT_EQ(scene.storage->money, 10);
    EXPECT_EQ(scene.storage->goldTextInStorage->GetText(), "10");

    // Two subscribers to the save event, in step with the two lists expected in the save below.
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 2);
    EventManager::SaveGameEvent();
    ASSERT_EQ(Save::SaveCreator::AssembledCount(), 1u);
    const Json& lists = Save::SaveCreator::save()["save"];
    const double capacity = GameConfigurationManager::Instance().detailData.storage[0].capacity;
    ASSERT_EQ(lists.size(), 2u);
    // Both stay null when their list is absent. A null Json has size 0, so an absent storage list
    // stops the test before storage[1] is read.
    Json storage, gem;
    for (const Json& list : lists) {
        if (list.contains("S")) storage = list["S"];
        if (list.contains("brrsk")) gem = list["brrsk"];
    }
    ASSERT_EQ(storage.size(), 4u);
    EXPECT_EQ(storage[1], (Json{{"stock", capacity}}));
    EXPECT_EQ(gem, Json::parse(R"([{"risk": false}])"));
}

}  // namespace

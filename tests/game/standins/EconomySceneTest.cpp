/*
 * Tests the simple replacements for adverts and the chest popup, and the economy scene with its
 * storage. The advert tests put a scripted service behind the component: a request raised through
 * EventManager opens a show, and the test later picks its outcome, while GameData holds the shared
 * loading flag and the seconds without adverts. The scene test follows one resource from its row
 * in the storage window through a sale to the saved lists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/standins/EconomyScene.h"
#include "game/standins/StandInAdvert.h"
#include "game/standins/StandInPopups.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// If the file cannot be opened nothing is copied, so the result is empty text and not an error.
std::string ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Adverts whose outcome the test scripts: each show waits for Finish.
class ScriptedAdverts : public IRewardedAdverts {
public:
    bool IsRewardedAdsAvailable() override { return available; }
    // Keeps only the latest show's callbacks; a second show before Finish would overwrite the
    // first one's.
    void ShowRewarded(Block<> onSuccess, Block<> onSkip, FailBlock onFail) override {
        ++shows;
        success = std::move(onSuccess);
        skip = std::move(onSkip);
        fail = std::move(onFail);
    }
    enum class Outcome { Completed, Skipped, Failed };
    // Runs exactly one stored callback. It needs a show to have come first, since the callbacks
    // start out empty.
    void Finish(Outcome outcome) {
        if (outcome == Outcome::Completed) success();
        if (outcome == Outcome::Skipped) skip();
        if (outcome == Outcome::Failed) fail(-2, "no advert");
    }
    bool available = true;
    int shows = 0;
    Block<> success, skip;
    FailBlock fail;
};

class StandInAdvertTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        advert = engine::GameObject::Create("Advert")->AddComponent<StandInAdvert>();
        // The component only points at the scripted service, which the fixture owns.
        advert->adverts = &ads;
        EventManager::RewardedAdvertiseStatus.Subscribe([this](bool state) { statuses.push_back(state); });
    }
    StandInAdvert* advert = nullptr;
    ScriptedAdverts ads;
    std::vector<bool> statuses;
};

TEST_F(StandInAdvertTest, TheRewardRunsOnlyAfterACompletedAdvertAndTheLoadFlagCoversTheAdvert) {
    using Outcome = ScriptedAdverts::Outcome;
    const std::pair<Outcome, int> cases[] = {{Outcome::Completed, 1}, {Outcome::Skipped, 0}, {Outcome::Failed, 0}};
    for (const auto& [outcome, rewards] : cases) {
        int paid = 0;
        // The loading flag must already be down when the reward runs, so a reward may itself
        // depend on no advert being under way.
        EventManager::CallRewardedAdvertWithActionEvent([&] {
            EXPECT_FALSE(GameData::AdvertiseLoad);
            ++paid;
        });
        EXPECT_TRUE(GameData::AdvertiseLoad);
        // Raised while the first advert is open and must be dropped. Were its action to run, paid
        // would jump by 100 and miss the expected 0 or 1.
        EventManager::CallRewardedAdvertWithActionEvent([&] { paid += 100; });  // one advert at a time
        ads.Finish(outcome);
        EXPECT_EQ(paid, rewards);
        EXPECT_FALSE(GameData::AdvertiseLoad);
    }
    // One show for each of the three outcomes; the three requests made while an advert was open
    // added none.
    EXPECT_EQ(ads.shows, 3);
    EventManager::CallRewardedAdvertEvent();  // no action: just the advert
    EXPECT_EQ(ads.shows, 4);
    ads.Finish(Outcome::Completed);
}

TEST_F(StandInAdvertTest, SecondsWithoutAdvertsCountAndTheAvailabilityIsRaisedEveryFrame) {
    Frames(3, 0.5);
    // Three frames of 0.5 s make 1.5 s.
    EXPECT_DOUBLE_EQ(GameData::withoutAdv, 1.5);
    ads.available = false;
    Frames(1, 0.5);
    EXPECT_EQ(statuses, (std::vector<bool>{true, true, true, false}));
    // The request clears the counter, which stood at 2.0 s after the fourth frame, even though no
    // advert is available.
    EventManager::CallRewardedAdvertEvent();
    EXPECT_EQ(GameData::withoutAdv, 0);
}

TEST_F(StandInAdvertTest, WithoutAnAdsFeatureNothingRuns) {
    advert->adverts = nullptr;  // and the registry has no ads feature
    int paid = 0;
    EventManager::CallRewardedAdvertWithActionEvent([&] { ++paid; });
    Frames(1, 0.5);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(GameData::AdvertiseLoad);
    EXPECT_EQ(statuses, std::vector<bool>{false});
}

class EconomySceneTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        LocalizeAndConfigPas::SetConfigurationFile(ShippedConfig());
    }
};

TEST_F(EconomySceneTest, TheBuiltSceneSavesTheShippedCapacityAnEmptyGemSlotAndGivesKindsRows) {
    const EconomyScene scene = BuildEconomy();
    ASSERT_NE(scene.storage, nullptr);
    EXPECT_FALSE(scene.storageWindow->ActiveSelf());
    Frames(1, 0.02);
    auto* stone = engine::GameObject::Create("Stone")->AddComponent<Drop::Loot>();
    // Two pieces at a price of 5 each: the row must offer 10, and selling it must bring the money
    // from nothing to 10.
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
    // The sale goes through the button, so the wiring from the row back to the storage is tested
    // as well.
    row->saleResButton->onClick.Invoke();
    EXPECT_EQ(scene.storage->money, 10);
    EXPECT_EQ(scene.storage->goldTextInStorage->GetText(), "10");

    // The two subscribers match the two lists expected below, "S" and "brrsk", which end up in one
    // assembled save.
    EXPECT_EQ(EventManager::GetSaveSubscribersCount(), 2);
    EventManager::SaveGameEvent();
    ASSERT_EQ(Save::SaveCreator::AssembledCount(), 1u);
    const Json& lists = Save::SaveCreator::save()["save"];
    const double capacity = GameConfigurationManager::Instance().detailData.storage[0].capacity;
    ASSERT_EQ(lists.size(), 2u);
    Json storage, gem;
    // Lists are found by key, so the order in which the subscribers saved does not matter.
    for (const Json& list : lists) {
        if (list.contains("S")) storage = list["S"];
        if (list.contains("brrsk")) gem = list["brrsk"];
    }
    ASSERT_EQ(storage.size(), 4u);
    // The position inside the "S" list does matter. The outer parentheses keep the preprocessor
    // from splitting the argument at the comma within the braces.
    EXPECT_EQ(storage[1], (Json{{"stock", capacity}}));
    EXPECT_EQ(gem, Json::parse(R"([{"risk": false}])"));
}

TEST_F(EconomySceneTest, TheChestStandInLogsAndTakesThePlainReward) {
    auto* popup = engine::GameObject::Create("Popup")->AddComponent<StandInChestPopup>();
    int caught = 0, advert = 0;
    // Both callbacks are given, but the popup must call the plain one right away and leave the
    // advert one alone.
    popup->OpenChestWithGold(ChestType::SmallChest, true, "10", [&] { ++caught; }, [&] { ++advert; }, "60");
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(advert, 0);
}

}  // namespace

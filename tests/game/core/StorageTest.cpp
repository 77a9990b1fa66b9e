#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/drop/Chest.h"
#include "game/core/events/EventManager.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Drop::Loot;
using Json = nlohmann::ordered_json;

Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

struct ChestCall {
    ChestType type = ChestType::noneType;
    bool withAdvert = false;
    std::string gold, goldX6;
    Block<> action, advAction;
};

class FakeChestPopup : public IChestPopup {
public:
    void OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount, Block<> action,
                           Block<> advAction, const std::string& goldCountX6) override {
        calls.push_back({chestType, withAdvert, goldCount, goldCountX6, std::move(action), std::move(advAction)});
    }
    std::vector<ChestCall> calls;
};

class Storage : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseConfig(ShippedConfig());
        EventManager::FullStorage.Subscribe([this](int32_t perc) { fills.push_back(perc); });
    }
    void UseConfig(const Json& config) {
        GameConfigurationManager::ResetForTests();
        LocalizeAndConfigPas::SetConfigurationFile(config.dump());
        ASSERT_FALSE(GameConfigurationManager::Instance().UsesDefault());
    }
    StorageController* MakeStorage() {
        auto* storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
        storage->pickUpChestAlert = &popup;
        return storage;
    }
    // A resource template of a kind.
    Loot* Kind(LootType type, double count, double price, bool unlocked = true) {
        auto* loot = engine::GameObject::Create(ToString(type))->AddComponent<Loot>();
        loot->type = type;
        loot->lootCount = count;
        loot->lootPrice = price;
        loot->isUnlock = unlocked;
        return loot;
    }
    // A tapped cave object of a kind.
    void Tap(LootType type, double count) {
        auto* tapped = Kind(type, count, 0);
        EventManager::PickUpResourcesEvent(tapped);
    }
    static double SumOfKinds(const StorageController& s) {
        return std::accumulate(s.lootDictionary.begin(), s.lootDictionary.end(), 0.0,
                               [](double sum, const auto& entry) { return sum + entry.second; });
    }

    FakeChestPopup popup;
    std::vector<int32_t> fills;
};

TEST_F(Storage, TapCreditsTheRoundedAmountAtMostTheRoomLeftToKindAndTotalAlike) {
    struct Case {
        double before, lootCount;
        double credited, correction;
    };
    const Case cases[] = {
        {97, 10, 3, 7},   // three units of room
        {0, 2.5, 2, 0},   // halves go to the even neighbour
        {0, 3.5, 4, 0},
        {99.5, 3, 0.5, 2.5},  // a fractional room fills the storage exactly
        {100, 4, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", tap " << c.lootCount);
        auto* storage = MakeStorage();
        auto* stone = Kind(LootType::Stone, 1, 1);
        storage->AddKnownRes(stone);
        ASSERT_EQ(storage->storageStock, 100);
        storage->lootDictionary[0].second = storage->resCount = c.before;
        Tap(LootType::Stone, c.lootCount);
        EXPECT_DOUBLE_EQ(storage->AmountOf(stone), c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->resCount, c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->correction, c.correction);
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

TEST_F(Storage, ANegativeNotANumberOrHugeYieldNeverBreaksTheTotal) {
    const std::pair<double, double> cases[] = {{-5, 0}, {std::nan(""), 0}, {1e300, 100}};
    for (const auto& [lootCount, stored] : cases) {
        auto* storage = MakeStorage();
        auto* stone = Kind(LootType::Stone, 1, 1);
        storage->AddKnownRes(stone);
        Tap(LootType::Stone, lootCount);
        EXPECT_EQ(storage->AmountOf(stone), stored) << lootCount;
        EXPECT_EQ(storage->resCount, stored) << lootCount;
        EXPECT_EQ(fills.back(), static_cast<int32_t>(stored)) << lootCount;
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

TEST_F(Storage, TotalStaysTheSumOfTheKindsUntilFullAndAnUnknownKindCreditsNothing) {
    auto* storage = MakeStorage();
    storage->AddKnownRes(Kind(LootType::Stone, 1.3, 1));
    storage->AddKnownRes(Kind(LootType::Coal, 0.7, 1));
    storage->SetLocationMultiplier(1.5f);
    Tap(LootType::Iron, 50);  // not known: nothing is stored
    EXPECT_EQ(storage->resCount, 0);
    EXPECT_EQ(fills.back(), 0);
    for (int second = 0; second < 200; ++second) {
        storage->Income(1.0f);
        Tap(LootType::Coal, 2.5);
        ASSERT_DOUBLE_EQ(storage->resCount, SumOfKinds(*storage)) << "second " << second;
    }
    EXPECT_DOUBLE_EQ(storage->resCount, storage->storageStock);
    EXPECT_FALSE(storage->CheckFreeSpace());
    // Selling everything empties the storage for good: no unsellable remainder keeps it full.
    storage->SaleAll(storage->knownRes[0]);
    storage->SaleAll(storage->knownRes[1]);
    EXPECT_EQ(storage->resCount, 0);
    EXPECT_EQ(fills.back(), 0);
}

TEST_F(Storage, FullStorageIncomeCreditsNothingAndAnnouncesFullOncePerKnownKind) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 100, 1);
    auto* coal = Kind(LootType::Coal, 5, 1);
    storage->AddKnownRes(stone);
    storage->AddKnownRes(coal);
    storage->Income(1.0f);
    ASSERT_EQ(storage->resCount, 100);
    fills.clear();
    storage->Income(1.0f);
    EXPECT_EQ(fills, (std::vector<int32_t>{100, 100}));
    EXPECT_EQ(storage->AmountOf(stone), 100);
    EXPECT_EQ(storage->AmountOf(coal), 0);
    EXPECT_EQ(stone->lootCount, 100);  // income never changes a template
}

TEST_F(Storage, TapAppliesClickFactorsToTheTappedObjectAndNothingInWildFarmMode) {
    auto* storage = MakeStorage();
    storage->AddKnownRes(Kind(LootType::Stone, 1, 1));
    EventManager::ClickBoostUsedEvent(3.0f, 10.0f);
    GameData::actualClickMultiplier = 2.0f;
    auto* tapped = Kind(LootType::Stone, 1.5, 0);
    EventManager::PickUpResources.Raise(tapped, 2.0f);
    EXPECT_EQ(tapped->lootCount, 9);  // the floating number shows the multiplied yield
    EXPECT_EQ(storage->resCount, 18);
    EventManager::ClickBoostStopEvent();
    GameData::wildFarmMode = true;
    Tap(LootType::Stone, 5);
    EXPECT_EQ(storage->resCount, 18);
}

TEST_F(Storage, SpendMoneyReturnsTheMissingAmountAndChangesNothingThen) {
    struct Case {
        double balance, spend, result, after;
    };
    const Case cases[] = {{60, 100, 40, 60}, {60, 60, 0, 0}, {60, 25, 0, 35}};
    for (const auto& c : cases) {
        auto* storage = MakeStorage();
        EventManager::GiveMeMoneyEvent(c.balance);
        EXPECT_EQ(storage->SpendMoneyInfo(c.spend), c.result == 0);
        EXPECT_EQ(storage->SpendMoney(c.spend), c.result) << c.spend;
        EXPECT_EQ(storage->money, c.after) << c.spend;
        EXPECT_EQ(GameData::goldCount, c.after);
        engine::DestroyImmediate(storage->GetGameObject());
    }
    auto* storage = MakeStorage();
    EventManager::GiveMeMoneyEvent(10);
    EventManager::TakeMyMoneyEvent(11);  // a take beyond the balance changes nothing
    EXPECT_EQ(storage->money, 10);
    EventManager::TakeMyMoneyEvent(4);
    EXPECT_EQ(storage->money, 6);
}

TEST_F(Storage, SalesPayTheSubscriptionFactorAndTheOfferDoublesOnlyUnlockedKinds) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 10, 4);
    auto* coal = Kind(LootType::Coal, 10, 4, false);
    storage->AddKnownRes(stone);
    storage->AddKnownRes(coal);
    EventManager::SubscribeEvent(true);
    storage->Income(1.0f);
    storage->SaleAll(stone);
    EXPECT_EQ(storage->money, 60);
    EXPECT_EQ(storage->resCount, 10);
    storage->Income(1.0f);
    storage->SaleAllResources();
    EXPECT_EQ(storage->money, 180);
    EXPECT_EQ(storage->AmountOf(coal), 20);  // locked kinds keep their amounts
    EXPECT_EQ(storage->resCount, 20);
    EventManager::SubscribeEvent(false);
    storage->Income(1.0f);
    storage->SaleAll(stone);
    EXPECT_EQ(storage->money, 220);
}

TEST_F(Storage, UpStorageReadsItsRowAndTheLastRowBeyondTheList) {
    const auto& rows = GameConfigurationManager::Instance().detailData.storage;
    ASSERT_GE(rows.size(), 2u);
    const int32_t last = static_cast<int32_t>(rows.size());
    const std::pair<int32_t, size_t> cases[] = {{0, 0}, {1, 0}, {-3, 0}, {2, 1}, {last, rows.size() - 1}, {last + 1, rows.size() - 1},
                                                {1000000, rows.size() - 1}};
    auto* storage = MakeStorage();
    for (const auto& [lvl, row] : cases) {
        EventManager::UpStorageEvent(lvl);
        EXPECT_EQ(storage->storageStock, rows[row].capacity) << lvl;
        EXPECT_EQ(storage->storageLvl, static_cast<int32_t>(row)) << lvl;
    }
}

TEST_F(Storage, ACapacityOfZeroOrLessCountsAsFull) {
    for (double capacity : {0.0, -5.0}) {
        Json config = ShippedConfig();
        config["Detail"]["Storage"][0]["capacity"] = capacity;
        UseConfig(config);
        auto* storage = MakeStorage();
        storage->AddKnownRes(Kind(LootType::Stone, 1, 1));
        fills.clear();
        storage->Income(1.0f);
        EXPECT_EQ(fills, std::vector<int32_t>{100}) << capacity;
        EXPECT_EQ(storage->resCount, 0);
        EXPECT_FALSE(storage->CheckFreeSpace());
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

TEST_F(Storage, CoinsPerSecondSumAllKindsWithTheClickMultiplierOnly) {
    auto* storage = MakeStorage();
    int changes = 0;
    EventManager::CPSChanged.Subscribe([&] { ++changes; });
    storage->AddKnownRes(Kind(LootType::Stone, 2, 3));
    storage->AddKnownRes(Kind(LootType::Coal, 1, 5, false));
    GameData::actualClickMultiplier = 2.0f;
    GameData::LadleMultiplierBoost = 2.0f;
    EventManager::LadlesSwapEvent(1.5f);
    EXPECT_EQ(GameData::LadleMultiplier, 3.0f);
    EXPECT_EQ(GameData::CPS, 22);
    EventManager::DeepResourceChangeEvent({});
    EXPECT_EQ(changes, 2);
}

TEST_F(Storage, RouletteGoldPacksPayCoinsPerSecondTimesTheirGameTime) {
    const auto& golds = GameConfigurationManager::Instance().rouletteData.golds;
    ASSERT_EQ(golds.size(), 5u);
    auto* storage = MakeStorage();
    GameData::CPS = 2;
    double expected = 0;
    for (int32_t element = 0; element <= 5; ++element) {
        EventManager::RouletteWinEvent(static_cast<RouletteWinElements>(element));
        if (element < 5) expected += 2 * golds[static_cast<size_t>(element)].gameTime;
        EXPECT_EQ(storage->money, expected) << element;
    }
}

TEST_F(Storage, BigChestClearsItsFlagAtOnceAndPaysTheCoinsPerSecondOfTheCatch) {
    const double gameTime = GameConfigurationManager::Instance().dropData.drop[DropData::bigChestRow].gameTime;
    auto* storage = MakeStorage();
    GameData::bigChestIsSet = true;
    GameData::CPS = 2;
    storage->OpenBigChest();
    EXPECT_FALSE(GameData::bigChestIsSet);
    ASSERT_EQ(popup.calls.size(), 1u);
    const auto& call = popup.calls[0];
    EXPECT_EQ(call.type, ChestType::BigChest);
    EXPECT_FALSE(call.withAdvert);
    EXPECT_EQ(call.gold, DrillFormatter::MoneyKFormatter(2 * gameTime));
    EXPECT_EQ(call.goldX6, "");
    GameData::CPS = 5;
    call.advAction();
    EXPECT_EQ(storage->money, 0);
    call.action();
    EXPECT_EQ(storage->money, 5 * gameTime);
}

TEST_F(Storage, TappedChestPaysItsGoldAtTheCatchOrSixTimesAfterTheAdvert) {
    auto* storage = MakeStorage();
    auto* object = engine::GameObject::Create("Chest");
    object->AddComponent<Loot>();
    auto* chest = object->AddComponent<Drop::Chest>();
    chest->type = ChestType::MediumChest;
    chest->PutSomeGold(1250);
    EventManager::PickUpChest.Raise(object->GetComponent<Loot>());
    engine::Destroy(object);  // the tapped chest is gone while its popup is open
    Frames(1, 0.02);
    ASSERT_EQ(popup.calls.size(), 1u);
    const auto& call = popup.calls[0];
    EXPECT_EQ(call.type, ChestType::MediumChest);
    EXPECT_TRUE(call.withAdvert);
    EXPECT_EQ(call.gold, "1.25k");
    EXPECT_EQ(call.goldX6, "7.5k");
    call.action();
    EXPECT_EQ(storage->money, 1250);
    call.advAction();
    EXPECT_EQ(storage->money, 1250 * 7);
}

class StorageRows : public Storage {
protected:
    // A row template built the way the window builds its own, and the rows' parent with its header.
    StorageController* MakeWindow() {
        auto* storage = MakeStorage();
        auto* templateObject = engine::GameObject::Create("Row");
        auto* unit = templateObject->AddComponent<StorageUnit>();
        unit->blockState = engine::GameObject::Create("Lock", templateObject);
        unit->iconBlockState = engine::GameObject::Create("LockIcon", templateObject);
        unit->separator = engine::GameObject::Create("Separator", templateObject);
        unit->separator->SetActive(false);
        unit->resName = engine::GameObject::Create("Name", templateObject)->AddComponent<ui::Text>();
        unit->saleResButton = engine::GameObject::Create("Sale", templateObject)->AddComponent<ui::Button>();
        templateObject->SetActive(false);
        storage->resUnitInWindow = unit;
        storage->boxForRes = box = engine::GameObject::Create("Rows");
        engine::GameObject::Create("Header", box);
        return storage;
    }
    // Row names from position 1 on, with "|" before a row showing its separator and "*" after a locked one.
    std::string Layout() const {
        std::string out;
        for (size_t i = 1; i < box->ChildCount(); ++i) {
            auto* unit = box->GetChild(i)->GetComponent<StorageUnit>();
            if (!out.empty()) out += " ";
            if (unit->separator->ActiveSelf()) out += "|";
            out += unit->resName->GetText();
            if (unit->BlockState()) out += "*";
        }
        return out;
    }
    engine::GameObject* box = nullptr;
};

TEST_F(StorageRows, LockedRowsStandFirstInTheOrderFoundAndAnUnlockedRowMovesBehindThem) {
    auto* storage = MakeWindow();
    storage->AddKnownRes(Kind(LootType::Stone, 1, 1));
    EXPECT_EQ(Layout(), "RES_STONE");
    storage->AddKnownRes(Kind(LootType::Coal, 1, 1, false));
    EXPECT_EQ(Layout(), "RES_COAL* RES_STONE");
    storage->AddKnownRes(Kind(LootType::Iron, 1, 1, false));
    storage->AddKnownRes(Kind(LootType::Gold, 1, 1, false));
    storage->AddKnownRes(storage->knownRes[1]);  // a kind known twice gets no second row
    EXPECT_EQ(Layout(), "RES_COAL* |RES_IRON* |RES_GOLD* RES_STONE");
    storage->knownRes[2]->isUnlock = true;
    storage->CheckUnlockResources();
    EXPECT_EQ(Layout(), "RES_COAL* |RES_GOLD* RES_STONE |RES_IRON");
}

TEST_F(StorageRows, TheSaleButtonOfARowSellsItsKind) {
    auto* storage = MakeWindow();
    auto* stone = Kind(LootType::Stone, 1, 1);
    auto* coal = Kind(LootType::Coal, 10, 3);
    storage->AddKnownRes(stone);
    storage->AddKnownRes(coal);
    storage->Income(1.0f);
    storage->UnitOf(coal)->saleResButton->onClick.Invoke();
    EXPECT_EQ(storage->money, 30);
    EXPECT_EQ(storage->AmountOf(stone), 1);
    EXPECT_EQ(storage->resCount, 1);
}

}  // namespace

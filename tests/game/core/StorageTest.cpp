/*
 * Drives the storage and the parts around it as the game does: through events, buttons and frames,
 * with the advert and the pop-ups replaced by recording fakes. Taps, boxes and income raise the
 * amount of a kind and the total together, sales turn amounts into money, and the tests check that
 * the two stay in step. Further fixtures add the rows of the window, the double-price offer, the
 * rare gem, the wild-farm haul and the save list. Configuration has to be in place before a
 * storage is built, and a storage has to exist before an event can credit it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/core/InvariantNumber.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/ResBox.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/storage/SaleAllStorageAlert.h"
#include "game/core/storage/StorageBrillUnit.h"
#include "game/core/storage/WildFarmStorage.h"
#include "tests/framework/FrameworkFakes.h"
#include "game/core/events/EventManager.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Drop::Loot;
using Json = nlohmann::ordered_json;

// Reads the configuration the game ships with, so several tests take their expected numbers from
// its rows. Others count on its first storage row holding 100 units. A file that cannot be opened
// leaves the text empty, and the parse then throws.
Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// What the chest pop-up was asked to show, with both callbacks kept so that a test can press
// either button later, even after the chest is gone.
struct ChestCall {
    ChestType type = ChestType::noneType;
    bool withAdvert = false;
    std::string gold, goldX6;
    Block<> action, advAction;
};

// The advert as the player meets it: each request waits until the test completes or skips it.
class FakeAdvert {
public:
    void Listen() {
        // The subscription captures this object by pointer, so the fake has to live as long as the
        // event can still be raised.
        EventManager::CallRewardedAdvertWithAction.Subscribe([this](const Block<>& action) { pending.push_back(action); });
    }
    void Complete() {
        // The request leaves the queue before its action runs, so an action that asks for another
        // advert adds it behind a queue that is already consistent.
        auto action = Take();
        if (action) action();
    }
    // Drops the oldest request without calling its action, so the code that asked gets no reward
    // from it.
    void Skip() { Take(); }
    std::vector<Block<>> pending;

private:
    Block<> Take() {
        if (pending.empty()) return nullptr;
        // Copied before the erase, which destroys the element in the vector. Requests are served
        // oldest first.
        Block<> action = pending.front();
        pending.erase(pending.begin());
        return action;
    }
};

// Collects the names of announced resources, so a test can tell both which one was shown and how
// often.
class FakeResourcePopup : public IResourcePopup {
public:
    void ShowResAlert(const ui::SpritePtr&, const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

class FakeChestPopup : public IChestPopup {
public:
    void OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount, Block<> action,
                           Block<> advAction, const std::string& goldCountX6) override {
        // The sixfold text is the last parameter but the fourth field of ChestCall, so the order
        // here differs from the signature on purpose; the two callbacks come last and are moved
        // in.
        calls.push_back({chestType, withAdvert, goldCount, goldCountX6, std::move(action), std::move(advAction)});
    }
    std::vector<ChestCall> calls;
};

// Common ground for the tests below: shipped configuration, an advert that waits for the test, and
// a record of the announced fill percentages. It makes no storage by itself, because some tests
// change the configuration first and others do without one.
class Storage : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseConfig(ShippedConfig());
        EventManager::FullStorage.Subscribe([this](int32_t perc) { fills.push_back(perc); });
        advert.Listen();
    }
    void UseConfig(const Json& config) {
        // The earlier configuration is cleared before the new text is set. The assertion catches a
        // text that was rejected, since the tests would otherwise run on built-in defaults and
        // fail for a misleading reason.
        GameConfigurationManager::ResetForTests();
        LocalizeAndConfigPas::SetConfigurationFile(config.dump());
        ASSERT_FALSE(GameConfigurationManager::Instance().UsesDefault());
    }
    StorageController* MakeStorage() {
        // A loop that builds several storages destroys the old one before the next round, so that
        // a single storage answers the events raised in that round.
        auto* storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
        storage->pickUpChestAlert = &popup;
        storage->unlockResAlert = &resourcePopup;
        return storage;
    }
    // A resource template of a kind.
    Loot* Kind(LootType type, double count, double price, bool unlocked = true) {
        // Makes a new object on every call. Two calls with the same type give two separate objects
        // of one kind, which lets a test tap something other than the template the storage knows.
        auto* loot = engine::GameObject::Create(ToString(type))->AddComponent<Loot>();
        loot->type = type;
        loot->lootCount = count;
        loot->lootPrice = price;
        loot->isUnlock = unlocked;
        return loot;
    }
    // A tapped cave object of a kind.
    void Tap(LootType type, double count) {
        // The tapped object is not the known template, so the credit has to be matched by type and
        // not by pointer. Its price of 0 plays no part in the amounts.
        auto* tapped = Kind(type, count, 0);
        EventManager::PickUpResourcesEvent(tapped);
    }
    // Adds up the kinds independently of the storage's own running total, to check that resCount
    // equals this sum.
    static double SumOfKinds(const StorageController& s) {
        return std::accumulate(s.lootDictionary.begin(), s.lootDictionary.end(), 0.0,
                               [](double sum, const auto& entry) { return sum + entry.second; });
    }

    FakeChestPopup popup;
    FakeResourcePopup resourcePopup;
    FakeAdvert advert;
    // Fill percentages in the order they were announced; back() is the newest.
    std::vector<int32_t> fills;
};

// The yield is rounded first, then cut to the free room, and the correction is the part of the
// rounded yield that did not fit. With 99.5 stored and a tap of 3, the room is 0.5, so 0.5 is
// credited and 2.5 is the correction. A tap of 2.5 becomes 2 with correction 0: rounding loss is
// not counted.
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
        // Kind and total are set together, because the room is judged by the total while the check
        // reads the kind.
        storage->lootDictionary[0].second = storage->resCount = c.before;
        Tap(LootType::Stone, c.lootCount);
        EXPECT_DOUBLE_EQ(storage->AmountOf(stone), c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->resCount, c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->correction, c.correction);
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

TEST_F(Storage, ANegativeNotANumberOrHugeYieldNeverBreaksTheTotal) {
    // A negative yield and one that is not a number store nothing, and a huge one stops at the
    // capacity of 100.
    const std::pair<double, double> cases[] = {{-5, 0}, {std::nan(""), 0}, {1e300, 100}};
    for (const auto& [lootCount, stored] : cases) {
        auto* storage = MakeStorage();
        auto* stone = Kind(LootType::Stone, 1, 1);
        storage->AddKnownRes(stone);
        Tap(LootType::Stone, lootCount);
        EXPECT_EQ(storage->AmountOf(stone), stored) << lootCount;
        EXPECT_EQ(storage->resCount, stored) << lootCount;
        // With a capacity of 100 the percentage equals the stored amount. It is announced even
        // when nothing was credited.
        EXPECT_EQ(fills.back(), static_cast<int32_t>(stored)) << lootCount;
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

TEST_F(Storage, TotalStaysTheSumOfTheKindsUntilFullAndAnUnknownKindCreditsNothing) {
    auto* storage = MakeStorage();
    // Fractional yields are chosen so that kind and total are built from many inexact additions,
    // where separate rounding would let them drift apart.
    storage->AddKnownRes(Kind(LootType::Stone, 1.3, 1));
    storage->AddKnownRes(Kind(LootType::Coal, 0.7, 1));
    storage->SetLocationMultiplier(1.5f);
    Tap(LootType::Iron, 50);  // not known: nothing is stored
    EXPECT_EQ(storage->resCount, 0);
    EXPECT_EQ(fills.back(), 0);
    // Far more rounds than are needed: the coal taps add at least 2 each, so they alone would fill
    // 100 units within 50 rounds. The rest runs against a full storage.
    for (int second = 0; second < 200; ++second) {
        storage->Income(1.0f);
        Tap(LootType::Coal, 2.5);
        // ASSERT stops at the first second in which the sum and the total part, which is the one
        // worth looking at.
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
    // Kinds are served in the order they were added: stone takes the whole 100 units, and the 5
    // units of coal find no room.
    storage->Income(1.0f);
    ASSERT_EQ(storage->resCount, 100);
    fills.clear();
    storage->Income(1.0f);
    // One announcement of 100 for each of the two known kinds, although neither gains anything.
    EXPECT_EQ(fills, (std::vector<int32_t>{100, 100}));
    EXPECT_EQ(storage->AmountOf(stone), 100);
    EXPECT_EQ(storage->AmountOf(coal), 0);
    EXPECT_EQ(stone->lootCount, 100);  // income never changes a template
}

// The tapped object's 1.5 is multiplied by the boost of 3 and the click multiplier of 2, which
// gives the 9 written back to it. The factor of 2 raised with the event is applied on top of that
// for the stored amount, 18.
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
    // In this mode the tap belongs to the wild-farm haul, so the storage must stay at 18.
    GameData::wildFarmMode = true;
    Tap(LootType::Stone, 5);
    EXPECT_EQ(storage->resCount, 18);
}

// The result is the sum still missing, so 0 means paid. Spending 100 out of 60 returns 40 and
// leaves the 60 untouched; there is no partial payment.
TEST_F(Storage, SpendMoneyReturnsTheMissingAmountAndChangesNothingThen) {
    struct Case {
        double balance, spend, result, after;
    };
    const Case cases[] = {{60, 100, 40, 60}, {60, 60, 0, 0}, {60, 25, 0, 35}};
    for (const auto& c : cases) {
        auto* storage = MakeStorage();
        EventManager::GiveMeMoneyEvent(c.balance);
        // Asked before the spend, because it judges the present balance: after 60 of 60 are spent
        // the same question would be answered with no.
        EXPECT_EQ(storage->SpendMoneyInfo(c.spend), c.result == 0);
        EXPECT_EQ(storage->SpendMoney(c.spend), c.result) << c.spend;
        EXPECT_EQ(storage->money, c.after) << c.spend;
        // The global copy of the balance has to follow the storage's own after a refused spend as
        // well as after a paid one.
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

// A subscription pays one and a half times the price: 10 stone at 4 make 40, paid as 60. The sale
// of everything doubles that to 120, which brings the money to 180. Without the subscription the
// same 10 stone bring 40 and the money ends at 220. Coal is locked: income still adds to it, but
// the sale passes over it.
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
    // The 10 units left are the locked coal, which shared in the income.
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

// Levels count from 1 and rows from 0, so level 2 reads row 1. Levels of 0 or less fall to the
// first row and those past the end to the last one. The storage keeps the row index in storageLvl,
// not the level it was sent.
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
        // The changed first row must be set before the storage is built, which takes its capacity
        // from it.
        UseConfig(config);
        auto* storage = MakeStorage();
        storage->AddKnownRes(Kind(LootType::Stone, 1, 1));
        // Drops whatever the setup announced, so the single 100 below comes from the income alone.
        // A percentage cannot be computed by dividing by a capacity of 0, so the fixed answer is
        // full.
        fills.clear();
        storage->Income(1.0f);
        EXPECT_EQ(fills, std::vector<int32_t>{100}) << capacity;
        EXPECT_EQ(storage->resCount, 0);
        EXPECT_FALSE(storage->CheckFreeSpace());
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

// Stone gives 2 times 3 and coal 1 times 5, locked or not; the sum of 11 times the click
// multiplier of 2 is 22. The ladle factor, 1.5 times 2, lands in LadleMultiplier but must not
// enter this rate.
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
    // Counted over the whole test: two added kinds, a ladle swap and a depth event with an empty
    // list make two announcements.
    EXPECT_EQ(changes, 2);
}

TEST_F(Storage, RouletteGoldPacksPayCoinsPerSecondTimesTheirGameTime) {
    const auto& golds = GameConfigurationManager::Instance().rouletteData.golds;
    ASSERT_EQ(golds.size(), 5u);
    auto* storage = MakeStorage();
    GameData::CPS = 2;
    double expected = 0;
    // Runs one past the five gold rows: elements 0 to 4 add twice their game time, and element 5
    // has no gold row and must leave the money as it was.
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
    // Cleared on opening, before a button is pressed, so the flag does not depend on how the
    // pop-up ends.
    EXPECT_FALSE(GameData::bigChestIsSet);
    ASSERT_EQ(popup.calls.size(), 1u);
    const auto& call = popup.calls[0];
    EXPECT_EQ(call.type, ChestType::BigChest);
    EXPECT_FALSE(call.withAdvert);
    // The text was made at a rate of 2, while the payment below uses the 5 in force when the
    // button is pressed. The two may therefore differ.
    EXPECT_EQ(call.gold, DrillFormatter::MoneyKFormatter(2 * gameTime));
    EXPECT_EQ(call.goldX6, "");
    GameData::CPS = 5;
    // This chest is offered without an advert, so the advert callback exists but pays nothing.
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
    // Destroy takes effect with the frame, so from here on the callbacks must work without the
    // chest object.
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
    // Both callbacks are run in turn on the same catch: 1250 plain plus six times 1250 makes seven
    // times the gold.
    EXPECT_EQ(storage->money, 1250 * 7);
}

// Adds the window's row list to the storage, so the tests can read order, locks and separators
// from the objects themselves.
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
        // Button, caption, label and coin are children of the lock object, so hiding the lock
        // hides them along with it.
        unit->unlockButton = engine::GameObject::Create("Study", unit->blockState.Get())->AddComponent<ui::Button>();
        unit->unlockResPrice = engine::GameObject::Create("Caption", unit->blockState.Get())->AddComponent<ui::Text>();
        unit->unlockLabelText = engine::GameObject::Create("Label", unit->blockState.Get())->AddComponent<ui::Text>();
        unit->coin = engine::GameObject::Create("Coin", unit->blockState.Get());
        // The template stays inactive and serves for copying.
        templateObject->SetActive(false);
        storage->resUnitInWindow = unit;
        storage->boxForRes = box = engine::GameObject::Create("Rows");
        // The header takes child position 0; the rows start at 1, which is where Layout begins to
        // read.
        engine::GameObject::Create("Header", box);
        return storage;
    }
    // Row names from position 1 on, with "|" before a row showing its separator and "*" after a locked one.
    std::string Layout() const {
        // Turns the rows into one line that can be compared as a whole. "RES_COAL* |RES_IRON*"
        // means two locked rows with a separator shown on the second.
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

// A separator appears on a row whose neighbour before it has the same lock state. The first locked
// row and the first unlocked row go without, so the two groups are not joined by one.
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
    // Setting the flag alone moves nothing; CheckUnlockResources compares the rows with their
    // kinds and sorts. Iron leaves the locked group and goes to the end, behind stone.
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
    // Coal is the second row, so a button bound to the wrong kind would sell the stone. The 10
    // coal at 3 pay 30, and the single stone remains as the total.
    storage->UnitOf(coal)->saleResButton->onClick.Invoke();
    EXPECT_EQ(storage->money, 30);
    EXPECT_EQ(storage->AmountOf(stone), 1);
    EXPECT_EQ(storage->resCount, 1);
}

TEST_F(Storage, AnOpenedBoxCreditsWhatFitsUnroundedAndShowsAllItHeld) {
    struct Case {
        double before;
        int64_t count;
        float multiplier;
        bool known, isPickUp;
        double credited, correction;
        double label;  // below 0: no label
    };
    const Case cases[] = {
        {0, 40, 1.0f, true, true, 40, 0, 40},
        {90, 30, 1.0f, true, true, 10, 20, 30},  // the box shows all it held
        {0, 5, 1.5f, true, true, 7.5, 0, 7.5},   // not rounded
        {0, 40, 1.0f, false, true, 0, 0, 40},   // an unknown kind credits nothing
        {0, 40, 1.0f, true, false, 0, 0, -1},   // not opened: nothing at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << ", box " << c.count);
        auto* storage = MakeStorage();
        auto* stone = Kind(LootType::Stone, 1, 1);
        storage->AddKnownRes(stone);
        storage->lootDictionary[0].second = storage->resCount = c.before;
        storage->SetLocationMultiplier(c.multiplier);
        auto* boxObject = engine::GameObject::Create("Box");
        auto* box = boxObject->AddComponent<Drop::ResBox>();
        // The resource is a separate object of the kind, so the credit again goes by type.
        box->resource = Kind(c.known ? LootType::Stone : LootType::Coal, 1, 1);
        box->resourcesCount = c.count;
        EventManager::PickUpResBoxEvent(boxObject->AddComponent<Loot>(), c.isPickUp);
        EXPECT_DOUBLE_EQ(storage->AmountOf(stone), c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->resCount, c.before + c.credited);
        EXPECT_DOUBLE_EQ(storage->correction, c.correction);
        auto* label = engine::GameObject::Find("ResBoxLabel");
        // A missing label is read as an empty text, so one comparison covers both the expected
        // text and the case where no label may appear.
        EXPECT_EQ(label != nullptr ? label->GetComponent<Drop::ResBoxLabel>()->count : "",
                  c.label < 0 ? "" : DrillFormatter::MoneyKFormatter(c.label));
        if (label != nullptr) {
            label->GetComponent<Drop::ResBoxLabel>()->Finish();
            Frames(1, 0.02);
            EXPECT_EQ(engine::GameObject::Find("Box"), nullptr);  // the label takes the box with it
        } else {
            // No label was made, so nothing else removes the box and the test does it.
            engine::DestroyImmediate(boxObject);
        }
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

// The storage subscribes first and so would hear the event before the yield changes from 2 to 5.
// The rate must still come out as 5 times 3, not 2 times 3, which means it has to be worked out
// after the other subscribers have run.
TEST_F(Storage, CoinsPerSecondFollowAKilometresNewYieldsWhateverTheSubscriptionOrder) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 2, 3);
    storage->AddKnownRes(stone);
    // A component built after the storage sets the kilometre's yields, as the spawner does.
    EventManager::DeepResourceChange.Subscribe([stone](const std::vector<float>& counts) { stone->lootCount = counts[0]; });
    Frames(1, 0.02);
    EventManager::DeepResourceChangeEvent({5.0f});
    EXPECT_EQ(GameData::CPS, 15);
}

// A study of 10 seconds is followed frame by frame: four seconds leave 6, one more leaves 5, and
// five more end it. Pausing and a full storage are announced right after the start and must not
// hold it up.
TEST_F(StorageRows, AStudyCountsDownWhilePausedOrFullThenUnlocksAnnouncesAndSorts) {
    auto* storage = MakeWindow();
    storage->AddKnownRes(Kind(LootType::Stone, 1, 1));
    for (LootType type : {LootType::Coal, LootType::Iron, LootType::Gold}) {
        auto* kind = Kind(type, 1, 1, false);
        // unlockWorkTime is the part that counts down, and it starts at the full length of the
        // study.
        kind->unlockTime = kind->unlockWorkTime = 10.0f;
        storage->AddKnownRes(kind);
    }
    Loot* iron = storage->knownRes[2];
    StorageUnit* row = storage->UnitOf(iron);
    EXPECT_EQ(row->unlockResPrice->GetText(), "STOR_UNIT_UNLOCK_BTN");
    EXPECT_EQ(row->unlockLabelText->GetText(), "STOR_UNIT_SEARCH_RES");
    row->unlockButton->onClick.Invoke();
    EventManager::GamePausedEvent();
    EventManager::FullStorageEvent(100);
    EXPECT_TRUE(iron->unlockProcessIsStart);
    EXPECT_EQ(row->unlockLabelText->GetText(), "STOR_UNIT_STADYING");
    EXPECT_FALSE(row->coin->ActiveSelf());
    Frames(4, 1.0);
    EXPECT_NEAR(iron->unlockWorkTime, 6.0, 1e-9);
    EXPECT_EQ(row->unlockResPrice->GetText(), "00:00:06");
    row->unlockButton->onClick.Invoke();  // a running study does not start again
    Frames(1, 1.0);
    // A restart at 10 would read 9 here, and a second countdown beside the first would read 4.
    EXPECT_NEAR(iron->unlockWorkTime, 5.0, 1e-9);
    storage->AddKnownRes(Kind(LootType::Emerald, 1, 1, false));  // refilling the rows keeps the study running
    Frames(5, 1.0);
    EXPECT_TRUE(iron->isUnlock);
    EXPECT_FALSE(iron->unlockProcessIsStart);
    EXPECT_EQ(resourcePopup.names, std::vector<std::string>{"RES_IRON"});
    // Iron leaves its place among the locked rows and joins the unlocked ones at the end; emerald,
    // found last, closes the locked group.
    EXPECT_EQ(Layout(), "RES_COAL* |RES_GOLD* |RES_EMERALD* RES_STONE |RES_IRON");
    Frames(1, 1.0);
    EXPECT_FALSE(row->unlockTimer);  // the countdown went; a later study makes a new one
    // One more frame after the end must not announce the resource again.
    EXPECT_EQ(resourcePopup.names.size(), 1u);
}

// The x2 offer: cell, pop-up, prices and the advert before the sale.
class SaleAll : public Storage {
protected:
    SaleAllStorageAlert* MakeOffer() {
        auto* offer = engine::GameObject::Create("Offer")->AddComponent<SaleAllStorageAlert>();
        offer->cellInStorage = engine::GameObject::Create("Cell");
        offer->alert = engine::GameObject::Create("Alert");
        // The pop-up starts hidden, so a test can tell whether PressStorBtn opened it.
        offer->alert->SetActive(false);
        for (auto* button : {&offer->saleAllStorageInStor, &offer->saleAllStorageInAlert})
            *button = engine::GameObject::Create("Button")->AddComponent<ui::Button>();
        for (auto* text : {&offer->priceTextInStor, &offer->priceTextInAlert, &offer->priceX2TextInStor, &offer->priceX2TextInAlert})
            *text = engine::GameObject::Create("Text")->AddComponent<ui::Text>();
        return offer;
    }
    // Cell price, pop-up price, then the doubled prices in the same order.
    static std::string Texts(const SaleAllStorageAlert& offer) {
        return offer.priceTextInStor->GetText() + " " + offer.priceTextInAlert->GetText() + " " +
               offer.priceX2TextInStor->GetText() + " " + offer.priceX2TextInAlert->GetText();
    }
};

TEST_F(SaleAll, PricesShowTheFormattedPriceAndItsDouble) {
    auto* offer = MakeOffer();
    offer->SetPriceText(1250);
    EXPECT_EQ(Texts(*offer), "1.25k 1.25k 2.5k 2.5k");
}

// Runs the same steps for the button in the cell and the one in the pop-up. A skipped advert
// leaves cell, pop-up and binding as they were, so a second press can still lead to the sale.
TEST_F(SaleAll, EitherButtonSellsAfterACompletedAdvertThenHidesCellAndPopUpAndASkipChangesNothing) {
    for (bool inAlert : {false, true}) {
        auto* offer = MakeOffer();
        offer->ShowHideOfflineCellInStorage(true);
        offer->PressStorBtn();
        ASSERT_TRUE(offer->alert->ActiveSelf());
        std::vector<std::string> trace;
        // Records whether the cell was still visible at the moment of the sale, which pins the
        // order: sell first, hide afterwards.
        offer->SetButtonAction([&] { trace.push_back(std::string("sale, cell ") + (offer->cellInStorage->ActiveSelf() ? "shown" : "hidden")); });
        auto& button = inAlert ? offer->saleAllStorageInAlert : offer->saleAllStorageInStor;
        button->onClick.Invoke();
        advert.Skip();
        EXPECT_TRUE(trace.empty());
        EXPECT_TRUE(offer->alertIsActive && offer->cellInStorage->ActiveSelf() && offer->alert->ActiveSelf());
        button->onClick.Invoke();
        advert.Complete();
        EXPECT_EQ(trace, std::vector<std::string>{"sale, cell shown"});
        EXPECT_FALSE(offer->alertIsActive || offer->cellInStorage->ActiveSelf() || offer->alert->ActiveSelf());
        // With the offer used up, the press must not open the pop-up again.
        offer->PressStorBtn();  // no offer, no pop-up
        EXPECT_FALSE(offer->alert->ActiveSelf());
    }
}

TEST_F(SaleAll, ASecondBindingReplacesTheFirstAndOnePressSellsOnce) {
    auto* offer = MakeOffer();
    offer->ShowHideOfflineCellInStorage(true);
    int first = 0, second = 0;
    offer->SetButtonAction([&] { ++first; });
    offer->SetButtonAction([&] { ++second; });
    offer->saleAllStorageInStor->onClick.Invoke();
    // Had the first binding stayed, one press would have queued two adverts; the count shows this
    // before a reward runs.
    ASSERT_EQ(advert.pending.size(), 1u);
    advert.Complete();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// The shown prices leave out the subscription: 10 stone at 4 read 40 and 80. The payment includes
// it, 40 times 1.5 times 2, so the player receives 120.
TEST_F(SaleAll, TheStoragePricesTheOfferWithoutTheSubscriptionAndPaysDoubleWithIt) {
    auto* storage = MakeStorage();
    auto* offer = MakeOffer();
    // Linked before the income, because the offer's prices are refreshed as the amounts change.
    storage->saleAllStorageAlert = offer;
    storage->AddKnownRes(Kind(LootType::Stone, 10, 4));
    storage->AddKnownRes(Kind(LootType::Coal, 10, 4, false));  // locked: neither priced nor sold
    EventManager::SubscribeEvent(true);
    offer->ShowHideOfflineCellInStorage(true);
    storage->Income(1.0f);
    EXPECT_EQ(Texts(*offer), "40 40 80 80");
    offer->saleAllStorageInAlert->onClick.Invoke();
    advert.Complete();
    EXPECT_EQ(storage->money, 120);
    EXPECT_EQ(storage->resCount, 10);
    EXPECT_FALSE(offer->alertIsActive);
    // A plain sale of a kind withdraws the offer too.
    offer->ShowHideOfflineCellInStorage(true);
    // The stone was just sold, so this sale has nothing to pay, and it still has to withdraw the
    // offer.
    storage->SaleAll(storage->knownRes[0]);
    EXPECT_FALSE(offer->alertIsActive);
}

// The rare gem's slot with its two sale buttons.
class RareGem : public Storage {
protected:
    void SetUp() override {
        Storage::SetUp();
        // No storage is built for these tests; the payments are caught on the event and listed one
        // by one, which also shows a payment made twice.
        EventManager::GiveMeMoney.Subscribe([this](double m) { paid.push_back(m); });
        slot = engine::GameObject::Create("Slot")->AddComponent<StorageBrillUnit>();
        slot->elementInStor = engine::GameObject::Create("Element");
        slot->elementInStor->SetActive(false);
        slot->usualSaleBtn = engine::GameObject::Create("Plain")->AddComponent<ui::Button>();
        slot->advertiseSaleBtn = engine::GameObject::Create("Advert")->AddComponent<ui::Button>();
        for (auto* text : {&slot->usualPrice, &slot->usualPrice2, &slot->advertisePrice})
            *text = engine::GameObject::Create("Text")->AddComponent<ui::Text>();
        slot->plainSaleRevealDelay = 1.0f;
        gem = engine::GameObject::Create("Gem")->AddComponent<Drop::UniqRes>();
        gem->usualGameTime = 60.0f;
        // The fraction makes the cut visible, since the rate times 100.3 is often not a whole
        // number.
        gem->advGameTime = 100.3f;
    }
    StorageBrillUnit* slot = nullptr;
    Drop::UniqRes* gem = nullptr;
    std::vector<double> paid;
};

// Prices are cut down, not rounded: 12.5 times 100.3 is 1253.75 and becomes 1253. At a rate of 2
// the product 200.6 becomes 200.
TEST_F(RareGem, PricesAreCoinsPerSecondTimesTheGemsSecondsCutAndFollowEveryFrame) {
    GameData::CPS = 12.5;
    EventManager::PickUpUniqEvent(gem);
    EXPECT_TRUE(GameData::brilliantInTheStorage);
    EXPECT_TRUE(slot->elementInStor->ActiveSelf());
    EXPECT_EQ(slot->actualSalePrice, 750);
    EXPECT_EQ(slot->actualAdvSalePrice, 1253);
    EXPECT_EQ(slot->usualPrice->GetText() + " " + slot->usualPrice2->GetText() + " " + slot->advertisePrice->GetText(), "750 750 1.25k");
    engine::Destroy(gem->GetGameObject());  // the tapped gem is gone; its slot keeps its times
    GameData::CPS = 2;
    // The frame is needed for the new rate to reach the prices and their texts.
    Frames(1, 0.5);
    EXPECT_EQ(slot->actualSalePrice, 120);
    EXPECT_EQ(slot->actualAdvSalePrice, 200);
    EXPECT_EQ(slot->usualPrice->GetText(), "120");
}

TEST_F(RareGem, ThePlainSaleShowsASecondAfterTheGemAndTheAdvertSalePaysOnlyAfterACompletedAdvert) {
    GameData::CPS = 10;
    EventManager::PickUpUniqEvent(gem);
    EXPECT_FALSE(slot->usualSaleBtn->GetGameObject()->ActiveSelf());
    // At 0.8 seconds the delay of 1 second is not over; the next frame makes it 1.2 and the button
    // appears.
    Frames(2, 0.4);
    EXPECT_FALSE(slot->usualSaleBtn->GetGameObject()->ActiveSelf());
    Frames(1, 0.4);
    EXPECT_TRUE(slot->usualSaleBtn->GetGameObject()->ActiveSelf());
    slot->advertiseSaleBtn->onClick.Invoke();
    advert.Skip();
    EXPECT_TRUE(paid.empty());
    EXPECT_TRUE(slot->inDaStor);
    slot->advertiseSaleBtn->onClick.Invoke();
    GameData::CPS = 20;  // the price paid is the last one before the reward
    // Lets the price follow the rate of 20, so the reward is 20 times 100.3, or 2006, and not the
    // 1003 of the moment the button was pressed.
    Frames(1, 0.1);
    advert.Complete();
    EXPECT_EQ(paid, std::vector<double>{2006});
    EXPECT_FALSE(slot->inDaStor || GameData::brilliantInTheStorage || slot->elementInStor->ActiveSelf());
    // A gem sold once pays no more, by either button.
    EventManager::PickUpUniqEvent(gem);
    slot->advertiseSaleBtn->onClick.Invoke();
    slot->usualSaleBtn->onClick.Invoke();
    advert.Complete();
    // The second gem goes by the plain sale at 20 times 60. The advert requested just before
    // completes afterwards and must add no third entry.
    EXPECT_EQ(paid, (std::vector<double>{2006, 1200}));
}

// The restore goes through the same pick-up event as a tap, which is why counting that event shows
// how often it happened.
TEST_F(RareGem, TheSavedFlagRestoresAGemAtTheFirstLoadOnly) {
    slot->uniqResLoad = gem;
    int picked = 0;
    EventManager::PickUpUniq.Subscribe([&](Drop::UniqRes*) { ++picked; });
    EventManager::SaveGameEvent();
    EXPECT_EQ(Save::SaveCreator::save()["save"][0], Json::parse(R"({"brrsk": [{"risk": false}]})"));
    // An empty list, a text in place of the flag and a bare number must not bring the gem back;
    // the true at the end does. Firststart is still set through the whole loop.
    for (const char* list : {R"([])", R"([{"risk": "yes"}])", R"([7])", R"([{"risk": true}])"}) {
        Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"brrsk", Json::parse(list)}}})}});
        EventManager::LoadGameEvent({});
    }
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(slot->inDaStor);
    EventManager::SaveGameEvent();
    EXPECT_EQ(Save::SaveCreator::save()["save"][0], Json::parse(R"({"brrsk": [{"risk": true}]})"));
    slot->usualSaleBtn->onClick.Invoke();
    // The sale was not saved, so the last save still holds true. With firstStart off the load must
    // ignore it, or the sold gem would come back.
    GameData::firstStart = false;  // a resume
    EventManager::LoadGameEvent({});
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(slot->inDaStor);
}

// The wild-farm haul and its result alert.
class WildFarmHaul : public Storage {
protected:
    void SetUp() override {
        Storage::SetUp();
        EventManager::GiveMeMoney.Subscribe([this](double m) { paid.push_back(m); });
        haul = engine::GameObject::Create("Haul")->AddComponent<WildFarmStorage>();
        haul->wildFarmEffect = engine::GameObject::Create("Effect");
        haul->wildFarmResultAlert = engine::GameObject::Create("Alert");
        haul->wildFarmResultAlert->SetActive(false);
        haul->saleAllButton = engine::GameObject::Create("Plain")->AddComponent<ui::Button>();
        haul->saleAllAdvertiseButton = engine::GameObject::Create("Advert")->AddComponent<ui::Button>();
        haul->farmResultText = engine::GameObject::Create("Text")->AddComponent<ui::Text>();
    }
    // Plays one round of the mode. The flag is set before the taps, so they count for the haul,
    // and it is cleared before the stop event, which brings up the result. The pairs hold the
    // type, then count and price.
    void Mode(float boost, const std::vector<std::pair<LootType, std::pair<double, double>>>& taps) {
        GameData::wildFarmMode = true;
        EventManager::WildFarmBoostUsedEvent(boost, 30);
        for (const auto& [type, countAndPrice] : taps) EventManager::PickUpResourcesEvent(Kind(type, countAndPrice.first, countAndPrice.second));
        GameData::wildFarmMode = false;
        EventManager::WildFarmBoostStopEvent();
    }
    WildFarmStorage* haul = nullptr;
    std::vector<double> paid;
};

// Plain, the sum is cut to whole coins: 60.9 pays 60. With the advert the boost comes first and
// the cut last: 60.9 times 1.5 is 91.35, paid as 91, where cutting first would give 90. The text
// shows the uncut sum.
TEST_F(WildFarmHaul, TheResultListsTheHaulAndPaysItPlainlyOrTimesTheBoostAfterAnAdvert) {
    struct Case {
        float boost;
        std::vector<std::pair<LootType, std::pair<double, double>>> taps;
        std::string text;
        double plain, advert;
    };
    const Case cases[] = {
        {3, {{LootType::Stone, {10, 2}}, {LootType::Stone, {20, 2}}}, "Stone: 30 pcs = 60\nTotal haul = 60", 60, 180},
        {1.5f, {{LootType::Coal, {60.9, 1}}}, "Coal: 60.9 pcs = 60.9\nTotal haul = 60.9", 60, 91},
        {2, {}, "Total haul = 0", 0, 0},
    };
    for (const auto& c : cases) {
        // A sale closes the result, so each case is played anew for the other button. An empty
        // haul still raises a payment, of 0.
        for (bool withAdvert : {false, true}) {
            paid.clear();
            Mode(c.boost, c.taps);
            EXPECT_EQ(haul->farmResultText->GetText(), c.text);
            EXPECT_TRUE(haul->wildFarmResultAlert->ActiveSelf());
            EXPECT_FALSE(haul->wildFarmEffect->ActiveSelf());
            if (withAdvert) {
                haul->saleAllAdvertiseButton->onClick.Invoke();
                advert.Complete();
            } else {
                haul->saleAllButton->onClick.Invoke();
            }
            EXPECT_EQ(paid, std::vector<double>{withAdvert ? c.advert : c.plain}) << c.text;
            EXPECT_FALSE(haul->wildFarmResultAlert->ActiveSelf());
        }
    }
}

// The haul depends neither on free space nor on the kinds the storage knows: the storage is full
// and iron is unknown to it, yet both taps are listed. The click boost of 2 applies here as well,
// so 3 stone become 6 at 2 each, and 1 iron becomes 2 at 5 each.
TEST_F(WildFarmHaul, TapsOnAFullStorageGoToTheHaulAndEachModeListsOnlyItsOwnTaps) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 1000, 1);
    storage->AddKnownRes(stone);
    storage->Income(1.0f);
    ASSERT_FALSE(storage->CheckFreeSpace());
    EventManager::ClickBoostUsedEvent(2, 10);
    Mode(1, {{LootType::Stone, {3, 2}}, {LootType::Iron, {1, 5}}});
    EXPECT_EQ(haul->farmResultText->GetText(), "Stone: 6 pcs = 12\nIron: 2 pcs = 10\nTotal haul = 22");
    EXPECT_EQ(storage->AmountOf(stone), 100);
    EventManager::ClickBoostStopEvent();
    Mode(1, {{LootType::Coal, {4, 1}}});
    // The first haul was not sold, and still none of it may appear in the second list.
    EXPECT_EQ(haul->farmResultText->GetText(), "Coal: 4 pcs = 4\nTotal haul = 4");
}

// Pressing the advert button disables it at once but leaves the plain button usable, so a skipped
// advert does not cost the player the haul.
TEST_F(WildFarmHaul, EachButtonWorksOnceAndAFailedAdvertKeepsThePlainSale) {
    Mode(3, {{LootType::Stone, {10, 1}}});
    haul->saleAllAdvertiseButton->onClick.Invoke();
    EXPECT_FALSE(haul->saleAllAdvertiseButton->Interactable());
    advert.Skip();
    EXPECT_TRUE(paid.empty());
    EXPECT_TRUE(haul->wildFarmResultAlert->ActiveSelf());
    EXPECT_TRUE(haul->saleAllButton->Interactable());
    haul->saleAllButton->onClick.Invoke();
    haul->saleAllButton->onClick.Invoke();
    // Two presses, one payment.
    EXPECT_EQ(paid, std::vector<double>{10});
    // An advert that completes after the plain sale pays nothing more.
    Mode(3, {{LootType::Stone, {10, 1}}});
    haul->saleAllAdvertiseButton->onClick.Invoke();
    haul->saleAllButton->onClick.Invoke();
    advert.Complete();
    // The late reward would have been 30; the haul was already paid as 10, so nothing follows.
    EXPECT_EQ(paid, (std::vector<double>{10, 10}));
}

// List "S": what the storage saves and how it restores it.
class StorageSave : public StorageRows {
protected:
    // Lets a test choose the seconds since the last save, so time away needs no waiting. It starts
    // at 0, which means no time away.
    struct SinceSaveClock : fakes::FakeTimeModule {
        int64_t TimeFromLastSave() override { return since; }
        int64_t since = 0;
    };
    void SetUp() override {
        StorageRows::SetUp();
        // The clock is handed over as a pointer to the fixture's member, so changing since later
        // takes effect for the storage at once.
        TrustedTime::SetClockForTests(&clock);
    }
    // The game save holds this list "S".
    static void Saved(const std::string& list) {
        Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"S", Json::parse(list)}}})}});
    }
    static std::string Records(const std::string& records) {
        // Wraps the records of the kinds in an otherwise sound list, with money 10 and capacity
        // 100. The records sit under "R" inside another "R".
        return R"([{"g": 10}, {"stock": 100}, {"sbch": false}, {"R": {"R": )" + records + "}}]";
    }
    SinceSaveClock clock;
};

// Compares the written text and not parsed values, so the order of the keys and the form of the
// numbers count too: 120 without a fraction, 41.5 with one. Amounts and capacity are set directly,
// because the test is about what gets written and not about how it was earned.
TEST_F(StorageSave, TheListHasTheDocumentedShape) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 3, 1);
    stone->unlockWorkTime = 30;
    auto* coal = Kind(LootType::Coal, 1, 1, false);
    coal->unlockWorkTime = 41.5;
    coal->unlockProcessIsStart = true;
    storage->AddKnownRes(stone);
    storage->AddKnownRes(coal);
    storage->lootDictionary[0].second = 120;
    storage->lootDictionary[1].second = 7;
    storage->money = 860.5;
    storage->storageStock = 500;
    EventManager::SaveGameEvent();
    EXPECT_EQ(InvariantNumber::DumpJson(Save::SaveCreator::save()["save"][0]),
              R"({"S":[{"g":860.5},{"stock":500},{"sbch":false},{"R":{"R":[{"Stone":{"cnt":120,"nlck":true,"fck":3,"utk":30,"ups":false}},{"Coal":{"cnt":7,"nlck":false,"fck":1,"utk":41.5,"ups":true}}]}}]})");
}

// The saved 12.7 is cut to 12 and the offline 5 is added, which makes 17. Offline amounts go by
// position in the list, so coal, the second kind, gets none. Gold has a record but is not among
// the listed kinds, and the bare 3 is no record; neither may upset the total.
TEST_F(StorageSave, TheRestoreCutsSavedAmountsAddsTheOfflineOnesAndKeepsTheTotalTheSum) {
    auto* storage = MakeStorage();
    std::vector<Loot*> listed;
    storage->createKnownListInStorage = [&] {
        // The loop controller lists the kinds known at the restored depth.
        EXPECT_EQ(GameData::deep, 2500);
        // The kinds are already known at the second restore; listing them again would make new
        // objects.
        if (!listed.empty()) return;
        storage->AddKnownRes(listed.emplace_back(Kind(LootType::Stone, 1, 1)));
        storage->AddKnownRes(listed.emplace_back(Kind(LootType::Coal, 1, 1, false)));
        storage->AddKnownRes(listed.emplace_back(Kind(LootType::Iron, 1, 1, false)));
    };
    Saved(Records(R"([{"Stone": {"cnt": 12.7, "nlck": true}}, {"Gold": {"cnt": 50}}, {"Coal": {"cnt": "many", "nlck": 1}}, 3])"));
    OfflineCalcData ocd;
    ocd.deep = 2500;
    ocd.resourcesCount = {5};
    // Loading the same data again must give 17 and not 22: the amounts are replaced, not added to.
    for (int restore = 0; restore < 2; ++restore) {
        EventManager::LoadGameEvent(ocd);
        EXPECT_EQ(storage->money, 10);
        EXPECT_EQ(storage->storageStock, 100);
        EXPECT_EQ(storage->AmountOf(listed[0]), 17);  // 12 + the offline 5
        EXPECT_EQ(storage->AmountOf(listed[1]), 0);   // no offline count left; not a number
        EXPECT_FALSE(listed[1]->isUnlock);            // not a boolean
        EXPECT_EQ(storage->AmountOf(listed[2]), 0);   // found while away: no record
        EXPECT_EQ(storage->resCount, 17) << "restore " << restore;
        EXPECT_EQ(storage->keys.size(), 2u);
    }
    // A kind without a record keeps its amount, and the total counts it.
    storage->lootDictionary[2].second = 4;
    EventManager::LoadGameEvent(ocd);
    EXPECT_EQ(storage->AmountOf(listed[2]), 4);
    EXPECT_EQ(storage->resCount, 21);
}

// A study of 100 seconds with 30 away has 70 left. With 130 away the rest stops at 0 and does not
// go below, and exactly 100 ends it too.
TEST_F(StorageSave, AStudyResumesWithTheTimeAwayTakenOffAndEndsOnTheFirstFrameWhenItRanOut) {
    const std::pair<int64_t, double> cases[] = {{30, 70}, {130, 0}, {100, 0}};
    for (const auto& [away, left] : cases) {
        SCOPED_TRACE(away);
        auto* storage = MakeWindow();
        auto* coal = Kind(LootType::Coal, 1, 1, false);
        coal->unlockTime = 100;
        storage->createKnownListInStorage = [&] { storage->AddKnownRes(coal); };
        clock.since = away;
        resourcePopup.names.clear();
        Saved(Records(R"([{"Coal": {"cnt": 0, "nlck": false, "fck": 1, "utk": 100, "ups": true}}])"));
        EventManager::LoadGameEvent({});
        EXPECT_EQ(coal->unlockWorkTime, left);
        // The load itself does not unlock; the study ends in the first frame after it, so the
        // usual announcement is made then.
        EXPECT_FALSE(coal->isUnlock);
        Frames(1, 0.5);
        EXPECT_EQ(coal->isUnlock, left == 0);
        EXPECT_EQ(resourcePopup.names.size(), left == 0 ? 1u : 0u);
        engine::DestroyImmediate(storage->GetGameObject());
        // The rows' parent is an object of its own and does not go with the storage.
        engine::DestroyImmediate(box);
    }
}

// Both limits come from the configuration and are inclusive: exactly at time and percentage the
// offer shows, one below either of them it does not.
TEST_F(StorageSave, TheOfferAppearsAfterLongEnoughAwayWithAFullEnoughStorageOnly) {
    const auto& offline = GameConfigurationManager::Instance().offlineData;
    ASSERT_GT(offline.time, 1);
    // Keeps the cases with one less above 0, so they test the limit and not an empty storage or no
    // time away.
    ASSERT_GT(offline.percent, 1);
    const std::tuple<int64_t, int32_t, bool> cases[] = {{offline.time, offline.percent, true},
                                                        {offline.time - 1, offline.percent, false},
                                                        {offline.time, offline.percent - 1, false}};
    for (const auto& [away, percent, shown] : cases) {
        auto* storage = MakeStorage();
        storage->saleAllStorageAlert = engine::GameObject::Create("Offer")->AddComponent<SaleAllStorageAlert>();
        storage->createKnownListInStorage = [&] { storage->AddKnownRes(Kind(LootType::Stone, 1, 3)); };
        clock.since = away;
        // With a capacity of 100 the saved count is the percentage.
        Saved(Records(R"([{"Stone": {"cnt": )" + std::to_string(percent) + R"(, "nlck": true}}])"));
        EventManager::LoadGameEvent({});
        EXPECT_EQ(storage->perc, percent);
        EXPECT_EQ(storage->saleAllStorageAlert->alertIsActive, shown) << away << " s, " << percent << " %";
        // The price of the whole stock, 3 a unit, is worked out when the offer is shown and stays
        // 0 otherwise.
        EXPECT_EQ(storage->allResPrice, shown ? 3.0 * percent : 0.0);
        engine::DestroyImmediate(storage->GetGameObject());
    }
}

// Goes through a missing list, an object in its place, and entries of the wrong kind. Money,
// capacity and amounts keep what they had.
TEST_F(StorageSave, NoListOrADamagedOneRestoresNothing) {
    auto* storage = MakeStorage();
    auto* stone = Kind(LootType::Stone, 1, 1);
    storage->AddKnownRes(stone);
    storage->lootDictionary[0].second = storage->resCount = 5;
    int listings = 0;
    storage->createKnownListInStorage = [&] { ++listings; };
    for (const char* list : {"null", R"({"g": 5})", R"([{"R": 3}, {"R": {"R": {}}}, 1, [], {"stock": "big"}])"}) {
        Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"S", Json::parse(list)}}})}});
        EventManager::LoadGameEvent({});
        EXPECT_EQ(storage->money, 0) << list;
        EXPECT_EQ(storage->storageStock, 100) << list;
        EXPECT_EQ(storage->AmountOf(stone), 5) << list;
    }
    // None of these lists holds usable records, so the kinds are not listed either.
    EXPECT_EQ(listings, 0);
}

}  // namespace

namespace {

// Money stays a finite number: each way money comes in stops at the ceiling, a credit that is not
// a finite number at or above 0 changes nothing and is logged, and the save brings the ceiling
// back exactly.
TEST_F(StorageSave, EveryCreditSaturatesAtTheCeilingAndTheSaveRoundTripsIt) {
    auto* storage = MakeStorage();
    // The price equals nothing a game would reach; it makes a sale of 50 units worth 5e301, past
    // the ceiling but still a finite number.
    auto* stone = Kind(LootType::Stone, 1, 1e300);
    storage->AddKnownRes(stone);
    const double ceiling = StorageController::kMoneyCeiling;
    struct Credit {
        const char* what;
        std::function<void()> pay;
    };
    const std::vector<Credit> credits{
        {"a gift", [] { EventManager::GiveMeMoneyEvent(1e308); }},
        {"a sale", [&] { storage->lootDictionary[0].second = 50, storage->SaleAll(stone); }},
        {"a sale of all", [&] { storage->lootDictionary[0].second = 50, storage->SaleAllResources(); }},
        {"a chest", [&] { storage->actualChestGold = 1e307, storage->OpenGoldChest(6); }},
    };
    for (const Credit& c : credits) {
        SCOPED_TRACE(c.what);
        // Starts below the ceiling, so the first payment has to be cut and the second has to leave
        // the money where it is. The sales refill the stone themselves, as the first one empties
        // it.
        storage->money = ceiling * 0.75;
        c.pay();
        EXPECT_EQ(storage->money, ceiling);
        c.pay();
        EXPECT_EQ(storage->money, ceiling);
        EXPECT_EQ(GameData::goldCount, ceiling);
    }

    storage->money = 40;
    engine::LogCapture log;
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EventManager::GiveMeMoneyEvent(bad);
    storage->actualChestGold = std::numeric_limits<double>::max();
    storage->OpenGoldChest(6);  // overflows to infinity before it is credited
    EXPECT_EQ(storage->money, 40);
    // Four refused gifts and the chest: the largest double times 6 becomes infinite.
    EXPECT_EQ(log.Count("StorageController: refused a credit of "), 5u);
    EXPECT_TRUE(log.Contains("StorageController: refused a credit of Infinity (a chest): the money keeps 40"));
    // A spend below 0 would be a credit.
    EXPECT_EQ(storage->SpendMoney(-10), std::numeric_limits<double>::infinity());
    EXPECT_EQ(storage->money, 40);
    EXPECT_FALSE(storage->SpendMoneyInfo(-10));

    // Through the text the save document is written as and read back from.
    storage->money = ceiling;
    EventManager::SaveGameEvent();
    const std::string text = InvariantNumber::DumpJson(Save::SaveCreator::save());
    EXPECT_NE(text.find(R"({"g":1E+300})"), std::string::npos) << text;
    // The old storage goes first, so the value read below can only come from the text and the
    // load.
    engine::DestroyImmediate(storage->GetGameObject());
    const engine::JsonRead read = engine::ReadJson(text);
    ASSERT_TRUE(read.value.has_value()) << read.error;
    Save::SaveCreator::Load(*read.value);
    auto* next = MakeStorage();
    EventManager::LoadGameEvent({});
    EXPECT_EQ(next->money, ceiling);
}

// A saved money that is not a finite number at or above 0 (an endless sum written as null, text,
// an overflowing number) is damaged: the money keeps what it holds and the log says so.
TEST_F(StorageSave, ADamagedSavedMoneyKeepsTheMoneyAndIsLogged) {
    auto* storage = MakeStorage();
    // The reader refuses a number that overflows ("1e400") as a damaged document; one already held
    // as a number can still be endless.
    for (const Json& value : {Json(nullptr), Json("10"), Json(-3), Json(true), Json::object(),
                              Json(std::numeric_limits<double>::infinity()), Json(std::nan(""))}) {
        // Infinity and not-a-number are dumped as null, so their traces look like that of the
        // first case.
        SCOPED_TRACE(value.dump());
        // Capacity stands behind the damaged money in the list, which shows that the load goes on
        // after the bad entry.
        Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"S", Json::array({Json{{"g", value}}, Json{{"stock", 300}}})}}})}});
        // Set anew in each round to a value found in none of the saves, so it can only have been
        // kept.
        storage->money = 250;
        engine::LogCapture log;
        EventManager::LoadGameEvent({});
        EXPECT_EQ(storage->money, 250);
        EXPECT_EQ(storage->storageStock, 300) << "the rest of the list still loads";
        EXPECT_TRUE(log.Contains("StorageController: the saved money is damaged ("));
    }
    // A list with the money alone is enough to restore it.
    Saved(R"([{"g": 1234.5}])");
    EventManager::LoadGameEvent({});
    EXPECT_EQ(storage->money, 1234.5);
}

}  // namespace

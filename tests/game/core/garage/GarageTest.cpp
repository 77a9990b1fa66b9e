/*
 * Checks the garage's rules for buying, advertising, packing, loading and saving part levels, with
 * a recording drill in place of the real one. A button press or event goes into the garage, which
 * changes `lvlList`, asks the drill for a swap and raises events that the fixture collects.
 * Adverts and animated swaps never finish by themselves: a test runs a stored advert action or
 * calls `EndSwap` when it wants the next step. Parts are indexed engine 0, bit 1, ladles 2,
 * storage 3 throughout, and the engine's level limits the other three.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/core/attribution/AttributionEvents.h"
#include "game/core/events/EventManager.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/GameObject.h"
#include "platform/sdk/attribution/AttributionSdk.h"
#include "tests/game/core/loop/LoopFixture.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// Records what the garage asks of the drill; an animated swap runs until the test ends it.
class FakeDrill : public engine::Component, public IGarageDrill {
public:
    void SwapBoer(int32_t lvl, int32_t old, bool full) override { Note("bit", lvl, old, full); }
    void SwapLadle(int32_t lvl, int32_t old, bool full) override { Note("ladles", lvl, old, full); }
    void SwapStorage(int32_t lvl, int32_t old, bool full) override { Note("storage", lvl, old, full); }
    // Lowering `hullsUpTo` in a test makes the drill refuse engine levels above it.
    bool HasHullFor(int32_t lvl) const override { return lvl <= hullsUpTo; }
    void SwapBatteryAndEngine(int32_t lvl, int32_t old, bool full) override { Note("engine", lvl, old, full); }
    bool SwapDetailOnLoad(const std::array<int32_t, 4>& levels) override {
        // Recorded before the hull check, so a refused load would show up as well.
        loaded.push_back(levels);
        return HasHullFor(levels[0]);
    }
    void SetFirstLvlConfigData() override { ++firstLevel; }
    void SetPictureDetail(int32_t index, int32_t lvl) override { pictures.push_back({index, lvl}); }
    void SetAllPictureDetails(const std::array<int32_t, 4>& levels) override { allPictures.push_back(levels); }

    // Writes one line per request, such as "engine 5->7 full". Only a full swap marks the drill
    // busy and raises the start event, and a second full swap before `EndSwap` fails the test.
    void Note(const std::string& part, int32_t lvl, int32_t old, bool full) {
        swaps.push_back(part + " " + std::to_string(old) + "->" + std::to_string(lvl) + (full ? " full" : " silent"));
        if (full) {
            EXPECT_FALSE(running) << "a full swap started while one runs: " << swaps.back();
            running = true;
            EventManager::UpgradeStateEvent(true);
        }
    }
    // The drill's EndSwap.
    void EndSwap() {
        ASSERT_TRUE(running);
        // Cleared before the event goes out, so a listener that starts another swap at once would
        // not be taken for an overlap.
        running = false;
        EventManager::UpgradeStateEvent(false);
    }

    int32_t hullsUpTo = 1000;
    bool running = false;
    std::vector<std::string> swaps;
    std::vector<std::array<int32_t, 4>> loaded, allPictures;
    std::vector<std::array<int32_t, 2>> pictures;
    int firstLevel = 0;
};

// The fixture hides the component of the same name, which is why the tests write the component's
// name out in full.
class Garage : public looptest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The attribution state outlives a single test, so it is cleared on both sides of each
        // one.
        AttributionEvents::ResetForTests();
        // Keeps the missing amount and the retry action for the test to run later; the fail action
        // only has to be present.
        EventManager::NotEnoughtMoney.Subscribe([this](double missing, const Block<>& retry, const Block<>& fail) {
            missingMoney.push_back(missing);
            lastRetry = retry;
            EXPECT_TRUE(static_cast<bool>(fail));
        });
        // Storing the action without running it stands for an advert still open or skipped;
        // calling it stands for one watched to its end.
        EventManager::CallRewardedAdvertWithAction.Subscribe([this](const Block<>& action) { adverts.push_back(action); });
        EventManager::RedyUpdatesCount.Subscribe([this](int32_t n) { readyCounts.push_back(n); });
        EventManager::CloseWinAdvBlock.Subscribe([this] { ++closes; });
        EventManager::SetActualPowerData.Subscribe([this](int32_t i) { powerData.push_back(i); });
    }
    void TearDown() override {
        AttributionEvents::ResetForTests();
        LoopTest::TearDown();
    }
    // The garage with four cells, a recording drill, a loop controller (not started) over a storage.
    ::Korvel::Delvmar::Garage* Make() {
        storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
        auto* loopObject = engine::GameObject::Create("GameController");
        // This object is never activated, so the loop serves only as a holder of the pause state
        // and the storage.
        loopObject->SetActive(false);
        loop = loopObject->AddComponent<GameController>();
        loop->storageController = storage;
        fake = engine::GameObject::Create("Drill")->AddComponent<FakeDrill>();
        mine = engine::GameObject::Create("MineButton")->AddComponent<ui::Button>();
        mine->onClick.AddListener([this] { ++mineClicks; });
        auto* root = engine::GameObject::Create("Garage");
        // The garage is activated last, after its cells, drill, button and loop are in place.
        root->SetActive(false);
        auto* garage = root->AddComponent<::Korvel::Delvmar::Garage>();
        // The creation order is the part order, so cell 0 is the engine and cell 3 the storage.
        for (int i = 0; i < 4; ++i) {
            auto* cellObject = engine::GameObject::Create("Cell" + std::to_string(i), root);
            auto* cell = cellObject->AddComponent<GarageCell>();
            const auto text = [&](const char* name) {
                return engine::GameObject::Create(name, cellObject)->AddComponent<ui::Text>();
            };
            cell->upText = text("Up");
            cell->lvlText = text("Lvl");
            cell->priceText = text("Price");
            cell->adsText = text("Ads");
            cell->engineLvlText = text("EngineLvl");
            cell->button = engine::GameObject::Create("Button", cellObject)->AddComponent<ui::Button>();
            cell->idleAdsUpButton = engine::GameObject::Create("AdsButton", cellObject)->AddComponent<ui::Button>();
            cell->detailProgress = engine::GameObject::Create("Progress", cellObject)->AddComponent<ui::Slider>();
            cell->engineLvlLable = engine::GameObject::Create("EngineLvlLabel", cellObject);
            cell->adsBtnState = engine::GameObject::Create("AdsState", cellObject);
            cell->moneyBar = engine::GameObject::Create("MoneyBar", cellObject);
            cell->inactiveBtnState = engine::GameObject::Create("Inactive", cellObject);
            garage->cells.emplace_back(cell);
        }
        garage->drill = engine::Ref<engine::Component>(fake);
        garage->mineButton = mine;
        garage->gameController = loop;
        root->SetActive(true);
        return garage;
    }
    GarageCell* CellOf(::Korvel::Delvmar::Garage* g, int i) { return g->cells[static_cast<size_t>(i)].Get(); }
    std::string Price(::Korvel::Delvmar::Garage* g, int i) { return CellOf(g, i)->priceText->GetText(); }
    void Press(::Korvel::Delvmar::Garage* g, int i) { CellOf(g, i)->button->onClick.Invoke(); }
    // Config rows count from zero, so the row at index `lvl` belongs to level `lvl + 1` and holds
    // the price of leaving `lvl`. It reads the shipped config, so changes a test makes through
    // UseConfig do not show here.
    double NextPrice(const char* part, int lvl) {
        return looptest::ShippedConfig()["Detail"][part][static_cast<size_t>(lvl)]["price"].get<double>();
    }
    // Writing the list alone leaves the cells as they were; `CreateInfo` brings the price texts
    // and button listeners in line with the new levels.
    void SetLevels(::Korvel::Delvmar::Garage* g, std::array<int32_t, 4> levels) {
        g->lvlList = levels;
        g->CreateInfo();
    }

    StorageController* storage = nullptr;
    GameController* loop = nullptr;
    FakeDrill* fake = nullptr;
    ui::Button* mine = nullptr;
    int mineClicks = 0, closes = 0;
    std::vector<double> missingMoney;
    Block<> lastRetry;
    std::vector<Block<>> adverts;
    std::vector<int32_t> readyCounts, powerData;
};

TEST_F(Garage, PriceTextsShowMoneyAdvertsTheStorageRowAndMax) {
    Json config = looptest::ShippedConfig();
    // Row 1 is engine level 2, the next one for a new garage, so the cell shows an advert count in
    // place of a price.
    config["Detail"]["Engine"][1]["adv_count"] = 2;
    UseConfig(config);
    auto* g = Make();
    const std::string lvl = " " + DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper);
    EXPECT_EQ(CellOf(g, 0)->lvlText->GetText(), "1" + lvl);
    EXPECT_EQ(Price(g, 0), "2ads");
    EXPECT_EQ(CellOf(g, 0)->adsText->GetText(), "2");
    EXPECT_EQ(Price(g, 1), DrillFormatter::MoneyKFormatter(NextPrice("Boer", 1)));
    SetLevels(g, {3, 2, 2, 2});
    EXPECT_EQ(Price(g, 0), DrillFormatter::MoneyKFormatter(NextPrice("Engine", 3)));
    EXPECT_EQ(Price(g, 3), DrillFormatter::MoneyKFormatter(NextPrice("Storage", 2)));  // the row at the level
    SetLevels(g, {g->maxLvl, 2, 2, g->maxLvl});
    EXPECT_EQ(Price(g, 0), "MAX");
    EXPECT_EQ(Price(g, 3), "MAX");
    // At the last level the buttons have no listener left, so a press cannot charge or upgrade.
    EXPECT_EQ(CellOf(g, 0)->button->onClick.ListenerCount(), 0u);
    EXPECT_EQ(CellOf(g, 3)->button->onClick.ListenerCount(), 0u);
    EXPECT_EQ(g->maxLvl, 90);
    EXPECT_EQ(GameData::maxDetailsLvl, 90);
}

TEST_F(Garage, ReadinessIsCountedEveryFrame) {
    auto* g = Make();
    SetLevels(g, {3, 2, 3, 1});
    storage->money = 0;
    Frames(1, 0.016);
    ASSERT_FALSE(readyCounts.empty());
    // Without money no part is ready, but the ladles still show their engine notice: that depends
    // on levels alone.
    EXPECT_EQ(readyCounts.back(), 0);
    EXPECT_TRUE(CellOf(g, 2)->NeedEngineShown());  // ladles at the engine's level
    // The ladles stand at 3 with the engine at 3, and going to 4 needs the engine at 4.
    EXPECT_EQ(CellOf(g, 2)->engineLvlText->GetText(),
              "4 " + DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper));
    storage->money = 1e9;
    Frames(1, 0.016);
    EXPECT_EQ(readyCounts.back(), 3);  // engine, bit, storage; the ladles wait for the engine
    EXPECT_EQ(GameData::redyUpDetails, (std::array<bool, 4>{true, true, false, true}));
    EXPECT_FALSE(CellOf(g, 1)->inactiveBtnState->ActiveSelf());
}

TEST_F(Garage, MoneyEqualToThePriceUpgradesAndLeavesZero) {
    auto* g = Make();
    const double price = NextPrice("Engine", 1);
    // The exact price is the boundary: a strict "more than" comparison would refuse this purchase.
    storage->money = price;
    Press(g, 0);
    EXPECT_EQ(g->lvlList[0], 2);
    EXPECT_DOUBLE_EQ(storage->money, 0.0);
    EXPECT_TRUE(missingMoney.empty());
    // The shared copy in GameData follows the garage's own list on each upgrade.
    EXPECT_EQ(GameData::lvlDetails, (std::vector<int32_t>{2, 1, 1, 1}));
}

TEST_F(Garage, ShortMoneyAsksForTheMissingAmountWithARetry) {
    auto* g = Make();
    // The engine is put above the bit first. With both at 1 the press would stop at the engine
    // limit and never reach the money check.
    SetLevels(g, {3, 1, 1, 1});
    const double price = NextPrice("Boer", 1);
    storage->money = price - 5;
    Press(g, 1);
    ASSERT_EQ(missingMoney.size(), 1u);
    EXPECT_DOUBLE_EQ(missingMoney[0], 5.0);
    // The refused press changes neither the level nor the money; the retry then repeats the
    // purchase with the price now in hand.
    EXPECT_EQ(g->lvlList[1], 1);
    EXPECT_DOUBLE_EQ(storage->money, price - 5);
    storage->money = price;
    lastRetry();
    EXPECT_EQ(g->lvlList[1], 2);
}

TEST_F(Garage, BitFourToFiveIsAFullSwapFiveToSixSilent) {
    auto* g = Make();
    SetLevels(g, {10, 4, 1, 1});
    storage->money = 1e9;
    Press(g, 1);
    EXPECT_EQ(fake->swaps, std::vector<std::string>{"bit 4->5 full"});
    // An animated swap presses the mine button, closes the advert block and pauses the loop; the
    // silent one further down does not press it.
    EXPECT_EQ(mineClicks, 1);
    EXPECT_GE(closes, 1);
    EXPECT_TRUE(loop->GetPauseState());
    // Power data counts from zero, so bit level 5 is sent as 4.
    EXPECT_EQ(powerData.back(), 4);
    // The first swap has to be over and the loop running again before the next press, so that the
    // silent case is seen on its own.
    fake->EndSwap();
    loop->GameUnpause();
    mineClicks = 0;
    Press(g, 1);
    EXPECT_EQ(fake->swaps.back(), "bit 5->6 silent");
    EXPECT_EQ(mineClicks, 0);
    // The picture gets the part index and the level counted from zero: bit 1, level 6 as 5.
    EXPECT_EQ(fake->pictures.back(), (std::array<int32_t, 2>{1, 5}));
}

TEST_F(Garage, ProgressBarsFollowTheLevelBands) {
    auto* g = Make();
    auto* slider = CellOf(g, 1)->detailProgress.Get();
    struct Case {
        int lvl;
        float value;
    };
    for (const Case c : {Case{3, 0.4f}, Case{4, 1.0f}, Case{5, 0.0f}, Case{86, 0.0f}, Case{87, 0.0f}, Case{84, 0.4f},
                         Case{85, 1.0f}, Case{87, 1.0f}, Case{88, 0.0f}}) {
        // The slider is set to the expected value beforehand, once to 0 and once to 1. Both
        // survive the call, so level 87 leaves the bar alone instead of computing one of those
        // values.
        if (c.lvl == 87) slider->SetValue(c.value);  // 87 keeps what it had
        g->lvlList[1] = c.lvl;
        g->CheckDetailProgress();
        EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.lvl;
    }
    // Full swaps fall on levels of the form 3 * n - 1, such as 2, 5, 8 and 86. The end is special:
    // 88 is one although it does not fit, and 89 is not although it does.
    for (int lvl : {2, 5, 8, 86, 88}) EXPECT_TRUE(::Korvel::Delvmar::Garage::IsFullSwapLevel(lvl)) << lvl;
    for (int lvl : {3, 4, 6, 87, 89, 201}) EXPECT_FALSE(::Korvel::Delvmar::Garage::IsFullSwapLevel(lvl)) << lvl;
}

TEST_F(Garage, TheEngineCountsOnlyCompletedAdvertsTowardItsLevel) {
    Json config = looptest::ShippedConfig();
    config["Detail"]["Engine"][1]["adv_count"] = 3;
    UseConfig(config);
    auto* g = Make();
    Press(g, 0);  // skipped: its action never runs
    Press(g, 0);
    ASSERT_EQ(adverts.size(), 2u);
    // Two presses have opened two adverts, but none has completed, so all three are still owed.
    EXPECT_EQ(Price(g, 0), "3ads");
    EXPECT_EQ(mineClicks, 2);
    adverts[0]();
    adverts[1]();
    // Three needed less two completed leaves one, and the level has not moved yet.
    EXPECT_EQ(Price(g, 0), "1ads");
    EXPECT_EQ(g->lvlList[0], 1);
    Press(g, 0);
    adverts[2]();
    EXPECT_EQ(g->lvlList[0], 2);
    // Reaching the level resets the count, so the next advert level starts from nothing.
    EXPECT_EQ(g->redyAdsCount, 0);

    // A restart forgets a partial count.
    engine::Destroy(g->GetGameObject());
    // A frame without elapsed time lets the destroyed garage go before a second one is made; two
    // live garages would both answer the events.
    Frames(1, 0.0);
    config["Detail"]["Engine"][1]["adv_count"] = 0;
    config["Detail"]["Engine"][2]["adv_count"] = 3;
    UseConfig(config);
    adverts.clear();
    auto* again = Make();
    EXPECT_EQ(again->redyAdsCount, 0);
    // With `adv_count` at 0 the row is sold for money again, so the text shows a price.
    EXPECT_EQ(Price(again, 0), DrillFormatter::MoneyKFormatter(NextPrice("Engine", 1)));
}

// The engine's several-advert level: an advert that is skipped (its action never runs) counts
// nothing and upgrades nothing, however often the button is pressed.
TEST_F(Garage, ASkippedAdvertOfTheEngineUpgradesNothing) {
    Json config = looptest::ShippedConfig();
    config["Detail"]["Engine"][1]["adv_count"] = 1;
    UseConfig(config);
    auto* g = Make();
    for (int i = 0; i < 3; ++i) Press(g, 0);
    // Each press opens its own advert, and none of the three changes the level or the count by
    // opening.
    ASSERT_EQ(adverts.size(), 3u);
    Frames(1, 0.016);
    EXPECT_EQ(g->lvlList[0], 1);
    EXPECT_EQ(g->redyAdsCount, 0);
    EXPECT_EQ(Price(g, 0), "1ads");
    adverts[2]();  // the third one is watched to its end
    // One completed advert meets the required one, although the two before it were never finished.
    EXPECT_EQ(g->lvlList[0], 2);
    EXPECT_EQ(g->redyAdsCount, 0);
}

// A part may reach the engine's level, not pass it; the cell shows the same as the press does.
TEST_F(Garage, APartReachesTheEnginesLevelAndNeverPassesItCellAndPressAgree) {
    auto* g = Make();
    storage->money = 1e12;
    struct Case {
        int part;
        int lvl;          // the part's level at engine level 5
        bool goes;        // the press (money and advert) raises it
        int needEngine;   // the level the cell asks for when it does not go
    };
    // With the engine at 5, a part at 4 may go to 5 and a part at 5 may not. A part already at 6,
    // past the engine, is refused too and asks for 7, always its own level plus one.
    for (const Case& c : {Case{1, 4, true, 0}, Case{2, 4, true, 0}, Case{3, 4, true, 0}, Case{1, 5, false, 6},
                          Case{2, 5, false, 6}, Case{3, 5, false, 6}, Case{1, 6, false, 7}, Case{3, 1, true, 0}}) {
        SCOPED_TRACE("part " + std::to_string(c.part) + " at " + std::to_string(c.lvl));
        std::array<int32_t, 4> levels{5, 1, 1, 1};
        levels[static_cast<size_t>(c.part)] = c.lvl;
        SetLevels(g, levels);
        Frames(1, 0.016);
        GarageCell* cell = CellOf(g, c.part);
        // The check, the shared readiness flag and the cell's notice have to give the same answer
        // before the button is pressed.
        EXPECT_EQ(g->CheckUpgrade(c.part), c.goes);
        EXPECT_EQ(GameData::redyUpDetails[static_cast<size_t>(c.part)], c.goes);
        EXPECT_EQ(cell->NeedEngineShown(), !c.goes);
        if (!c.goes) {
            EXPECT_EQ(cell->engineLvlText->GetText(), std::to_string(c.needEngine) + " " +
                                                          DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper));
        }
        const double money = storage->money;
        Press(g, c.part);
        EXPECT_EQ(g->lvlList[static_cast<size_t>(c.part)], c.goes ? c.lvl + 1 : c.lvl);
        EXPECT_EQ(storage->money < money, c.goes);
        // The larger of 5 and the starting level is the ceiling, because the case that begins at 6
        // keeps its level and is not pulled down to the engine's.
        EXPECT_LE(g->lvlList[static_cast<size_t>(c.part)], std::max(5, c.lvl));
        // Counted after the money press, so only the advert button can account for the difference
        // below.
        const size_t before = adverts.size();
        // The press may have raised the part; the levels are put back so that the advert button is
        // judged on the same case.
        SetLevels(g, levels);
        cell->idleAdsUpButton->onClick.Invoke();
        EXPECT_EQ(adverts.size(), before + (c.goes ? 1u : 0u));
        // Going from 4 to 5 or from 1 to 2 is a full swap and leaves the drill busy. It is ended
        // here, or the next full swap would fail as an overlap.
        if (fake->running) fake->EndSwap();
    }
}

TEST_F(Garage, AdvertUpgradesRunOnlyAfterTheAdvertAndClearTheNeverUpgradedFlag) {
    auto* g = Make();
    SetLevels(g, {3, 1, 1, 1});
    CellOf(g, 2)->idleAdsUpButton->onClick.Invoke();
    // Opening the advert changes neither the level nor the flag; both follow only when its action
    // runs.
    EXPECT_EQ(g->lvlList[2], 1);
    EXPECT_TRUE(GameData::firstNeverUpgrade);
    ASSERT_EQ(adverts.size(), 1u);
    adverts[0]();
    EXPECT_EQ(g->lvlList[2], 2);
    EXPECT_FALSE(GameData::firstNeverUpgrade);
    // Above what the engine allows: nothing, not even an advert.
    SetLevels(g, {3, 4, 1, 1});
    CellOf(g, 1)->idleAdsUpButton->onClick.Invoke();
    EXPECT_EQ(adverts.size(), 1u);
}

TEST_F(Garage, APackAtFiveFiveFiveAndMaxSwapsTheEngineThenTheStorageInSequence) {
    auto* g = Make();
    SetLevels(g, {5, 5, 5, g->maxLvl});
    EventManager::BuyDetailPackEvent({2, 0, 0, 1});
    // The levels are raised at once for the whole pack; only the animations wait for one another.
    EXPECT_EQ(g->lvlList, (std::array<int32_t, 4>{7, 5, 5, g->maxLvl}));
    EXPECT_TRUE(loop->GetPauseState());
    // One animated swap at a time: the storage waits for the engine's end.
    EXPECT_EQ(fake->swaps, std::vector<std::string>{"engine 5->7 full"});
    EXPECT_EQ(g->QueuedSwaps(), 1u);
    fake->EndSwap();
    // The next starts once the drill's end step has finished, at the end of the frame.
    EXPECT_EQ(fake->swaps, std::vector<std::string>{"engine 5->7 full"});
    Frames(1, 0.0);
    // The storage is already at its last level, so its swap is played from 90 to 90.
    EXPECT_EQ(fake->swaps, (std::vector<std::string>{"engine 5->7 full", "storage 90->90 full"}));
    fake->EndSwap();
    EXPECT_FALSE(g->SwapRunning());
    // Picture levels count from zero: engine 7 as 6 and storage 90 as 89.
    EXPECT_EQ(fake->pictures, (std::vector<std::array<int32_t, 2>>{{0, 6}, {3, 89}}));

    // Only parts at their last level: nothing changes.
    fake->swaps.clear();
    SetLevels(g, {g->maxLvl, g->maxLvl, g->maxLvl, g->maxLvl});
    EventManager::BuyDetailPackEvent({1, 1, 1, 1});
    EXPECT_TRUE(fake->swaps.empty());
}

TEST_F(Garage, TheIdleAdvertOfferGoesToTheLowestPartTheEngineOnTies) {
    auto* g = Make();
    const auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (CellOf(g, i)->idleAdsUpButton->GetGameObject()->ActiveSelf()) out.push_back(i);
        return out;
    };
    EventManager::CallAdvDetailEvent();
    // All four parts start at level 1, so this is the full tie and the engine wins it.
    EXPECT_EQ(shown(), std::vector<int>{0});
    SetLevels(g, {4, 3, 2, 2});
    EventManager::CallAdvDetailEvent();
    // Ladles and storage share the lowest level 2, and the lower index gets the only offer.
    EXPECT_EQ(shown(), std::vector<int>{2});
}

TEST_F(Garage, LoadRestoresTheLevelsAndFlagsOfGAndGC) {
    // The away time is added to the saved timer: 100.7 loses its fraction and 100 + 30 gives the
    // 130 checked below.
    clock.away = 30;
    Save::SaveCreator::Load(Json{{"save", Json::array({
        Json{{"GC", Json::array({Json{{"fnu", false}}, Json{{"fsss", false}}})}},
        Json{{"G", Json::array({Json{{"eld", 6}}, Json{{"bld", 5}}, Json{{"lld", 4}}, Json{{"sld", 3}},
                                Json{{"tlut", 100.7}}, Json{{"fgas", false}}})}},
    })}});
    auto* g = Make();
    // The event brings no data; the garage reads its levels and flags from the lists given to
    // SaveCreator above.
    EventManager::LoadGameEvent({});
    EXPECT_EQ(g->lvlList, (std::array<int32_t, 4>{6, 5, 4, 3}));
    EXPECT_EQ(GameData::lvlDetails, (std::vector<int32_t>{6, 5, 4, 3}));
    EXPECT_FALSE(GameData::firstNeverUpgrade);
    EXPECT_FALSE(GameData::firstSession);
    EXPECT_FALSE(GameData::firstGarageAlertShow);
    EXPECT_DOUBLE_EQ(g->lastupgradeTimer->GetTime(), 130.0);
    EXPECT_EQ(fake->loaded, (std::vector<std::array<int32_t, 4>>{{6, 5, 4, 3}}));
    EXPECT_EQ(fake->allPictures.size(), 1u);
    EXPECT_EQ(powerData.back(), 4);
    EXPECT_FLOAT_EQ(CellOf(g, 1)->detailProgress->Value(), 0.0f);  // level 5
    EXPECT_FLOAT_EQ(CellOf(g, 2)->detailProgress->Value(), 1.0f);  // level 4

    // The saved list reads back the same.
    EventManager::SaveGameEvent();
    // Saving and parsing again must give back the loaded levels and flag, so the keys written and
    // the keys read have to stay the same.
    const auto saved = ::Korvel::Delvmar::Garage::ReadSaved(Save::SaveCreator::GetReloadData("G"), g->maxLvl);
    EXPECT_EQ(saved.levels, (std::array<int32_t, 4>{6, 5, 4, 3}));
    EXPECT_FALSE(saved.firstGarageAlertShow);
}

TEST_F(Garage, DamagedOrMissingListsKeepTheLevelsInRange) {
    struct Case {
        Json g;
        std::array<int32_t, 4> levels;
    };
    const Case cases[] = {
        {Json::array({Json{{"eld", -3}}, Json{{"bld", 1e12}}, Json{{"lld", "7"}}, Json{{"sld", 2.9}}}), {1, 90, 1, 2}},
        {Json::array({5, Json::array(), Json{{"eld", nullptr}}}), {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(::Korvel::Delvmar::Garage::ReadSaved(c.g, 90).levels, c.levels) << c.g.dump();
    }
    // No "G": nothing but the log line.
    Save::SaveCreator::Load(Json{{"save", Json::array()}});
    auto* g = Make();
    EventManager::LoadGameEvent({});
    EXPECT_EQ(g->lvlList, (std::array<int32_t, 4>{1, 1, 1, 1}));
    // Without a saved list the drill is not asked to load anything.
    EXPECT_TRUE(fake->loaded.empty());
}

TEST_F(Garage, AColdStartSetsTheFirstLevelValues) {
    Make();
    EventManager::ColdStartEvent();
    // The first bit level is sent as 0, and exactly once.
    EXPECT_EQ(powerData, std::vector<int32_t>{0});
    EXPECT_EQ(fake->firstLevel, 1);
    // The drill picture shows the first parts at once.
    EXPECT_EQ(fake->allPictures, (std::vector<std::array<int32_t, 4>>{{1, 1, 1, 1}}));
}

TEST_F(Garage, TheSmallEngineLevelNoticeShowsForOneAndAHalfSeconds) {
    auto* garage = Make();
    auto* notice = engine::GameObject::Create("SmallEngineLvlAlert");
    notice->SetActive(false);
    garage->soSmallEngineLvlAlert = notice;
    garage->StartRoutine(garage->SmallLvlAlert());
    // The routine runs up to its first wait as soon as it is started, so the notice is visible
    // before a frame has passed.
    EXPECT_TRUE(notice->ActiveSelf());
    // 14 frames make 1.4 seconds and two more make 1.6, which brackets the 1.5 second limit
    // without depending on rounding at the limit itself.
    Frames(14, 0.1);
    EXPECT_TRUE(notice->ActiveSelf());
    Frames(2, 0.1);
    EXPECT_FALSE(notice->ActiveSelf());
    // Without its notice the routine does nothing.
    garage->soSmallEngineLvlAlert = {};
    garage->StartRoutine(garage->SmallLvlAlert());
    // Two seconds pass with no notice object set; the routine has to end without touching one.
    Frames(20, 0.1);
}

TEST_F(Garage, EngineLevelsReachTheAttributionSdk) {
    auto sdk = std::make_shared<sdk::attribution::RecordingAttributionSdk>();
    // The recording SDK stands in only while this object lives, so it must outlast the presses
    // below.
    sdk::attribution::ScopedAttribution scoped(sdk);
    auto* g = Make();
    storage->money = 1e9;
    SetLevels(g, {3, 1, 1, 1});
    Press(g, 0);  // 4: nothing
    EXPECT_TRUE(sdk->events.empty());
    Press(g, 0);  // 5: full swap, nothing sent
    // The animated swap is finished first, so the press for level 6 does not meet one in progress.
    fake->EndSwap();
    Press(g, 0);  // 6
    EXPECT_EQ(sdk->Tokens(), std::vector<std::string>{AttributionEvents::Tokens().lvl_6engine});
    // No hull for the level: no swap and no event.
    fake->hullsUpTo = 6;
    SetLevels(g, {8, 1, 1, 1});
    Press(g, 0);
    EXPECT_EQ(sdk->events.size(), 1u);
    EXPECT_NE(fake->swaps.back(), "engine 8->9 silent");
}

}  // namespace

/*
 * Pins the starting values of the game's global state, the text of the save keys, the argument
 * order of the offline data and the names of loot and timer types. The globals are static, so a
 * value left behind by one test would be seen by the next; the two ResetForTests calls put them
 * back. Save keys and resource names end up in saved games, so changing an expected text here
 * means that existing saves no longer match.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/core/state/Enums.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/state/SaveKeys.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

using GameState = gametest::GameTest;

// Keeps the defaults in one place, so the state at start and the state after a reset are held
// against the same list. A field added to GameData needs a line here as well, or a reset that
// forgets it goes unnoticed. EXPECT instead of ASSERT lets one run report several wrong fields.
void ExpectInitialValues() {
    EXPECT_FALSE(GameData::isBigScreen);
    EXPECT_TRUE(GameData::uniqPayUser);
    EXPECT_EQ(GameData::rewardedAppEventName, "ads_rew_view");
    EXPECT_EQ(GameData::interstitialAppEventName, "ads_int_view");
    EXPECT_EQ(GameData::afkTime, 0.0f);
    EXPECT_EQ(GameData::CPS, 0.0);
    EXPECT_EQ(GameData::deep, 0.0);
    EXPECT_EQ(GameData::actualClickMultiplier, 1.0f);
    EXPECT_EQ(GameData::LadleMultiplier, 1.0f);
    EXPECT_EQ(GameData::LadleMultiplierBoost, 1.0f);
    EXPECT_EQ(GameData::boerSpeedWithEarthRigidity, 0.0f);
    EXPECT_EQ(GameData::locationNumber, 0);
    EXPECT_FALSE(GameData::bigChestIsSet);
    EXPECT_EQ(GameData::goldCount, 0.0);
    // One comparison stands for three fields: the sum is 0 when the three packs are 0.
    EXPECT_EQ(GameData::smallGoldPackGoldCount + GameData::mediumGoldPackGoldCount + GameData::bigGoldPackGoldCount, 0.0);
    EXPECT_FALSE(GameData::storageIsFull);
    EXPECT_EQ(GameData::withoutAdv, 0.0);
    EXPECT_FALSE(GameData::brilliantInTheStorage);
    EXPECT_TRUE(GameData::firstStart);
    EXPECT_TRUE(GameData::firstSession);
    EXPECT_TRUE(GameData::firstNeverUpgrade);
    EXPECT_EQ(GameData::theLastUpgradeTime, 0.0);
    EXPECT_EQ(GameData::theLastUpgradeOnlineTime, 0.0);
    EXPECT_FALSE(GameData::AdvertiseLoad);
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_FALSE(GameData::wildFarmMode);
    EXPECT_TRUE(GameData::lvlDetails.empty());
    EXPECT_EQ(GameData::redyUpDetails, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(GameData::maxDetailsLvl, 0);
    EXPECT_TRUE(GameData::firstGarageAlertShow);
    EXPECT_FALSE(GameData::clickBoosterIsActive);
    EXPECT_FALSE(GameData::goldBoosterIsActive);
    EXPECT_EQ(GameSettingsData::vibrationFeature, nullptr);
    EXPECT_FALSE(GameSettingsData::sound);
    EXPECT_FALSE(GameSettingsData::music);
    EXPECT_FALSE(GameSettingsData::vibration);
}

// The first check needs globals that no earlier test has left changed. The writes that follow
// touch a flag, a text, a factor, a list and an array element, so the reset is tried on different
// kinds of storage and not just on plain numbers.
TEST_F(GameState, GameDataStartsWithItsInitialValuesAndResetPutsThemBack) {
    ExpectInitialValues();
    GameData::uniqPayUser = false;
    GameData::rewardedAppEventName = "x";
    GameData::LadleMultiplier = 4.0f;
    GameData::firstStart = false;
    GameData::lvlDetails = {1, 2, 3, 4};
    GameData::redyUpDetails[2] = true;
    GameData::goldBoosterIsActive = true;
    GameSettingsData::vibration = true;
    // Confirms that the write took effect; otherwise the empty list after the reset would prove
    // nothing.
    EXPECT_EQ(GameData::lvlDetails.size(), 4u);
    GameData::ResetForTests();
    // The settings have a reset of their own; without this call the vibration flag set above would
    // still be true in the second check.
    GameSettingsData::ResetForTests();
    ExpectInitialValues();
}

// Pairs the address of a key with its expected text, so the loop reads the real static field. A
// renamed field breaks the build, while a changed text fails the comparison.
TEST_F(GameState, SaveKeysHoldTheFiftyOneKeys) {
    const std::vector<std::pair<const std::string*, const char*>> keys{
        {&SaveKeys::gameControllerSaveKey, "GC"},   {&SaveKeys::deepDataKey, "dd"},
        {&SaveKeys::soundKey, "sc"},                {&SaveKeys::musicKey, "mc"},
        {&SaveKeys::firstNeverUpgradeDataKey, "fnu"}, {&SaveKeys::firstSessionDataKey, "fsss"},
        {&SaveKeys::firstStartTimeKey, "fst"},      {&SaveKeys::drillSaveKey, "D"},
        {&SaveKeys::actualBoerSpeedKey, "abs"},     {&SaveKeys::garageSaveKey, "G"},
        {&SaveKeys::engineLvlDataKey, "eld"},       {&SaveKeys::boerLvlDataKey, "bld"},
        {&SaveKeys::ladleLvlDataKey, "lld"},        {&SaveKeys::storageLvlDataKey, "sld"},
        {&SaveKeys::theLastUpdateTimeKey, "tlut"},  {&SaveKeys::firstGarageAlertShow, "fgas"},
        {&SaveKeys::storageSaveKey, "S"},           {&SaveKeys::moneyDataKey, "g"},
        {&SaveKeys::storageStockKey, "stock"},      {&SaveKeys::setBigChestKey, "sbch"},
        {&SaveKeys::resourceKey, "R"},              {&SaveKeys::countKey, "cnt"},
        {&SaveKeys::isUnlockKey, "nlck"},           {&SaveKeys::farmCountKey, "fck"},
        {&SaveKeys::unlockTimeKey, "utk"},          {&SaveKeys::unlockProcessKey, "ups"},
        {&SaveKeys::locationSaveKey, "LC"},         {&SaveKeys::actualLvlDataKey, "alvld"},
        {&SaveKeys::actualLocationDataKey, "ald"},  {&SaveKeys::spawnTimeControllerSaveKey, "TSC"},
        {&SaveKeys::smallBeamSpawnTimeKey, "sbst"}, {&SaveKeys::boxesSpawnTimeKey, "bstk"},
        {&SaveKeys::chestsSpawnTimeKey, "cstk"},    {&SaveKeys::boostSpawnTimeKey, "bstk"},
        {&SaveKeys::beamSpawnerSaveKey, "BSC"},     {&SaveKeys::bigBeamStateKey, "bbsk"},
        {&SaveKeys::smallBeamStateKey, "sbsk"},     {&SaveKeys::beamHealthKey, "bhk"},
        {&SaveKeys::gasTimeKey, "gtk"},             {&SaveKeys::boostersSaveKey, "BSK"},
        {&SaveKeys::clickBoostTimeDataKey, "cbtdk"}, {&SaveKeys::firstBoostKey, "fbk"},
        {&SaveKeys::shopSaveKey, "SHP"},            {&SaveKeys::subscribeDataKey, "sbs"},
        {&SaveKeys::chestDelayDataKey, "cddk"},     {&SaveKeys::ladleBoostTimeDataKey, "lbtdk"},
        {&SaveKeys::ladleRefreshTimeDataKey, "lrtdk"}, {&SaveKeys::ladleChangesDataKey, "lcdk"},
        {&SaveKeys::uniqPlayPlayerKey, "upp"},      {&SaveKeys::brillSaveKey, "brrsk"},
        {&SaveKeys::brillInStorKey, "risk"},
    };
    // Guards the table itself: a row dropped by accident would otherwise shrink the check
    // silently.
    ASSERT_EQ(keys.size(), 51u);
    for (const auto& [field, value] : keys) EXPECT_EQ(*field, value);
}

TEST_F(GameState, OfflineCalcDataPutsEachConstructorArgumentInPlace) {
    // The numbers equal their argument positions: 1 to 6, then two flags, the list as the ninth,
    // 10 to 14, a flag as the fifteenth, and 16 to 20. Two swapped integers would still compile,
    // but here they show up as a wrong number in a named field.
    const OfflineCalcData d(1, 2, 3, 4, 5, 6, true, false, {7.5, 8.5}, 10, 11, 12, 13, 14, true, 16, 17, 18, 19, 20);
    EXPECT_EQ(d.subscribeTime, 1);
    EXPECT_EQ(d.deep, 2);
    EXPECT_EQ(d.bigBeamHealth, 3);
    EXPECT_EQ(d.smallBeamHealth, 4);
    EXPECT_EQ(d.smallBeamSpawnTime, 5);
    EXPECT_EQ(d.resourcesInStorage, 6);
    EXPECT_TRUE(d.bigBeamIsSet);
    EXPECT_FALSE(d.smallBeamIsSet);
    EXPECT_EQ(d.resourcesCount, (std::vector<double>{7.5, 8.5}));
    EXPECT_EQ(d.locationNumber, 10);
    EXPECT_EQ(d.chestSpawnTick, 11);
    EXPECT_EQ(d.boxesSpawnTick, 12);
    EXPECT_EQ(d.chestDelay, 13);
    EXPECT_EQ(d.kmIdForRes, 14);
    EXPECT_TRUE(d.bigChestIsSet);
    EXPECT_EQ(d.ladleBoostTime, 16);
    EXPECT_EQ(d.ladleChanges, 17);
    EXPECT_EQ(d.ladleRefreshTime, 18);
    EXPECT_EQ(d.boosterSpawnTick, 19);
    EXPECT_EQ(d.bigBeamGasTime, 20);
}

TEST_F(GameState, ResourceNamesAreTheSaveKeysOfTheirLootTypes) {
    // The numeric values are written out because the enum is checked against them; they jump from
    // 5 to 14.
    const std::vector<std::pair<const char*, int>> resources{
        {"Stone", 1},  {"Coal", 2},  {"Iron", 3},  {"Gold", 4},   {"Emerald", 5},      {"Silver", 14},
        {"Platinum", 15}, {"Uran", 16}, {"Cezium", 17}, {"Kalifornium", 18}, {"Plutonium", 19}, {"Radium", 20},
        {"Iridium", 21}, {"Tulium", 22}};
    for (const auto& [name, value] : resources) {
        // Name and value are checked in both directions, since saving needs the name and loading
        // needs the way back from it.
        EXPECT_EQ(ToString(static_cast<LootType>(value)), name);
        EXPECT_EQ(LootTypeFromName(name), static_cast<LootType>(value)) << name;
    }
    EXPECT_EQ(ToString(LootType::GoldBooster), "GoldBooster");
    // A value without a name comes out as its number in text form.
    EXPECT_EQ(ToString(static_cast<LootType>(0)), "0");
    // The lookup is case-sensitive: "Stone" is found above, "stone" gives no value.
    EXPECT_EQ(LootTypeFromName("stone"), std::nullopt);
    EXPECT_EQ(ToString(TimerType::SmallBeamSpawnTimer), "SmallBeamSpawnTimer");
    EXPECT_EQ(ToString(TimerType::DefaultTimer), "DefaultTimer");
}

}  // namespace

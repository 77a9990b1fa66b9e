/*
 * Tests how the game configuration is read, checked and replaced when refused. The first tests go
 * from single values through ConfigRead to rows built from JSON and to a manager made from an
 * empty object. The later ones hand texts to LocalizeAndConfigPas and then ask
 * GameConfigurationManager::Instance for the one shared manager, so a text has to be set before
 * that call. The shipped file is compared in detail, and damaged copies of it must lead to the
 * built-in default.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "game/core/config/GameConfiguration.h"
#include "platform/engine/Log.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Json = nlohmann::ordered_json;

// A file that cannot be opened gives an empty text and no error here; for the shipped files it
// shows up later, as an exception from Json::parse.
std::string AssetText(const char* folder, const char* file) {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / folder / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ShippedText() { return AssetText("defaults", "game_config.json"); }

class GameConfig : public gametest::GameTest {};

TEST_F(GameConfig, ValuesFollowTheReadingRules) {
    // One raw value with the four readings expected of it: a double, an int32 cut toward zero and
    // clamped, a float cut the same way, and a flag.
    struct Case {
        Json value;
        double number;
        int32_t integer;
        float whole;
        bool flag;
    };
    // The flag does not follow the number: "no" reads as 0 but is a true flag, because among these
    // texts only "0" and "FaLsE" give false, the latter without regard to case.
    const std::vector<Case> cases = {
        {"12.5", 12.5, 12, 12.0f, true},   // a text that parses as a number; a non-empty text is true
        {"12,5", 0, 0, 0, true},           // a decimal comma is no number
        {30.9, 30.9, 30, 30.0f, true},     // ints and whole floats truncate toward zero
        {-2.7, -2.7, -2, -2.0f, true},
        {"1", 1, 1, 1, true},
        {"0", 0, 0, 0, false},
        {"no", 0, 0, 0, true},
        {"FaLsE", 0, 0, 0, false},
        {true, 0, 0, 0, true},             // a JSON boolean is no number
        {0, 0, 0, 0, false},
        {nullptr, 0, 0, 0, false},
        {Json::array({1}), 0, 0, 0, false},
        {1e300, 1e300, INT32_MAX, 3.40282347e38f, true},  // saturates
    };
    for (const auto& c : cases) {
        const Json row = {{"v", c.value}};
        SCOPED_TRACE(c.value.dump());
        EXPECT_DOUBLE_EQ(ConfigRead::Number(row, "v"), c.number);
        EXPECT_EQ(ConfigRead::Int(row, "v"), c.integer);
        EXPECT_FLOAT_EQ(ConfigRead::WholeFloat(row, "v"), c.whole);
        EXPECT_EQ(ConfigRead::Bool(row, "v"), c.flag);
    }
    // A missing key reads like a null: zero, false or an empty text. Text also accepts a number
    // and gives its written form.
    const Json empty = Json::object();
    EXPECT_EQ(ConfigRead::Number(empty, "v"), 0);
    EXPECT_FALSE(ConfigRead::Bool(empty, "v"));
    EXPECT_EQ(ConfigRead::Text(empty, "v"), "");
    EXPECT_EQ(ConfigRead::Text(Json{{"v", 2.5}}, "v"), "2.5");
}

TEST_F(GameConfig, RowsReadTheirKeys) {
    // Rows follow the same rules: "no" is a true flag and "12.5" becomes 12 in a whole float. In
    // spawn_km the unreadable "x" stays as a 0, so the list keeps its length of four.
    const DropData::Drop drop(Json::parse(R"({"advertise": "no", "game_time": 30.9, "advertise_game_time": "12.5",
                                             "spawn_km": [5, "10", 7.9, "x"]})"));
    EXPECT_TRUE(drop.advertise);
    EXPECT_EQ(drop.gameTime, 30.0f);
    EXPECT_EQ(drop.advGameTime, 12.0f);
    EXPECT_EQ(drop.spawnKM, (std::vector<int32_t>{5, 10, 7, 0}));
    EXPECT_EQ(RouletteData::RouletteElement(Json{{"game_time", 30.9}}).gameTime, 30.0f);
    // A shop offer's "game_time" is an int.
    EXPECT_EQ(ShopData::ShopContent(Json::parse(R"({"content": {"game_time": 30.9, "detail_lvls": {"ladle": 3}}})"))
                  .content.gameTime,
              30);

    struct DeepCase {
        const char* row;
        int32_t kilometer;
        std::vector<float> counts;
    };
    // The results fit a list as long as the number of numbered keys, filled from "1" upwards: "1"
    // and "2" give two values, while "2" alone gives length 1 and a 0. Other keys add no element,
    // and a row that is an array reads as empty.
    for (const auto& c : std::vector<DeepCase>{
             {R"({"kilometer": 5, "1": 2, "2": 0.5})", 5, {2.0f, 0.5f}},
             {R"({"kilometer": 5, "2": 1})", 5, {0.0f}},  // one element, from the missing "1"
             {R"({"kilometer": 5})", 5, {}},
             {R"({"kilometer": 5, "x": 1})", 5, {}},      // no numbered key: empty
             {R"({})", 0, {}},
             {R"([1, 2])", 0, {}},
         }) {
        SCOPED_TRACE(c.row);
        const ResourcesDeepChangeData::ResData row(Json::parse(c.row));
        EXPECT_EQ(row.kilometer, c.kilometer);
        EXPECT_EQ(row.resourcesCountArr, c.counts);
    }
}

TEST_F(GameConfig, MissingSectionsReadEmptyAndPositionalReadsStayInBounds) {
    // A manager built from an empty object holds empty lists. RowAt gives a blank row for an index
    // past the end, so a fixed row number such as bigChestRow can be asked for without a size
    // check.
    const GameConfigurationManager manager{Json::object()};
    EXPECT_TRUE(manager.dropData.drop.empty());
    EXPECT_TRUE(manager.detailData.boer.empty());
    EXPECT_EQ(manager.clanData.clanUnlockKM, 0);
    EXPECT_EQ(RowAt(manager.dropData.drop, DropData::bigChestRow).gameTime, 0.0f);
    EXPECT_TRUE(RowAt(manager.conditionsData.conditions, 7).name.empty());
}

TEST_F(GameConfig, TheShippedFileValidatesAndIsPlayable) {
    const Json shipped = Json::parse(ShippedText());
    // Refusal returns nothing when the file is accepted. This is asserted first because a refused
    // file would leave the checks below reading some other configuration.
    ASSERT_EQ(GameConfigurationManager::Refusal(shipped), std::nullopt);
    LocalizeAndConfigPas::SetConfigurationFile(ShippedText());
    const auto& c = GameConfigurationManager::Instance();
    EXPECT_FALSE(c.UsesDefault());
    EXPECT_EQ(&GameConfigurationManager::Instance(), &c);  // one manager for everyone

    EXPECT_EQ(c.spawnData.chestsKmSpawnStart, 0);
    EXPECT_EQ(c.spawnData.boxesKmSpawnStart, 1);
    EXPECT_EQ(c.spawnData.boosterSpawnStart, 1);
    EXPECT_EQ((std::vector<int>{c.spawnData.beamSpawnTime, c.spawnData.boxesSpawnTime, c.spawnData.chestsSpawnTime,
                                c.spawnData.boosterSpawnTime}),
              (std::vector<int>{90, 120, 150, 180}));
    EXPECT_EQ(c.spawnData.resourceSpawnDivider, 150.0f);

    // The five chances add up to 100 percent: 50 + 25 + 15 + 7 + 3.
    std::vector<int> chances;
    for (const auto& g : c.rouletteData.golds) chances.push_back(g.chancePercent);
    EXPECT_EQ(chances, (std::vector<int>{50, 25, 15, 7, 3}));

    const auto& big = c.dropData.drop[DropData::bigChestRow].spawnKM;
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.front(), 5);
    EXPECT_EQ(big.back(), 200);

    const std::vector<std::string> ores = {"Stone",  "Coal",        "Iron",      "Gold",   "Emerald",
                                           "Silver", "Platinum",    "Uran",      "Cezium", "Kalifornium",
                                           "Plutonium", "Radium",   "Iridium",   "Tulium"};
    const std::vector<int> opening = {0, 1, 3, 6, 10, 15, 22, 30, 40, 52, 66, 82, 100, 120};
    ASSERT_EQ(c.resourcesData.resources.size(), 14u);
    // Each ore is priced at about 2.5 times the one before and has about 1.6 times its unlock
    // time; the tolerance of 0.01 leaves room for rounded figures. Ore 0 has no predecessor, hence
    // the guard on k.
    for (size_t k = 0; k < 14; ++k) {
        const auto& r = c.resourcesData.resources[k];
        EXPECT_EQ(r.type, ores[k]);
        EXPECT_EQ(r.openDeep, opening[k]);
        if (k > 0) {
            EXPECT_NEAR(r.lootPrice / c.resourcesData.resources[k - 1].lootPrice, 2.5, 0.01);
            EXPECT_NEAR(r.unlockTime / c.resourcesData.resources[k - 1].unlockTime, 1.6, 0.01);
        }
    }
    // A deep-change row per opening kilometre; kinds not open yet give 0.
    ASSERT_EQ(c.resourcesDeepChangeData.resourcesData.size(), 14u);
    // Row j belongs to the kilometre at which ore j opens, so ores 0 to j have a positive count
    // and the rest 0. Row 2, at kilometre 3, has three positive counts and eleven zeros.
    for (size_t j = 0; j < 14; ++j) {
        const auto& row = c.resourcesDeepChangeData.resourcesData[j];
        EXPECT_EQ(row.kilometer, opening[j]);
        ASSERT_EQ(row.resourcesCountArr.size(), 14u);
        for (size_t i = 0; i < 14; ++i) EXPECT_EQ(row.resourcesCountArr[i] > 0, i <= j) << j << " " << i;
    }

    const auto& d = c.detailData;
    // The loop below uses one index for all four parts, so their equal length is asserted first; a
    // shorter one would be read past its end.
    ASSERT_EQ(d.boer.size(), 90u);
    ASSERT_EQ(d.ladle.size(), 90u);
    ASSERT_EQ(d.engine.size(), 90u);
    ASSERT_EQ(d.storage.size(), 90u);
    EXPECT_EQ(d.boer.front().drillSpeed, 120.0f);
    EXPECT_EQ(d.boer.front().offlineDrillSpeed, 60.0f);
    EXPECT_EQ(d.boer.front().maxWorkTime, 20.0f);
    EXPECT_EQ(d.boer.back().maxWorkTime, 120.0f);
    EXPECT_EQ(d.boer.front().chargePerTap, 2.0f);
    EXPECT_EQ(d.boer.back().chargePerTap, 6.0f);
    EXPECT_EQ(d.storage.front().capacity, 100.0);
    // k is zero-based and levels start at 1, so k = 9 is level 10, the first with advCount 2. The
    // multipliers grow linearly: at k = 89 the ladle reaches 1 + 8.9 = 9.9 and its click value 1 +
    // 4.45 = 5.45.
    for (size_t k = 0; k < 90; ++k) {
        EXPECT_EQ(d.boer[k].lvl, static_cast<int>(k + 1));
        EXPECT_EQ(d.engine[k].otherDetailLvl, static_cast<int>(k + 1));
        EXPECT_EQ(d.engine[k].advCount, (k + 1) % 10 == 0 ? 2 : 0);
        EXPECT_NEAR(d.ladle[k].multiplier, 1 + 0.1 * static_cast<double>(k), 1e-4);
        EXPECT_NEAR(d.ladle[k].clickMultiplier, 1 + 0.05 * static_cast<double>(k), 1e-4);
        if (k > 0) {
            EXPECT_GT(d.boer[k].drillSpeed, d.boer[k - 1].drillSpeed);
            EXPECT_GT(d.storage[k].capacity, d.storage[k - 1].capacity);
            // Prices grow by a factor, not by a fixed step: in all four parts a level costs 14 to
            // 21 percent more than the one before.
            for (double ratio : {d.boer[k].price / d.boer[k - 1].price, d.engine[k].price / d.engine[k - 1].price,
                                 d.ladle[k].price / d.ladle[k - 1].price, d.storage[k].price / d.storage[k - 1].price}) {
                EXPECT_GE(ratio, 1.14);
                EXPECT_LE(ratio, 1.21);
            }
        }
    }

    const std::vector<int> starts = {0, 5, 12, 20, 30, 42, 56, 72, 90, 110};
    ASSERT_EQ(c.locationData.allLocationArray.size(), 10u);
    // Start kilometres must match exactly, while speed, rigidity and beam health are held to
    // ranges, so those can be tuned within the limits without touching this test.
    for (size_t i = 0; i < 10; ++i) {
        const auto& l = c.locationData.allLocationArray[i];
        EXPECT_EQ(l.startKm, starts[i]);
        EXPECT_GT(l.constantSpeed, 0.0f);
        EXPECT_GE(l.rigidity, 0.0f);
        EXPECT_LE(l.rigidity, 0.55f);
        EXPECT_GT(l.kingBeamHealth, 0);
        EXPECT_GE(l.smallBeamHealth, 10);
        EXPECT_LE(l.smallBeamHealth, 30);
    }
    EXPECT_EQ(c.locationData.allLocationArray.front().constantSpeed, 6.0f);
    EXPECT_EQ(c.locationData.allLocationArray[2].constantSpeed, 12.0f);

    EXPECT_EQ(c.offlineData.time, 3600);
    EXPECT_EQ(c.offlineData.percent, 50);
    std::vector<std::string> boosters;
    for (const auto& b : c.boostersData.boosters) boosters.push_back(b.name);
    EXPECT_EQ(boosters, (std::vector<std::string>{"click", "gold", "magnet", "barrel", "wild_farm"}));
    EXPECT_EQ(c.boostersData.boosters.front().spawnChance, 0.0f);
    const auto& brilliant = c.conditionsData.conditions[ConditionsData::brilliantRow];
    EXPECT_EQ((std::vector<float>{brilliant.onlineTime, brilliant.dontSpawnBrillTime, brilliant.dontTouchBrillTime,
                                  brilliant.withoutAdsTime}),
              (std::vector<float>{300, 900, 600, 120}));
    ASSERT_EQ(c.shopData.shopContent.size(), 7u);
    EXPECT_EQ(c.shopData.shopContent[ShopData::detailPackRow].content.detailLvls.engineLvl, 2);
    ASSERT_EQ(c.shopItemData.shopItems.size(), 5u);
    EXPECT_EQ(c.shopItemData.shopItems[4].productType, 2);
    EXPECT_EQ(c.shopItemData.shopItems[4].type, Korvel::OVRA::Modules::Purchasing::ProductType::Subscription);
    for (const auto& item : c.shopItemData.shopItems) {
        EXPECT_FALSE(item.iap.empty());
        EXPECT_EQ(item.iapName, item.iap);
        EXPECT_GT(item.equivalent, 0);
    }
    // The desktop test store sells exactly these products, in this order.
    std::vector<std::string> storeIds, sold;
    for (const auto& item : c.shopItemData.shopItems) storeIds.push_back(item.PlatformInAppName());
    const Json store = Json::parse(AssetText("store", "desktop_store.json"));
    for (const auto& product : store["products"]) sold.push_back(product["id"].get<std::string>());
    // Compared as ordered lists, so a product that is missing, extra or swapped in either file
    // fails here.
    EXPECT_EQ(storeIds, sold);
    EXPECT_EQ(c.clanData.clanUnlockKM, 5000);
    EXPECT_EQ(c.advertiseData.firstShowTime, 120);
    EXPECT_EQ(c.advertiseData.advInterstitialDelay, 180);
    EXPECT_EQ(c.advertiseData.rewardedIdleTime, 60);
}

TEST_F(GameConfig, ARefusedConfigurationFallsBackToTheBuiltInDefault) {
    const Json shipped = Json::parse(ShippedText());
    // Damages a fresh copy each time, so one case's change does not carry over into the next.
    const auto without = [&](auto change) {
        Json copy = shipped;
        change(copy);
        return copy.dump();
    };
    struct Case {
        const char* what;
        std::string text;
    };
    // erase takes a zero-based index: erase(3) removes the last of four Drop rows, and erase(89)
    // leaves Storage with 89 entries against 90 in the other parts. The last case has balanced
    // brackets and is well-formed JSON, but 5000 levels deep; it has to be refused like the
    // others, not crash the reader.
    const std::vector<Case> cases = {
        {"3-row Drop", without([](Json& c) { c["Drop"].erase(3); })},
        {"6-row Shop", without([](Json& c) { c["Shop"].erase(6); })},
        {"1-row Conditions", without([](Json& c) { c["Conditions"].erase(1); })},
        {"4-row Roulette", without([](Json& c) { c["Roulette"].erase(4); })},
        {"no Location", without([](Json& c) { c.erase("Location"); })},
        {"Detail of two lengths", without([](Json& c) { c["Detail"]["Storage"].erase(89); })},
        {"unknown ore", without([](Json& c) { c["Resources"][3]["type"] = "Cheese"; })},
        {"an array", "[]"},
        {"no JSON", "{\"Spawn\": "},
        {"empty", ""},
        {"too deep", std::string(5000, '[') + std::string(5000, ']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Instance keeps its manager, so without this reset a round would look at the one made in
        // the round before.
        GameConfigurationManager::ResetForTests();
        LocalizeAndConfigPas::SetConfigurationFile(c.text);
        LocalizeAndConfigPas::SetDefaultConfigurationFile(ShippedText());
        // The capture must exist before Instance is called, because that call builds the manager
        // and logs the refusal.
        engine::LogCapture log;
        const auto& manager = GameConfigurationManager::Instance();
        EXPECT_TRUE(manager.UsesDefault());
        // Four rows and 90 entries are the shipped sizes, so the manager holds the default's
        // sections even where the damaged text had shorter ones.
        EXPECT_EQ(manager.dropData.drop.size(), 4u);
        EXPECT_EQ(manager.detailData.storage.size(), 90u);
        EXPECT_TRUE(log.Contains("Refused the game configuration"));
    }
    // A broken default too: warned, everything reads empty, no crash.
    GameConfigurationManager::ResetForTests();
    LocalizeAndConfigPas::SetConfigurationFile("[]");
    LocalizeAndConfigPas::SetDefaultConfigurationFile("");
    const auto& broken = GameConfigurationManager::Instance();
    // False although the first text was refused: the default is refused as well, so neither text
    // supplies any values.
    EXPECT_FALSE(broken.UsesDefault());
    EXPECT_TRUE(broken.dropData.drop.empty());
}

}  // namespace

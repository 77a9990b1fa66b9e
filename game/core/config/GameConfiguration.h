/*
 * Declares the path from configuration text to typed values that game code reads directly. Two
 * texts wait in static storage until a manager is made, normally by Instance; it then parses,
 * checks and builds the sections, and later changes to the texts do not reach it. Row types keep
 * their JSON keys beside the fields and start from zeros, so a default row and a row without keys
 * look alike. Lists keep the order of the JSON array, which is what lets callers address rows by
 * position constants and RowAt.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/ShoppingManager.h"

namespace Korvel::Delvmar {

// The game configuration's text, stored at launch before the game scene loads.
class LocalizeAndConfigPas {
public:
    // No instances: the texts are shared by the whole process through the static members.
    LocalizeAndConfigPas() = delete;
    // Empty until the setter runs, which keeps "nothing stored" apart from a stored text of no
    // length.
    static inline std::optional<std::string> configuration;
    // The built-in default of the same file: used when the stored text is refused.
    static inline std::optional<std::string> defaultConfiguration;

    // Takes the text by value and moves it in, so a caller that passes a temporary pays for no
    // copy. A second call replaces the text, but a manager that already exists keeps its old
    // values.
    static void SetConfigurationFile(std::string conf) { configuration = std::move(conf); }
    // Returns the stored optional itself, not a snapshot: a later set or reset shows through the
    // reference.
    static const std::optional<std::string>& GetConfigurationFile() { return configuration; }
    static void SetDefaultConfigurationFile(std::string conf) { defaultConfiguration = std::move(conf); }
    // Clears the texts only. A test that wants a fresh configuration must also reset the manager,
    // or Instance keeps returning the one built earlier.
    static void ResetForTests() {
        configuration.reset();
        defaultConfiguration.reset();
    }
};

// How every key of the configuration is read: numbers from JSON numbers or invariant-culture
// texts (anything else 0), ints truncated toward zero, a missing key 0, false or "".
namespace ConfigRead {
using Json = nlohmann::ordered_json;
// The base of the other numeric readers: they take this double and then narrow it, so a number and
// its text form give the same result everywhere.
double Number(const Json& row, std::string_view key);
// The same rule on a value (null: 0).
double NumberOf(const Json* value);
// For example, 12.7 and "12.7" both give 12.
int32_t Int(const Json& row, std::string_view key);
// The value passes through a double on its way, so whole numbers are exact up to 2^53.
int64_t Long(const Json& row, std::string_view key);
// Values beyond float's range are held at its largest finite value, positive or negative.
float Float(const Json& row, std::string_view key);
// A float field filled with the number truncated toward zero.
float WholeFloat(const Json& row, std::string_view key);
// A null counts as false. A text that is neither true, false nor a whole number is true unless it
// is empty.
bool Bool(const Json& row, std::string_view key);
// Returns a string of its own, so the result may outlive the row, unlike those of Object and
// Array.
std::string Text(const Json& row, std::string_view key);
// The member as an object / array, or a shared empty one.
const Json& Object(const Json& row, std::string_view key);
// The result may refer into the row, so keep the row alive while using it and do not pass a
// temporary.
const Json& Array(const Json& row, std::string_view key);
}  // namespace ConfigRead

// The row at a position, or a default row when the list is shorter.
template <class T>
const T& RowAt(const std::vector<T>& rows, size_t index) {
    // One shared default per row type, so the returned reference stays valid for the whole run.
    // For example, RowAt(rows, 6) on a list of three rows gives a row of zeros and empty texts
    // instead of reading past the end. The type must be default-constructible.
    static const T empty{};
    return index < rows.size() ? rows[index] : empty;
}

// Built from a single object rather than a list, so there are no rows and no minimum size; a
// missing section leaves all values at 0.
class SpawnData {
public:
    static constexpr const char* boxesKmSpawnStartKey = "boxes_start_spawn_km";
    static constexpr const char* chestsKmSpawnStartKey = "chests_start_spawn_km";
    static constexpr const char* resourceSpawnDividerKey = "resource_spawn_divider";
    static constexpr const char* beamSpawnTimeKey = "beam_spawn_time";
    static constexpr const char* boxesSpawnTimeKey = "boxes_spawn_time";
    static constexpr const char* chestsSpawnTimeKey = "chests_spawn_time";
    static constexpr const char* boosterSpawnTimeKey = "booster_spawn_time";
    static constexpr const char* boosterSpawnStartKey = "booster_start_spawn_km";

    // The section types need a default constructor because the manager's members exist before
    // Build assigns the parsed ones.
    SpawnData() = default;
    explicit SpawnData(const nlohmann::ordered_json& section);

    int32_t boxesKmSpawnStart = 0;
    int32_t chestsKmSpawnStart = 0;
    // Stays 0 when the key is missing, so test it before dividing by it.
    float resourceSpawnDivider = 0;
    int32_t beamSpawnTime = 0;
    int32_t boxesSpawnTime = 0;
    int32_t chestsSpawnTime = 0;
    int32_t boosterSpawnTime = 0;
    int32_t boosterSpawnStart = 0;
};

// The section is itself the JSON array, without a wrapping object. Refusal asks for at least five
// rows.
class RouletteData {
public:
    class RouletteElement {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* nameKey = "name";
        static constexpr const char* chancePercentKey = "chance_percent";
        static constexpr const char* gameTimeKey = "game_time";
        RouletteElement() = default;
        explicit RouletteElement(const nlohmann::ordered_json& row);
        int32_t id = 0;
        std::string name;
        // A whole number of percent: a configured 12.5 is cut to 12.
        int32_t chancePercent = 0;
        // A float that holds a whole number, since the fraction is cut off on reading: 90.8 gives
        // 90.
        float gameTime = 0;
    };
    RouletteData() = default;
    explicit RouletteData(const nlohmann::ordered_json& section);
    std::vector<RouletteElement> golds;
};

class DropData {
public:
    class Drop {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* nameKey = "name";
        static constexpr const char* advertiseKey = "advertise";
        static constexpr const char* gameTimeKey = "game_time";
        static constexpr const char* typeKey = "type";
        static constexpr const char* advGameTimeKey = "advertise_game_time";
        // Names a nested array, while the other keys of the row name single values.
        static constexpr const char* spawnKMKey = "spawn_km";
        Drop() = default;
        explicit Drop(const nlohmann::ordered_json& row);
        int32_t id = 0;
        std::string name;
        bool advertise = false;
        float gameTime = 0;
        std::string type;
        float advGameTime = 0;
        // One entry per element of "spawn_km", in the same order; empty when the key is missing or
        // is not an array.
        std::vector<int32_t> spawnKM;
    };
    // Rows by position.
    static constexpr size_t smallChestRow = 0, bigChestRow = 1, resBoxRow = 2, brilliantRow = 3;
    DropData() = default;
    explicit DropData(const nlohmann::ordered_json& section);
    // The position constants above index this list. Refusal guarantees four rows, but a manager
    // built from parsed JSON skips that check, so RowAt is the way to read it there.
    std::vector<Drop> drop;
};

// A list of offers, each with its values in a nested "content" object. Inserting a row in the
// middle of the JSON changes the meaning of the later position constants.
class ShopData {
public:
    class ShopContent {
    public:
        // One shape serves all offers. Keys that an offer does not have read as 0, so 0 may mean
        // either "not given" or a configured zero.
        class Content {
        public:
            // One level for each of the four parts that DetailData lists, though under lowercase
            // keys: "ladle" here, "Ladles" there.
            class DetailLvls {
            public:
                static constexpr const char* boerKey = "boer";
                static constexpr const char* ladleKey = "ladle";
                static constexpr const char* engineKey = "engine";
                static constexpr const char* storageKey = "storage";
                DetailLvls() = default;
                explicit DetailLvls(const nlohmann::ordered_json& object);
                int32_t boerLvl = 0;
                // Filled from the key "ladle"; the spelling differs in the field name only, so
                // renaming the field does not touch the configuration.
                int32_t laldleLvl = 0;
                int32_t engineLvl = 0;
                int32_t storageLvl = 0;
            };
            static constexpr const char* gameTimeKey = "game_time";
            static constexpr const char* workTimeKey = "work_time";
            static constexpr const char* multiplierKey = "multiplier";
            static constexpr const char* priceKey = "price";
            static constexpr const char* detailLvlsKey = "detail_lvls";
            static constexpr const char* delayKey = "delay";
            static constexpr const char* chargeCountKey = "charge_count";
            static constexpr const char* refreshTimeKey = "time_charge_refresh";
            Content() = default;
            explicit Content(const nlohmann::ordered_json& object);
            // An integer here, while the drop and roulette rows keep their "game_time" as a
            // whole-valued float.
            int32_t gameTime = 0;
            float workTime = 0;
            float multiplier = 0;
            float price = 0;
            DetailLvls detailLvls;
            float delay = 0;
            // A float although it is named a count, so a fractional value in the configuration is
            // kept.
            float chargeCount = 0;
            // Its key is "time_charge_refresh", which shares little with the field name; search
            // for the key constant when tracing the value.
            float refreshTime = 0;
        };
        static constexpr const char* idKey = "id";
        static constexpr const char* nameKey = "name";
        static constexpr const char* contentKey = "content";
        ShopContent() = default;
        explicit ShopContent(const nlohmann::ordered_json& row);
        int32_t id = 0;
        std::string name;
        Content content;
    };
    // Rows by position.
    static constexpr size_t advChestRow = 0, detailPackRow = 1, smallGoldRow = 2, mediumGoldRow = 3, bigGoldRow = 4,
                            ladleBoostRow = 6;
    ShopData() = default;
    explicit ShopData(const nlohmann::ordered_json& section);
    std::vector<ShopContent> shopContent;
};

// One row per ore. The section may be empty, but a row that names an unknown ore makes Refusal
// turn down the whole configuration.
class ResourcesData {
public:
    class Resource {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* typeKey = "type";
        static constexpr const char* lootPriceKey = "start_loot_price";
        static constexpr const char* startCountKey = "start_loot_count";
        static constexpr const char* unlockPriceKey = "unlock_price";
        static constexpr const char* openDeepKey = "open_deep_km";
        static constexpr const char* unlockTimeKey = "unlock_time";
        static constexpr const char* unlockAdvCountKey = "unlock_adv_count";
        Resource() = default;
        explicit Resource(const nlohmann::ordered_json& row);
        int32_t id = 0;
        // Kept as text and compared exactly with the list of known ores, including upper and lower
        // case. That list must grow before a configuration may name a new ore.
        std::string type;
        // Double, so whole amounts stay exact up to 2^53, far beyond the 16,777,216 where a float
        // starts to skip whole numbers.
        double lootPrice = 0;
        double startCount = 0;
        double unlockPrice = 0;
        int32_t openDeep = 0;
        float unlockTime = 0;
        int32_t unlockAdvCount = 0;
    };
    ResourcesData() = default;
    explicit ResourcesData(const nlohmann::ordered_json& section);
    std::vector<Resource> resources;
};

// A single object of three whole numbers. They are not range-checked, so a negative value arrives
// as it was written.
class AdvertiseData {
public:
    static constexpr const char* firstShowTimeKey = "first_show_time";
    static constexpr const char* advInterstitialDelayKey = "adv_interstitial_delay";
    static constexpr const char* rewardedIdleTimeKey = "rewarded_idle_time";
    AdvertiseData() = default;
    explicit AdvertiseData(const nlohmann::ordered_json& section);
    int32_t firstShowTime = 0;
    int32_t advInterstitialDelay = 0;
    int32_t rewardedIdleTime = 0;
};

// Four lists, one per part, that Refusal requires to be non-empty and equally long. A level added
// to one list must be added to the other three, or the whole configuration is refused.
class DetailData {
public:
    class Boer {
    public:
        static constexpr const char* lvlKey = "lvl";
        static constexpr const char* drillSpeedKey = "drill_speed";
        static constexpr const char* visualDrillSpeedKey = "visual_speed";
        static constexpr const char* offlineDrillSpeedKey = "offline_speed";
        static constexpr const char* priceKey = "price";
        static constexpr const char* maxWorkTimeKey = "max_work_time";
        static constexpr const char* chargePerTapKey = "charge_per_tap";
        Boer() = default;
        explicit Boer(const nlohmann::ordered_json& row);
        // Read from the row and not compared with its position, so the order in the array is what
        // an index follows.
        int32_t lvl = 0;
        float drillSpeed = 0;
        float visualDrillSpeed = 0;
        float offlineDrillSpeed = 0;
        // Part prices are doubles in all four row types, while the shop's own price is a float.
        double price = 0;
        float maxWorkTime = 0;
        float chargePerTap = 0;
    };
    class Ladle {
    public:
        static constexpr const char* lvlKey = "lvl";
        static constexpr const char* multiplierKey = "ladle_multiplier";
        static constexpr const char* clickMultiplierKey = "click_multiplier_x";
        static constexpr const char* priceKey = "price";
        Ladle() = default;
        explicit Ladle(const nlohmann::ordered_json& row);
        int32_t lvl = 0;
        float multiplier = 0;
        // Separate from the multiplier above and read from "click_multiplier_x"; neither is
        // derived from the other, and each is 0 when its own key is missing.
        float clickMultiplier = 0;
        double price = 0;
    };
    class Engine {
    public:
        static constexpr const char* lvlKey = "lvl";
        static constexpr const char* priceKey = "price";
        static constexpr const char* otherDetailLvlKey = "max_other_detail_lvl";
        static constexpr const char* advCountKey = "adv_count";
        Engine() = default;
        explicit Engine(const nlohmann::ordered_json& row);
        int32_t lvl = 0;
        double price = 0;
        // Comes from "max_other_detail_lvl". It is only stored here; no check compares it with the
        // length of the other lists.
        int32_t otherDetailLvl = 0;
        int32_t advCount = 0;
    };
    class Storage {
    public:
        static constexpr const char* lvlKey = "lvl";
        static constexpr const char* capacityKey = "capacity";
        static constexpr const char* priceKey = "price";
        Storage() = default;
        explicit Storage(const nlohmann::ordered_json& row);
        int32_t lvl = 0;
        // A double, as the amounts it may be compared with in ResourcesData are.
        double capacity = 0;
        double price = 0;
    };
    static constexpr const char* boerKey = "Boer";
    static constexpr const char* ladleKey = "Ladles";
    static constexpr const char* engineKey = "Engine";
    static constexpr const char* storageKey = "Storage";
    DetailData() = default;
    explicit DetailData(const nlohmann::ordered_json& section);
    // Position i in each of these lists belongs together with position i in the others; this holds
    // after the checks of the default constructor's accepted text.
    std::vector<Boer> boer;
    std::vector<Ladle> ladle;
    std::vector<Engine> engine;
    std::vector<Storage> storage;
};

// Refusal asks for at least one row, so the first location can be read by position in an accepted
// configuration.
class LocationData {
public:
    class Location {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* rigidityKey = "earth_rigidity_percent";
        static constexpr const char* rigidityVisualKey = "earth_rigidity_visual";
        static constexpr const char* speedMultiplierKey = "speed_multiplier";
        static constexpr const char* prodMultiplierKey = "production_multiplier";
        static constexpr const char* startKmKey = "start_km";
        static constexpr const char* kingBeamHealthKey = "king_beam_health";
        static constexpr const char* smallBeamHealthKey = "small_beam_health";
        static constexpr const char* kingBeamAdvPercDamageKey = "king_beam_adv_perc_damage";
        static constexpr const char* smallBeamAdvPercDamageKey = "small_beam_adv_perc_damage";
        static constexpr const char* constantSpeedKey = "constant_speed";
        static constexpr const char* constantVisualSpeedKey = "constant_visual_speed";
        static constexpr const char* bigBeamFuckupTimeKey = "big_beam_fuckup_time";
        Location() = default;
        explicit Location(const nlohmann::ordered_json& row);
        int32_t id = 0;
        float rigidity = 0;
        float rigidityVisual = 0;
        // Whole factors only: the fraction is cut on reading, so 2.5 acts as 2 and anything
        // between 0 and 1 becomes 0.
        int32_t speedMultiplier = 0;
        int32_t prodMultiplier = 0;
        int32_t startKm = 0;
        int32_t kingBeamHealth = 0;
        int32_t smallBeamHealth = 0;
        float kingBeamAdvPercDamage = 0;
        float smallBeamAdvPercDamage = 0;
        float constantSpeed = 0;
        float constantVisualSpeed = 0;
        float bigBeamFuckupTime = 0;
    };
    LocationData() = default;
    explicit LocationData(const nlohmann::ordered_json& section);
    std::vector<Location> allLocationArray;
};

// One row per configured depth, each with a list of numbers whose JSON members are named "1", "2"
// and so on instead of forming an array.
class ResourcesDeepChangeData {
public:
    class ResData {
    public:
        static constexpr const char* kilometerKey = "kilometer";
        ResData() = default;
        explicit ResData(const nlohmann::ordered_json& row);
        int32_t kilometer = 0;
        // Element 0 comes from the member "1", element 1 from "2". Lengths may differ between rows
        // and may be 0, so check the size before indexing.
        std::vector<float> resourcesCountArr;
    };
    ResourcesDeepChangeData() = default;
    explicit ResourcesDeepChangeData(const nlohmann::ordered_json& section);
    std::vector<ResData> resourcesData;
};

// A single object with two values whose JSON keys are far more specific than the field names; go
// by the keys when changing either.
class OfflineData {
public:
    static constexpr const char* timeKey = "offline_time_for_x2_storage";
    static constexpr const char* percentKey = "storage_percent_for_x2_sale";
    OfflineData() = default;
    explicit OfflineData(const nlohmann::ordered_json& section);
    // The one value here read as a 64-bit integer; a fraction is cut off.
    int64_t time = 0;
    int32_t percent = 0;
};

// Refusal does not look at this section, so the list may be empty even in an accepted
// configuration; read rows through RowAt or test the size.
class BoostersData {
public:
    class Booster {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* nameKey = "name";
        static constexpr const char* workTimeKey = "work_time";
        static constexpr const char* spawnChanceKey = "spawn_chance";
        static constexpr const char* multiplierKey = "multiplier";
        Booster() = default;
        explicit Booster(const nlohmann::ordered_json& row);
        int32_t id = 0;
        std::string name;
        float workTime = 0;
        float spawnChance = 0;
        float multiplier = 0;
    };
    BoostersData() = default;
    explicit BoostersData(const nlohmann::ordered_json& section);
    std::vector<Booster> boosters;
};

// Rows are chosen by position and not by their id or name, so reordering the JSON array would swap
// the conditions. Refusal asks for two rows.
class ConditionsData {
public:
    class Condition {
    public:
        static constexpr const char* idKey = "id";
        static constexpr const char* nameKey = "name";
        static constexpr const char* onlineTimeKey = "online_time";
        static constexpr const char* dontTouchBrillTimeKey = "dont_touch_brill_time";
        static constexpr const char* dontSpawnBrillTimeKey = "dont_spawn_brill_time";
        static constexpr const char* withoutAdsTimeKey = "without_ads_time";
        static constexpr const char* firstUpOnlineKey = "first_up_online";
        static constexpr const char* lastUpgradeTimeKey = "last_upgrade_time";
        Condition() = default;
        explicit Condition(const nlohmann::ordered_json& row);
        int32_t id = 0;
        std::string name;
        float onlineTime = 0;
        float dontTouchBrillTime = 0;
        float dontSpawnBrillTime = 0;
        float withoutAdsTime = 0;
        float firstUpOnline = 0;
        float lastUpgradeTime = 0;
    };
    // Row 0: the brilliant's spawn; row 1: the advert offer of a part upgrade.
    static constexpr size_t brilliantRow = 0, advDetailRow = 1;
    ConditionsData() = default;
    explicit ConditionsData(const nlohmann::ordered_json& section);
    std::vector<Condition> conditions;
};

class ShopItemData {
public:
    // Extends the shop library's item with two fields of the game, so one object serves code
    // written for either type.
    class ShopItem : public OVRA::OVRAShopItem {
    public:
        static constexpr const char* iapKey = "iap";
        static constexpr const char* productTypeKey = "product_type";
        // The only way to make an item besides copying or moving one. With no default constructor,
        // RowAt does not compile for this type; check the list's size instead.
        explicit ShopItem(const nlohmann::ordered_json& row);
        std::string iap;
        int32_t productType = 0;
    };
    ShopItemData() = default;
    explicit ShopItemData(const nlohmann::ordered_json& section);
    std::vector<ShopItem> shopItems;
};

namespace Data {
// Test present before relying on the depth: when the key is missing the depth is 0, the same as a
// configured 0.
class ClanData {
public:
    static constexpr const char* clanUnlockKMKey = "clan_unlock_km";
    ClanData() = default;
    explicit ClanData(const nlohmann::ordered_json& section);
    // The configuration has the section's unlock depth.
    bool present = false;
    // Metres, despite the name.
    int32_t clanUnlockKM = 0;
};
}  // namespace Data

// The parsed game configuration: one typed object per section, built once from the stored text.
// A text that is no JSON object or lacks a row the game reads by position is refused with a
// warning and the built-in default is read instead.
class GameConfigurationManager {
public:
    // Top-level keys of the configuration. Build decides for each section it reads whether an
    // object or an array is expected, and a section of the wrong kind is treated as missing.
    static constexpr const char* spawnKey = "Spawn";
    static constexpr const char* boostersKey = "Boosters";
    static constexpr const char* rouletteKey = "Roulette";
    static constexpr const char* dropKey = "Drop";
    static constexpr const char* shopKey = "Shop";
    static constexpr const char* resourcesKey = "Resources";
    static constexpr const char* advertiseKey = "Advertise";
    static constexpr const char* detailKey = "Detail";
    static constexpr const char* locationKey = "Location";
    static constexpr const char* caveKey = "Cave";
    static constexpr const char* offlineKey = "Offline";
    static constexpr const char* conditionsKey = "Conditions";
    static constexpr const char* resourceDeepChangeKey = "Resource_deep_change";
    static constexpr const char* shopItemDataKey = "Shop_items";
    static constexpr const char* clanDataKey = "Clan";
    static constexpr const char* kTag = "GameConfigurationManager";

    // Never fails because of a refused text: it logs a warning and continues with the default, or
    // with whatever can be read if the default is refused as well.
    GameConfigurationManager();
    // From a parsed configuration, as it is (no checks).
    explicit GameConfigurationManager(const nlohmann::ordered_json& configuration);

    // The stored text parsed anew (a discarded value when it does not parse).
    static nlohmann::ordered_json GetConfiguration();
    // Why a parsed configuration cannot be played; nullopt when it can.
    static std::optional<std::string> Refusal(const nlohmann::ordered_json& configuration);

    // The process's one manager, made on the first call.
    static GameConfigurationManager& Instance();
    // Destroys the manager, so references taken from Instance or to its sections must not be used
    // afterwards. The next Instance call reads the stored texts again.
    static void ResetForTests() { instance_.reset(); }

    // True when the stored text was refused and the default read instead.
    bool UsesDefault() const { return usesDefault_; }

    // These section members are public and not const, so a write through Instance changes the
    // value for all later readers.
    Data::ClanData clanData;
    ShopItemData shopItemData;
    SpawnData spawnData;
    RouletteData rouletteData;
    DropData dropData;
    ShopData shopData;
    ResourcesData resourcesData;
    AdvertiseData advertiseData;
    DetailData detailData;
    BoostersData boostersData;
    LocationData locationData;
    OfflineData offlineData;
    ResourcesDeepChangeData resourcesDeepChangeData;
    ConditionsData conditionsData;

private:
    // Assigns the sections from one tree without judging it; checks belong before this call.
    void Build(const nlohmann::ordered_json& configuration);

    // Stays false when both texts are refused, since the default is then not in use either, and
    // also for a manager built from parsed JSON.
    bool usesDefault_ = false;
    // Owns the shared manager; null until the first Instance call and again after a reset.
    static inline std::unique_ptr<GameConfigurationManager> instance_;
};

}  // namespace Korvel::Delvmar

/*
 * Turns the stored JSON text of the game configuration into typed section objects. The manager's
 * constructor parses the text, lets Refusal judge it, turns to the built-in default if need be and
 * passes the chosen tree to Build. Build hands each section to its constructor, which pulls single
 * keys through the ConfigRead readers and makes lists with Rows. Those readers answer a missing or
 * mistyped key with zero, false or an empty value, so one bad field does not stop the load. Row
 * counts and parallel arrays are therefore checked beforehand, in Refusal. The default
 * constructor's tree is gone once it ends, so a section must copy what it keeps.
 */
#include "game/core/config/GameConfiguration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "foundation/core/InvariantNumber.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "platform/engine/JsonReader.h"

namespace Korvel::Delvmar {

using Json = nlohmann::ordered_json;

namespace ConfigRead {
namespace {
// The result points into the row and is null for a missing key, so callers test it before use and
// must not keep it longer than the row.
const Json* Find(const Json& row, std::string_view key) { return JSONNodeExtension::Member(row, key); }

// Clamps first, because converting a double outside float's range is undefined: 1e300 becomes the
// largest float.
float ToFloat(double value) {
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -top, top));
}
}  // namespace

// Both 1.5 and the text "1.5" give 1.5. A JSON true, an object or a text that does not parse gives
// 0, so the caller cannot tell a bad value from a real zero.
double NumberOf(const Json* value) {
    if (value == nullptr) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return InvariantNumber::ParseDouble(value->get_ref<const std::string&>()).value_or(0);
    return 0;
}

double Number(const Json& row, std::string_view key) { return NumberOf(Find(row, key)); }

int32_t Int(const Json& row, std::string_view key) { return InvariantNumber::SaturateToInt32(Number(row, key)); }
int64_t Long(const Json& row, std::string_view key) { return InvariantNumber::SaturateToInt64(Number(row, key)); }
float Float(const Json& row, std::string_view key) { return ToFloat(Number(row, key)); }
// Truncates while the value is still a double, before the clamp: 12.9 gives 12 and -12.9 gives
// -12.
float WholeFloat(const Json& row, std::string_view key) { return ToFloat(std::trunc(Number(row, key))); }

// Tries the forms from strict to loose: a JSON boolean, the words true and false in any case, a
// whole number, and last any text that is not empty. So "FALSE" and "0" are false, while "-3" and
// "yes" are true.
bool Bool(const Json& row, std::string_view key) {
    const Json* value = Find(row, key);
    if (value == nullptr || value->is_null()) return false;
    if (value->is_boolean()) return value->get<bool>();
    const std::string text = Text(row, key);
    std::string lower = text;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true") return true;
    if (lower == "false") return false;
    if (auto whole = InvariantNumber::ParseInt64(text)) return *whole != 0;
    return !text.empty();
}

std::string Text(const Json& row, std::string_view key) { return JSONNodeExtension::GetStringOrDefault(Find(row, key), ""); }

const Json& Object(const Json& row, std::string_view key) {
    // Static, so the returned reference stays valid when the key is missing or holds something
    // other than an object. Callers can then read keys or loop without a null check.
    static const Json empty = Json::object();
    const Json* value = Find(row, key);
    return value != nullptr && value->is_object() ? *value : empty;
}

const Json& Array(const Json& row, std::string_view key) {
    static const Json empty = Json::array();
    const Json* value = Find(row, key);
    return value != nullptr && value->is_array() ? *value : empty;
}
}  // namespace ConfigRead

using namespace ConfigRead;

namespace {
// Builds one Row per array element through its explicit JSON constructor. An element is never
// skipped, even a malformed one, because dropping it would shift the later rows and break access
// by position.
template <class Row>
std::vector<Row> Rows(const Json& array) {
    std::vector<Row> rows;
    if (!array.is_array()) return rows;
    rows.reserve(array.size());
    for (const auto& item : array) rows.emplace_back(item);
    return rows;
}

// The array flag must match the section's shape in the JSON. Asking for "Detail", which is an
// object, with array set to true would yield the empty array and lose the section silently.
const Json& Section(const Json& root, std::string_view key, bool array) { return array ? Array(root, key) : Object(root, key); }

// The 14 ores a "Resources" row may name.
constexpr std::array<std::string_view, 14> kOres = {"Stone",   "Coal",        "Iron",      "Gold",   "Emerald",
                                                    "Silver",  "Platinum",    "Uran",      "Cezium", "Kalifornium",
                                                    "Plutonium", "Radium",    "Iridium",   "Tulium"};

// Through the one bounded reader; a refused text is a discarded value.
Json ReadOutside(std::string_view text) {
    // A discarded value is not an object, so Refusal turns it down in its first check and no
    // separate error path is needed.
    auto read = engine::ReadJson(text);
    return read ? std::move(*read.value) : Json(Json::value_t::discarded);
}

// Accepts only digits, at most nine of them, so "12" passes while "kilometer", "-1" and an empty
// key do not.
bool IsNumberedKey(const std::string& key) {
    return !key.empty() && key.size() < 10 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}
}  // namespace

// The divider alone is read as a float; the other values lose any fraction. Without its key the
// divider is 0.
SpawnData::SpawnData(const Json& s)
    : boxesKmSpawnStart(Int(s, boxesKmSpawnStartKey)),
      chestsKmSpawnStart(Int(s, chestsKmSpawnStartKey)),
      resourceSpawnDivider(Float(s, resourceSpawnDividerKey)),
      beamSpawnTime(Int(s, beamSpawnTimeKey)),
      boxesSpawnTime(Int(s, boxesSpawnTimeKey)),
      chestsSpawnTime(Int(s, chestsSpawnTimeKey)),
      boosterSpawnTime(Int(s, boosterSpawnTimeKey)),
      boosterSpawnStart(Int(s, boosterSpawnStartKey)) {}

RouletteData::RouletteElement::RouletteElement(const Json& r)
    : id(Int(r, idKey)), name(Text(r, nameKey)), chancePercent(Int(r, chancePercentKey)), gameTime(WholeFloat(r, gameTimeKey)) {}
RouletteData::RouletteData(const Json& s) : golds(Rows<RouletteElement>(s)) {}

DropData::Drop::Drop(const Json& r)
    : id(Int(r, idKey)),
      name(Text(r, nameKey)),
      advertise(Bool(r, advertiseKey)),
      gameTime(WholeFloat(r, gameTimeKey)),
      type(Text(r, typeKey)),
      advGameTime(WholeFloat(r, advGameTimeKey)) {
    // Each element goes through the same number rule as a keyed value, so a text such as "40"
    // counts as 40. An unreadable element becomes 0 rather than being left out, which keeps the
    // others at their positions.
    for (const auto& km : Array(r, spawnKMKey)) spawnKM.push_back(InvariantNumber::SaturateToInt32(NumberOf(&km)));
}
DropData::DropData(const Json& s) : drop(Rows<Drop>(s)) {}

ShopData::ShopContent::Content::DetailLvls::DetailLvls(const Json& o)
    : boerLvl(Int(o, boerKey)), laldleLvl(Int(o, ladleKey)), engineLvl(Int(o, engineKey)), storageLvl(Int(o, storageKey)) {}
// A row without "detail_lvls" gets an empty object here, and so four levels of 0.
ShopData::ShopContent::Content::Content(const Json& o)
    : gameTime(Int(o, gameTimeKey)),
      workTime(Float(o, workTimeKey)),
      multiplier(Float(o, multiplierKey)),
      price(Float(o, priceKey)),
      detailLvls(Object(o, detailLvlsKey)),
      delay(Float(o, delayKey)),
      chargeCount(Float(o, chargeCountKey)),
      refreshTime(Float(o, refreshTimeKey)) {}
ShopData::ShopContent::ShopContent(const Json& r) : id(Int(r, idKey)), name(Text(r, nameKey)), content(Object(r, contentKey)) {}
ShopData::ShopData(const Json& s) : shopContent(Rows<ShopContent>(s)) {}

// The two prices and the count stay doubles, since a float holds whole numbers exactly only up to
// 16,777,216.
ResourcesData::Resource::Resource(const Json& r)
    : id(Int(r, idKey)),
      type(Text(r, typeKey)),
      lootPrice(Number(r, lootPriceKey)),
      startCount(Number(r, startCountKey)),
      unlockPrice(Number(r, unlockPriceKey)),
      openDeep(Int(r, openDeepKey)),
      unlockTime(Float(r, unlockTimeKey)),
      unlockAdvCount(Int(r, unlockAdvCountKey)) {}
ResourcesData::ResourcesData(const Json& s) : resources(Rows<Resource>(s)) {}

AdvertiseData::AdvertiseData(const Json& s)
    : firstShowTime(Int(s, firstShowTimeKey)),
      advInterstitialDelay(Int(s, advInterstitialDelayKey)),
      rewardedIdleTime(Int(s, rewardedIdleTimeKey)) {}

DetailData::Boer::Boer(const Json& r)
    : lvl(Int(r, lvlKey)),
      drillSpeed(Float(r, drillSpeedKey)),
      visualDrillSpeed(Float(r, visualDrillSpeedKey)),
      offlineDrillSpeed(Float(r, offlineDrillSpeedKey)),
      price(Number(r, priceKey)),
      maxWorkTime(Float(r, maxWorkTimeKey)),
      chargePerTap(Float(r, chargePerTapKey)) {}
DetailData::Ladle::Ladle(const Json& r)
    : lvl(Int(r, lvlKey)), multiplier(Float(r, multiplierKey)), clickMultiplier(Float(r, clickMultiplierKey)), price(Number(r, priceKey)) {}
DetailData::Engine::Engine(const Json& r)
    : lvl(Int(r, lvlKey)), price(Number(r, priceKey)), otherDetailLvl(Int(r, otherDetailLvlKey)), advCount(Int(r, advCountKey)) {}
DetailData::Storage::Storage(const Json& r) : lvl(Int(r, lvlKey)), capacity(Number(r, capacityKey)), price(Number(r, priceKey)) {}
// Reads the four arrays independently. Their equal length comes from Refusal, not from here, so a
// manager built straight from JSON may hold lists of different lengths.
DetailData::DetailData(const Json& s)
    : boer(Rows<Boer>(Array(s, boerKey))),
      ladle(Rows<Ladle>(Array(s, ladleKey))),
      engine(Rows<Engine>(Array(s, engineKey))),
      storage(Rows<Storage>(Array(s, storageKey))) {}

// Both multipliers are read as integers, so a configured 1.5 becomes 1 and 0.5 becomes 0; the
// percentages and speeds keep their fractions.
LocationData::Location::Location(const Json& r)
    : id(Int(r, idKey)),
      rigidity(Float(r, rigidityKey)),
      rigidityVisual(Float(r, rigidityVisualKey)),
      speedMultiplier(Int(r, speedMultiplierKey)),
      prodMultiplier(Int(r, prodMultiplierKey)),
      startKm(Int(r, startKmKey)),
      kingBeamHealth(Int(r, kingBeamHealthKey)),
      smallBeamHealth(Int(r, smallBeamHealthKey)),
      kingBeamAdvPercDamage(Float(r, kingBeamAdvPercDamageKey)),
      smallBeamAdvPercDamage(Float(r, smallBeamAdvPercDamageKey)),
      constantSpeed(Float(r, constantSpeedKey)),
      constantVisualSpeed(Float(r, constantVisualSpeedKey)),
      bigBeamFuckupTime(Float(r, bigBeamFuckupTimeKey)) {}
LocationData::LocationData(const Json& s) : allLocationArray(Rows<Location>(s)) {}

ResourcesDeepChangeData::ResData::ResData(const Json& r) : kilometer(Int(r, kilometerKey)) {
    // An array must stop here: its items() reports the indexes "0", "1" and so on as keys, which
    // would pass for numbered members.
    if (!r.is_object()) return;
    // One element per member but "kilometer", element i from the member "i+1"; a row without any
    // numbered member has none.
    bool numbered = false;
    for (const auto& [key, value] : r.items()) numbered = numbered || IsNumberedKey(key);
    // Without the numbered test, a row with "kilometer" and one other named member would gain a
    // single element of 0.
    if (!numbered || r.size() < 2) return;
    const size_t count = r.size() - 1;
    resourcesCountArr.reserve(count);
    // With {"kilometer": 3, "1": 0.5, "2": 0.25} the size is 3 and count is 2, so the list is 0.5,
    // 0.25. Looking keys up by number makes the result independent of the members' order in the
    // row, and an absent number reads as 0.
    for (size_t i = 0; i < count; ++i) resourcesCountArr.push_back(Float(r, std::to_string(i + 1)));
}
ResourcesDeepChangeData::ResourcesDeepChangeData(const Json& s) : resourcesData(Rows<ResData>(s)) {}

OfflineData::OfflineData(const Json& s) : time(Long(s, timeKey)), percent(Int(s, percentKey)) {}

BoostersData::Booster::Booster(const Json& r)
    : id(Int(r, idKey)),
      name(Text(r, nameKey)),
      workTime(Float(r, workTimeKey)),
      spawnChance(Float(r, spawnChanceKey)),
      multiplier(Float(r, multiplierKey)) {}
BoostersData::BoostersData(const Json& s) : boosters(Rows<Booster>(s)) {}

ConditionsData::Condition::Condition(const Json& r)
    : id(Int(r, idKey)),
      name(Text(r, nameKey)),
      onlineTime(Float(r, onlineTimeKey)),
      dontTouchBrillTime(Float(r, dontTouchBrillTimeKey)),
      dontSpawnBrillTime(Float(r, dontSpawnBrillTimeKey)),
      withoutAdsTime(Float(r, withoutAdsTimeKey)),
      firstUpOnline(Float(r, firstUpOnlineKey)),
      lastUpgradeTime(Float(r, lastUpgradeTimeKey)) {}
ConditionsData::ConditionsData(const Json& s) : conditions(Rows<Condition>(s)) {}

// The base class reads its own part of the same row; only the two keys added by this type are read
// here.
ShopItemData::ShopItem::ShopItem(const Json& r)
    : OVRAShopItem(r, "1"), iap(Text(r, iapKey)), productType(Int(r, productTypeKey)) {}
ShopItemData::ShopItemData(const Json& s) : shopItems(Rows<ShopItem>(s)) {}

// The key's presence is recorded apart from its value, because a missing key and a configured 0
// both read as 0.
Data::ClanData::ClanData(const Json& s)
    : present(s.is_object() && s.contains(clanUnlockKMKey)), clanUnlockKM(Int(s, clanUnlockKMKey)) {}

Json GameConfigurationManager::GetConfiguration() {
    // Bound by reference, so the stored text is not copied before parsing. When nothing has been
    // stored, the reader gets an empty view.
    const auto& text = LocalizeAndConfigPas::GetConfigurationFile();
    return ReadOutside(text ? std::string_view(*text) : std::string_view());
}

// Reports the first problem found, in a fixed order: the root, row counts, the detail arrays, then
// the resource types. It judges structure only; a row with missing fields still counts as a row.
std::optional<std::string> GameConfigurationManager::Refusal(const Json& c) {
    if (!c.is_object()) return "the configuration is not a JSON object";
    const auto rows = [&](const char* key) { return Array(c, key).size(); };
    struct Need {
        const char* section;
        size_t rows;
    };
    // Each count is the highest position needed plus one: ShopData's ladleBoostRow is 6, hence 7
    // rows, and DropData's brilliantRow is 3, hence 4. Raise the count when a higher row constant
    // is added. A missing section has 0 rows and is refused.
    for (const Need need : {Need{dropKey, 4}, Need{shopKey, 7}, Need{conditionsKey, 2}, Need{rouletteKey, 5},
                            Need{locationKey, 1}}) {
        if (rows(need.section) < need.rows)
            return std::string("\"") + need.section + "\" has fewer than " + std::to_string(need.rows) + " rows";
    }
    const Json& detail = Object(c, detailKey);
    const size_t levels = Array(detail, DetailData::boerKey).size();
    for (const char* part : {DetailData::ladleKey, DetailData::engineKey, DetailData::storageKey}) {
        // Equal lengths mean that a position valid in one of the four arrays is valid in all of
        // them. With no "Boer" rows the first pass already refuses.
        if (levels == 0 || Array(detail, part).size() != levels)
            return "the \"Detail\" arrays are empty or not of one length";
    }
    for (const auto& row : Array(c, resourcesKey)) {
        const std::string type = Text(row, ResourcesData::Resource::typeKey);
        // The comparison is exact, so "stone" is refused although "Stone" is known. A row without
        // a type is refused too, but a missing or empty section passes.
        if (std::find(kOres.begin(), kOres.end(), type) == kOres.end())
            return "\"Resources\" names the unknown type \"" + type + "\"";
    }
    return std::nullopt;
}

GameConfigurationManager::GameConfigurationManager() {
    Json configuration = GetConfiguration();
    auto refusal = Refusal(configuration);
    // The default is parsed only after a refusal, and it must pass the same checks before it
    // replaces the stored configuration.
    if (refusal) {
        const auto& fallback = LocalizeAndConfigPas::defaultConfiguration;
        Json builtIn = ReadOutside(fallback ? std::string_view(*fallback) : std::string_view());
        auto builtInRefusal = Refusal(builtIn);
        if (!builtInRefusal) {
            GameCore::Logger::Warning(kTag, "Refused the game configuration (" + *refusal + "); the built-in default is used");
            configuration = std::move(builtIn);
            usesDefault_ = true;
        } else {
            GameCore::Logger::Warning(kTag, "Refused the game configuration (" + *refusal +
                                                 ") and its built-in default (" + *builtInRefusal + ")");
            // With both texts refused, the stored one is still used as far as it can be read. If
            // it is not even an object, an empty one takes its place and Build fills the sections
            // with zeros and empty lists.
            if (!configuration.is_object()) configuration = Json::object();
        }
    }
    Build(configuration);
}

GameConfigurationManager::GameConfigurationManager(const Json& configuration) { Build(configuration); }

// The sections do not depend on one another, so their order is free. A new section needs its key,
// its member and a line here with the right array flag.
void GameConfigurationManager::Build(const Json& c) {
    spawnData = SpawnData(Section(c, spawnKey, false));
    rouletteData = RouletteData(Section(c, rouletteKey, true));
    dropData = DropData(Section(c, dropKey, true));
    shopData = ShopData(Section(c, shopKey, true));
    resourcesData = ResourcesData(Section(c, resourcesKey, true));
    advertiseData = AdvertiseData(Section(c, advertiseKey, false));
    detailData = DetailData(Section(c, detailKey, false));
    locationData = LocationData(Section(c, locationKey, true));
    resourcesDeepChangeData = ResourcesDeepChangeData(Section(c, resourceDeepChangeKey, true));
    offlineData = OfflineData(Section(c, offlineKey, false));
    boostersData = BoostersData(Section(c, boostersKey, true));
    conditionsData = ConditionsData(Section(c, conditionsKey, true));
    shopItemData = ShopItemData(Section(c, shopItemDataKey, true));
    clanData = Data::ClanData(Section(c, clanDataKey, false));
}

GameConfigurationManager& GameConfigurationManager::Instance() {
    // Made on demand, because the constructor reads the stored texts at that moment; both have to
    // be set before the first call.
    if (!instance_) instance_ = std::make_unique<GameConfigurationManager>();
    return *instance_;
}

}  // namespace Korvel::Delvmar

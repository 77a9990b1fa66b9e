/*
 * Converts loot and timer enumerators to their names, and loot names back to values. Loot uses a
 * table of value and name pairs searched in both directions; timers use a plain list indexed by
 * value.
 */
#include "game/core/state/Enums.h"

#include <array>
#include <utility>

namespace Korvel::Delvmar {

namespace {
// A new LootType needs a pair here and a larger array size. Raising the size alone would leave an
// entry with value 0 and an empty name, which the searches could match.
constexpr std::array<std::pair<LootType, std::string_view>, 23> kLootNames{{
    {LootType::Stone, "Stone"},
    {LootType::Coal, "Coal"},
    {LootType::Iron, "Iron"},
    {LootType::Gold, "Gold"},
    {LootType::Emerald, "Emerald"},
    {LootType::SpeedBooster, "SpeedBooster"},
    {LootType::ProductionBooster, "ProductionBooster"},
    {LootType::Chest, "Chest"},
    {LootType::ResBox, "ResBox"},
    {LootType::UniqRes, "UniqRes"},
    {LootType::Barrel, "Barrel"},
    {LootType::Magnet, "Magnet"},
    {LootType::WildFarm, "WildFarm"},
    {LootType::Silver, "Silver"},
    {LootType::Platinum, "Platinum"},
    {LootType::Uran, "Uran"},
    {LootType::Cezium, "Cezium"},
    {LootType::Kalifornium, "Kalifornium"},
    {LootType::Plutonium, "Plutonium"},
    {LootType::Radium, "Radium"},
    {LootType::Iridium, "Iridium"},
    {LootType::Tulium, "Tulium"},
    {LootType::GoldBooster, "GoldBooster"},
}};

// The position is the value, so the order must follow TimerType: SmallBeamSpawnTimer is 4 and sits
// at index 4.
constexpr std::array<std::string_view, 13> kTimerNames{
    "BoostSpawnTimer",        "ChestSpawnTimer",          "RouletteSpawnTimer",    "InterstitialSpawnTimer",
    "SmallBeamSpawnTimer",    "SubscribeTimer",           "SpeedBoosterTimer",     "ProductionBoosterTimer",
    "SpeedRouletteBoostTimer", "SpeedLongBoostTimer",     "ProductionRouletteBoostTimer",
    "ProductionLongBoostTimer", "DefaultTimer",
};
}  // namespace

std::string ToString(LootType type) {
    for (const auto& [value, name] : kLootNames)
        if (value == type) return std::string(name);
    return std::to_string(static_cast<int32_t>(type));
}

std::string ToString(TimerType type) {
    const auto index = static_cast<int32_t>(type);
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    if (index >= 0 && static_cast<size_t>(index) < kTimerNames.size())
        return std::string(kTimerNames[static_cast<size_t>(index)]);
    return std::to_string(index);
}

std::optional<LootType> LootTypeFromName(std::string_view name) {
    for (const auto& [value, text] : kLootNames)
        if (text == name) return value;
    // Matching is exact and case-sensitive. The number text ToString gives for an unlisted value,
    // such as "24", finds nothing here.
    return std::nullopt;
}

}  // namespace Korvel::Delvmar

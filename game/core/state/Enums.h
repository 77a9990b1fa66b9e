#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The game's shared enumerations. Values are stored in saves and configuration and compared as
// numbers; LootType names are save keys.
namespace Korvel::Delvmar {

// Kind of a tappable cave object. There is no value 0.
enum class LootType : int32_t {
    Stone = 1,
    Coal = 2,
    Iron = 3,
    Gold = 4,
    Emerald = 5,
    SpeedBooster = 6,
    ProductionBooster = 7,
    Chest = 8,
    ResBox = 9,
    UniqRes = 10,
    Barrel = 11,
    Magnet = 12,
    WildFarm = 13,
    Silver = 14,
    Platinum = 15,
    Uran = 16,
    Cezium = 17,
    Kalifornium = 18,
    Plutonium = 19,
    Radium = 20,
    Iridium = 21,
    Tulium = 22,
    GoldBooster = 23,
};

enum class ChestType : int32_t {
    noneType = 0,
    ChestWithRoulette = 1,
    SmallChest = 2,
    MediumChest = 3,
    BigChest = 4,
    ChestWithDetail = 5,
    AdsChest = 6,
    GoldPackSmall = 7,
    GoldPackMedium = 8,
    GoldPackBig = 9,
    RouletteGold = 10,
    RouletteRandomDetail = 11,
};

enum class TimerType : int32_t {
    BoostSpawnTimer = 0,
    ChestSpawnTimer = 1,
    RouletteSpawnTimer = 2,
    InterstitialSpawnTimer = 3,
    SmallBeamSpawnTimer = 4,
    SubscribeTimer = 5,
    SpeedBoosterTimer = 6,
    ProductionBoosterTimer = 7,
    SpeedRouletteBoostTimer = 8,
    SpeedLongBoostTimer = 9,
    ProductionRouletteBoostTimer = 10,
    ProductionLongBoostTimer = 11,
    DefaultTimer = 12,
};

enum class GameBoosterType : int32_t { ClickBooster = 0, LadleBooster = 1, ChargeBooster = 2 };

enum class RouletteWinElements : int32_t { GoldPack1 = 0, GoldPack2 = 1, GoldPack3 = 2, GoldPack4 = 3, GoldPack5 = 4 };

enum class SoundType : int32_t { Tap = 0, BackgroundMusic = 1 };

enum class Screens : int32_t { mine = 0, storage = 1, garage = 2, settings = 3, shop = 4 };

// The enumerator's name ("Stone", "SmallBeamSpawnTimer"); a value outside the enumeration gives
// its number as text, as the original names would.
std::string ToString(LootType type);
std::string ToString(TimerType type);
// The LootType of a name; none for an unknown name.
std::optional<LootType> LootTypeFromName(std::string_view name);

}  // namespace Korvel::Delvmar

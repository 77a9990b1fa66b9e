/*
 * Gives the save code one shared set of JSON keys: StorageController and StorageBrillUnit write
 * their values under these names and look them up by the same names on load. The strings are part
 * of the stored format, so changing one makes values saved under the old text read as absent, and
 * the loaders then use a default or keep what they hold. Being inline static members, the strings
 * are defined in the header once for the whole program.
 */
#pragma once

#include <string>

namespace Korvel::Delvmar {

// Short keys of the game save entry. An upper-case key names one component's list, a lower-case
// key one value inside a list. boxesSpawnTimeKey and boostSpawnTimeKey are the same "bstk":
// saved games hold both values under it, so it must stay that way.
class SaveKeys {
public:
    SaveKeys() = delete;

    static inline const std::string gameControllerSaveKey = "GC";
    static inline const std::string deepDataKey = "dd";
    static inline const std::string soundKey = "sc";
    static inline const std::string musicKey = "mc";
    static inline const std::string firstNeverUpgradeDataKey = "fnu";
    static inline const std::string firstSessionDataKey = "fsss";
    static inline const std::string firstStartTimeKey = "fst";
    static inline const std::string drillSaveKey = "D";
    static inline const std::string actualBoerSpeedKey = "abs";
    static inline const std::string garageSaveKey = "G";
    static inline const std::string engineLvlDataKey = "eld";
    static inline const std::string boerLvlDataKey = "bld";
    static inline const std::string ladleLvlDataKey = "lld";
    static inline const std::string storageLvlDataKey = "sld";
    static inline const std::string theLastUpdateTimeKey = "tlut";
    static inline const std::string firstGarageAlertShow = "fgas";
    // The list under this key holds one object per value: money, capacity, the big-chest flag and
    // the resource records. StorageController::Load tells them apart by the key an object
    // contains, not by its position.
    static inline const std::string storageSaveKey = "S";
    static inline const std::string moneyDataKey = "g";
    static inline const std::string storageStockKey = "stock";
    static inline const std::string setBigChestKey = "sbch";
    // Used on two levels: StorageController::Load expects an object under this key which again
    // holds the record array under the same key.
    static inline const std::string resourceKey = "R";
    static inline const std::string countKey = "cnt";
    static inline const std::string isUnlockKey = "nlck";
    static inline const std::string farmCountKey = "fck";
    // Seconds of study left when the game was saved. The load subtracts the time since that save,
    // and does so only if unlockProcessKey is true.
    static inline const std::string unlockTimeKey = "utk";
    static inline const std::string unlockProcessKey = "ups";
    static inline const std::string locationSaveKey = "LC";
    static inline const std::string actualLvlDataKey = "alvld";
    static inline const std::string actualLocationDataKey = "ald";
    static inline const std::string spawnTimeControllerSaveKey = "TSC";
    static inline const std::string smallBeamSpawnTimeKey = "sbst";
    static inline const std::string boxesSpawnTimeKey = "bstk";
    static inline const std::string chestsSpawnTimeKey = "cstk";
    static inline const std::string boostSpawnTimeKey = "bstk";
    static inline const std::string beamSpawnerSaveKey = "BSC";
    static inline const std::string bigBeamStateKey = "bbsk";
    static inline const std::string smallBeamStateKey = "sbsk";
    static inline const std::string beamHealthKey = "bhk";
    static inline const std::string gasTimeKey = "gtk";
    static inline const std::string boostersSaveKey = "BSK";
    static inline const std::string clickBoostTimeDataKey = "cbtdk";
    static inline const std::string firstBoostKey = "fbk";
    static inline const std::string shopSaveKey = "SHP";
    static inline const std::string subscribeDataKey = "sbs";
    static inline const std::string chestDelayDataKey = "cddk";
    static inline const std::string ladleBoostTimeDataKey = "lbtdk";
    static inline const std::string ladleRefreshTimeDataKey = "lrtdk";
    static inline const std::string ladleChangesDataKey = "lcdk";
    static inline const std::string uniqPlayPlayerKey = "upp";
    static inline const std::string brillSaveKey = "brrsk";
    // Must be a JSON boolean; StorageBrillUnit::Load treats another type as no gem.
    static inline const std::string brillInStorKey = "risk";
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/config/GameConfiguration.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// Replays the seconds the app was away, one at a time, from the lists of the game save, and hands
// the result to every restoring component in LoadGame. Run once when the game scene starts, again
// on every return from the background, and ahead of time after every save to schedule the local
// notifications (a full storage, a new resource, the next big beam).
class OfflineController {
public:
    static constexpr int64_t kMaxTick = 2147483647;
    static constexpr int32_t kNotificationHorizon = 600000;

    // The start-up run: replays tick seconds (capped, negative: 0) over the save read at start and
    // raises LoadGame, or ColdStart when the save lacks one of the seven lists.
    OfflineController(int64_t tick, const GameConfigurationManager& config);

    // The resume run over the last entry assembled in this process; nothing while an advert or a
    // purchase is under way, or when no entry with the seven lists was assembled yet.
    void ReloadGame(int64_t tick);
    // Replays `tick` seconds over the lists of the current run.
    void CalcOfflineDeep(bool notificationCalc);
    void LoadGame();
    // After each assembled save: the three notifications anew.
    void CalcTimeFromNotifications();

    // Result and working fields, in the replay's terms.
    int32_t tick = 0;
    double freeStorageSpace = 0.0;
    bool bigChestIsSet = false;
    int32_t actualDeep = 0;
    int32_t offlineDeepL = 0;
    float bigBeamHealthL = 0.0f, smallBeamHealthL = 0.0f;
    int32_t smallBeamTimeL = 0;
    int32_t actualLocationNumber = 0;
    int32_t smallBeamSpawnTick = 0, chestSpawnTick = 0, boostSpawnTick = 0, boxesSpawnTick = 0;
    int32_t chestDelay = 0;
    double bigChestSpawnDeep = 0.0;  // metres
    bool bigBeamIsSetL = false, smallBeamIsSetL = false;
    std::vector<double> resCounts;
    int32_t ladleBoostTime = 0, ladleChanges = 0, ladleRefreshTime = 0;
    bool isReload = false;
    float bigBeamGasTime = 0.0f, bigBeamGasTimeL = 0.0f, bigBeamGasTimeStart = 0.0f;

    // Notification runs take quiet stretches at once (false: every second on its own).
    static inline bool stepNotificationRuns = true;

    double nfFullStorTime = 0.0, nfNewResTime = 0.0, nfKingOfBeamTime = 0.0;
    bool nfFullStorTimeIsCalc = false, nfNewResTimeIsCalc = false, nfKingOfBeamTimeIsCalc = false;

private:
    using Json = nlohmann::ordered_json;

    bool InitSaveData();
    bool InitResaveData();
    bool Fetch(bool reload);
    float GetActualBoerSpeed() const;
    float GetActualLadlesBoost() const;
    void GetGCData();
    void GetLocationDataSave();
    void GetSpawnData();
    void CalcBigChestSpawnDeep(float deep);
    const LocationData::Location& LocationAt(int32_t index) const;
    int32_t LastLocation() const;
    struct Working;
    int64_t SkipQuietSeconds(int64_t limit, const Working& w);

    const GameConfigurationManager& config_;
    // Lists of the entry held in fetched_ (an empty object for a missing one).
    std::shared_ptr<const Json> fetched_;
    const Json* loadDrillData_ = &Save::SaveCreator::NoList();
    const Json* loadGarageData_ = &Save::SaveCreator::NoList();
    const Json* loadGameControllerData_ = &Save::SaveCreator::NoList();
    const Json* loadShopData_ = &Save::SaveCreator::NoList();
    const Json* loadLocationsData_ = &Save::SaveCreator::NoList();
    const Json* loadStorageData_ = &Save::SaveCreator::NoList();
    const Json* loadSpawnData_ = &Save::SaveCreator::NoList();
    const Json* beamSpawnerData_ = &Save::SaveCreator::NoList();
    // The saved beams as read by the last run.
    bool savedBigBeam_ = false, savedSmallBeam_ = false;
    float savedBeamHealth_ = 0.0f;
    std::vector<float> futureList_;  // opening depths (km) of resources not open at the save
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::Delvmar

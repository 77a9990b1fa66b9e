#pragma once

#include <cstdint>

#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

class GameController;

// Until the cave world's location controller exists: gives the loop the conditions of location 0
// at its start and of each load's location, and saves "LC".
class StandInLocationController : public engine::Component {
public:
    engine::Ref<GameController> gameController;
    int32_t lvl = 1;
    int32_t locationNumber = 0;

    void Start() override;
    void SetLocationConditions();
    void Load(const OfflineCalcData& ocd);
    void Save();
};

// Until the beams exist: saves "BSC" without a beam and answers each BeamSpawn with BeamCrash a
// frame later.
class StandInBeamSpawner : public engine::Component {
public:
    void Start() override;
    void Update() override;
    void Save();

private:
    bool crashDue_ = false;
};

// Until the shop exists: keeps the shop's timers as the replay hands them over and saves "SHP".
class StandInShop : public engine::Component {
public:
    double chestDelay = 0.0, ladleBoostTime = 0.0, ladleChanges = 0.0, ladleRefreshTime = 0.0;

    void Start() override;
    void Load(const OfflineCalcData& ocd);
    void Save();
};

}  // namespace Korvel::Delvmar

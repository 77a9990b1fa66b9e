#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

class GameController;

// The depth: integrates the depth speed every frame, shows the whole metres on the digit counter
// with rolling digits, and raises the kilometre events (NewKmDeep, DeepResourceChange,
// SpawnBigChest).
class DeepController : public engine::Component {
public:
    engine::Ref<GameController> gameController;
    ui::SpritePtr goldCard;               // picture of a cell added at run time
    std::vector<engine::Ref<ui::Text>> unitList;  // element 0 shows the units digit
    engine::Ref<ui::Text> fakeUnit;       // template of a rolling digit
    float fakeUnitPos = 0.0f;             // height at which a rolling digit starts
    float newUnitPos = 25.0f;             // distance of a new cell from the last one
    double deep = 0.0;
    float speed = 0.0f;
    bool paused = false;
    int64_t oldDeep = 0;
    int64_t actualDeep = 0;
    int32_t counter = 0;  // 1 while the kilometre event of oldDeepKM has fired
    double oldDeepKM = 0.0;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetDeep(const OfflineCalcData& ocd);
    void SetAllUnitsDataDeep();
    void CheckResFarm();
    void ClearChild();
    void SetTimerSpeed(float value) { speed = value; }
    void TimerPause() { paused = true; }
    void TimerUnpause() { paused = false; }

private:
    void NewMetre();
    void KilometreCheck(double metres);
    // Adds cells until there are at least count.
    void GrowCells(size_t count);
    const std::vector<ResourcesDeepChangeData::ResData>* rows_ = nullptr;
    GameConfigurationManager* config_ = nullptr;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <vector>

#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// The timer factory the game runs with until the cave world's time manager exists. Its
// templates are set in the scene; without them it makes plain ones under its own object.
// Installed as the current factory when it is created (the last one created wins).
class StandInTimeManager : public engine::Component, public ITimerFactory {
public:
    engine::Ref<CountdownTimer> countdownTimerTemplate;
    engine::Ref<CountupTimer> countupTimerTemplate;
    std::vector<engine::Ref<CountdownTimer>> timersList;  // every countdown made, in order

    void Awake() override;
    void OnDestroy() override;

    CountdownTimer* GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) override;
    // Without a parent the copy goes to the scene's top level.
    CountupTimer* GetEmptyCountupTimer(engine::GameObject* parent) override;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <vector>

#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// Makes the game's frame-driven timers from the scene's two templates. The last manager
// created is the instance and the current timer factory. Without templates set in the scene it
// makes plain ones under its own object.
class TimeManager : public engine::Component, public ITimerFactory {
public:
    // The manager the game's components get their timers from (through TimerFactory); null
    // when none exists.
    static TimeManager* instance();

    engine::Ref<CountdownTimer> countdownTimerTemplate;
    engine::Ref<CountupTimer> countupTimerTemplate;
    // Every countdown made, in order; a destroyed timer's handle tests false.
    std::vector<engine::Ref<CountdownTimer>> timersList;

    void Awake() override;
    void OnDestroy() override;

    CountdownTimer* GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) override;
    // Without a parent the copy goes to the scene's top level (the game always gives one).
    CountupTimer* GetEmptyCountupTimer(engine::GameObject* parent) override;
};

}  // namespace Korvel::Delvmar

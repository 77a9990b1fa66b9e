#pragma once

#include <vector>

#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// A timer factory that copies the scene's two timer templates. Without templates set in the scene
// it makes plain ones under its own object. Installed as the current factory when it is created
// (the last one created wins) and released when it goes.
class TemplateTimerFactory : public engine::Component, public ITimerFactory {
public:
    engine::Ref<CountdownTimer> countdownTimerTemplate;
    engine::Ref<CountupTimer> countupTimerTemplate;
    // Every countdown made, in order; a destroyed timer's handle tests false.
    std::vector<engine::Ref<CountdownTimer>> timersList;

    void Awake() override;
    void OnDestroy() override;

    CountdownTimer* GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) override;
    // Without a parent the copy goes to the scene's top level.
    CountupTimer* GetEmptyCountupTimer(engine::GameObject* parent) override;
};

}  // namespace Korvel::Delvmar

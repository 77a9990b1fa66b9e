#pragma once

#include "game/core/timers/TemplateTimerFactory.h"

namespace Korvel::Delvmar {

// Makes the game's frame-driven timers from the scene's two templates. The last manager
// created is the instance and the current timer factory. Without templates set in the scene it
// makes plain ones under its own object.
class TimeManager : public TemplateTimerFactory {
public:
    // The manager the game's components get their timers from (through TimerFactory); null
    // when none exists.
    static TimeManager* instance();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Korvel::Delvmar

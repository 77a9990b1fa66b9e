#pragma once

#include "game/core/timers/TemplateTimerFactory.h"

namespace Korvel::Delvmar {

// The timer factory the game core's tests and scenes run with where the cave world's time manager
// is not built.
class StandInTimeManager : public TemplateTimerFactory {};

}  // namespace Korvel::Delvmar

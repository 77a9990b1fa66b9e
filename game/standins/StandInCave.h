#pragma once

#include "game/core/state/ICaveScroll.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// The cave until the cave world's own exists: it only holds the scroll speed the loop writes.
class StandInCave : public engine::Component, public ICaveScroll {};

}  // namespace Korvel::Delvmar

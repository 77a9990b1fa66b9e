#pragma once

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

// Dresses the roulette's win window (its "Title", "Amount" and "WinButton" parts) in the world
// screens' art: a board, the title on a ribbon, the gold won in a glow, a glossy catch button.
void DressRouletteWin(engine::GameObject* win);

}  // namespace Korvel::Delvmar

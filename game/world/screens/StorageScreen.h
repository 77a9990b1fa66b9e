#pragma once

#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

struct EconomyScene;

// The economy's storage window in the screens' look: its title and close button, the header's
// fill and money, the rows (icon, name, amount over a bar, price, sale button; the lock overlay with
// its study button), the x2 offer's cell, the gem slot and the haul's result. Names and what the
// storage does stay as built. Returns the close button (null without a window).
ui::Button* DressStorageWindow(const EconomyScene& economy);

// The Main scene's on-screen part: the dressing; DELVMAR_OPEN_SCREEN=storage opens the window at start.
ui::Button* AddStorageScreen(const EconomyScene& economy);

}  // namespace Korvel::Delvmar

#pragma once

namespace app {

// Registers the game scene "Main". It holds the game's scene services so far (the save gate and
// the launch-link bonus) and, on screen, the stand-in screen; the game's pieces join it later.
void RegisterMainScene(bool onScreen);

}  // namespace app

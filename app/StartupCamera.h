#pragma once

namespace app {

// The camera of the start-up scene: the colour behind every screen until the game draws its own.
void MakeStartupCamera();

}  // namespace app

#pragma once

namespace engine {
class GameObject;
}

namespace app {

// The camera of the start-up scene: the colour behind every screen until the game draws its own.
void MakeStartupCamera();

// The game's splash under `parent` (the loader, hidden when the game's scene has loaded): the mine's
// colours and the title, drawn without any atlas so it is there from the first frame.
engine::GameObject* MakeStartupSplash(engine::GameObject* parent);

}  // namespace app

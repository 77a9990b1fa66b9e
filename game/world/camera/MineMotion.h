#pragma once

#include <functional>

namespace Korvel::Delvmar {

// What the mine camera and the tap marks read of the mining loop: the cave's speed (world
// units per second) and whether the loop is paused. Unset: a still, running cave.
struct MineMotion {
    std::function<float()> caveSpeed;
    std::function<bool()> paused;

    float CaveSpeed() const { return caveSpeed ? caveSpeed() : 0.0f; }
    bool Paused() const { return paused && paused(); }

    // The scene's game controller (the object tagged or named "GameController"), held by handle;
    // unset when there is none.
    static MineMotion OfSceneGameController();
};

}  // namespace Korvel::Delvmar

#pragma once

namespace engine {
class Scene;
}

namespace Korvel::Delvmar {

// Whether the scene is drawn: a window or a screenshot builds the HUD and its screens' look; a
// headless run builds the same game without what only draws.
struct MainSceneOptions {
    bool onScreen = true;
};

// The game scene "Main", built once from its real pieces in one order: the cave, the sound, the
// HUD, the economy, the world (time, adverts, camera, tap effects, tutorial), the screens, the
// beams and locations, the mining loop, the alerts, the drill, the garage, boosts and roulette,
// the loot and its spawner, the spawn timers, then the links of the HUD and the save gate.
void BuildMainScene(engine::Scene& scene, const MainSceneOptions& options);

// Registers BuildMainScene as the builder of "Main".
void RegisterMainScene(const MainSceneOptions& options);

}  // namespace Korvel::Delvmar

#pragma once

#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drill/Drill.h"
#include "game/core/drill/DrillSceneSettings.h"
#include "game/core/drill/UIDrilla.h"

namespace Korvel::Delvmar::Drill {

// One part template per level (template k is level k + 1); hulls one per hull band of the
// engine levels. The templates live under one inactive root.
struct DrillTemplates {
    engine::GameObject* root = nullptr;
    std::vector<Boer*> boer;
    std::vector<Ladles*> ladles;
    std::vector<Engine*> engine;
    std::vector<Battery*> battery;
    std::vector<Storage*> storage;
    std::vector<Hull*> hull;
};

// What BuildDrill made.
struct DrillScene {
    Drill* drill = nullptr;
    DrillTemplates templates;
};

// Part objects with their own animator and its scripted clips ("HullSet" with its effect and end
// steps, "HullMakeOut" with its end step), made under parent (children first, then the part).
Boer* MakeBoer(engine::GameObject* parent, const DrillSceneSettings& settings);
Ladles* MakeLadles(engine::GameObject* parent, const DrillSceneSettings& settings);
Engine* MakeEngine(engine::GameObject* parent, const DrillSceneSettings& settings);
Battery* MakeBattery(engine::GameObject* parent, const DrillSceneSettings& settings);
Hull* MakeHull(engine::GameObject* parent, const DrillSceneSettings& settings);
Storage* MakeStorage(engine::GameObject* parent, const DrillSceneSettings& settings);

// The drill's own clips: "DrillUp"/"DrillDown" on the trigger "SetUpDownDrillLocation" (the
// lowering ends in DrillOnPosition) and "StartWithoutLoad" (ending in DrillOnPosition).
void AddDrillClips(render2d::Animator& animator, const DrillSceneSettings& settings);
// The reaction animator's tremors.
void AddTremorClips(render2d::Animator& animator, const DrillSceneSettings& settings);

// The drill with its six part objects, effects, containers and animators, in the scene being
// built; its loop controller is found by tag or name. Templates as the "Detail" rows say.
DrillScene BuildDrill(const DrillSceneSettings& settings, const DetailData& details);
// Writes the configured values of each level into its template.
void FillTemplates(const DrillTemplates& templates, const DetailData& details);

// The garage's drill picture under parent, its pictures named by the settings' patterns.
UIDrilla* BuildDrillPicture(engine::GameObject* parent, const DrillSceneSettings& settings);

}  // namespace Korvel::Delvmar::Drill

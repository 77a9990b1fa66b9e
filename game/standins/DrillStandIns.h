#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/core/drill/DrillScene.h"
#include "game/core/drill/IRateCaller.h"
#include "game/core/drill/IUpgradeLabels.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// Level-up labels until the game's own canvas takes over: the label of the part shows the old
// level and the localised "BEAM_PRE_LVL", then plays "ShowLabel", whose end raises
// UpgradeAnimationEnd.
class StandInUpgradeLabels : public engine::Component, public IUpgradeLabels {
public:
    std::array<engine::Ref<ui::Text>, 4> texts;               // engine, drill bit, ladles, storage
    std::array<engine::Ref<render2d::Animator>, 4> animators;  // each with "ShowLabel"
    std::array<int32_t, 4> levels{};

    void StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) override;

    // A label's animator: idle, and "ShowLabel" of the given length ending in UpgradeAnimationEnd.
    static void AddLabelClips(render2d::Animator& animator, float showLabelLength);
};

// Asks the framework's rate feature (TryToOpenRate); without it nothing happens.
class StandInRateCaller : public engine::Component, public IRateCaller {
public:
    void RateCall() override;
    int32_t Calls() const { return calls_; }

private:
    int32_t calls_ = 0;
};

// Puts the level-1 parts on the drill until the garage exists: the first-launch values on
// ColdStart, the load swap on the first LoadGame of the run. Subscribed when created, before the
// loop controller's own LoadGame handler (which clears GameData::firstStart).
class StandInGarage : public engine::Component {
public:
    engine::Ref<Drill::Drill> drill;
    engine::Ref<Drill::Boer> boer;
    engine::Ref<Drill::Ladles> ladles;
    engine::Ref<Drill::Storage> storage;
    engine::Ref<Drill::Battery> battery;
    engine::Ref<Drill::Engine> engine;
    engine::Ref<Drill::Hull> hull;

    void Awake() override;

private:
    void ColdStart();
    void Load(const OfflineCalcData& ocd);
};

// What BuildDrillScene made.
struct DrillScenePieces {
    Drill::DrillScene scene;
    StandInUpgradeLabels* labels = nullptr;
    StandInRateCaller* rate = nullptr;
    StandInGarage* garage = nullptr;  // null when the scene has a "Garage" of its own
};

// The drill of the game scene "Main": after the mining loop and the economy (the drill pays the
// storage and hands the loop its speed). Values from the "drill" section of
// <assets>/settings/main_scene.json, templates from the configuration's "Detail" rows.
DrillScenePieces BuildDrillScene();
DrillScenePieces BuildDrillScene(const Drill::DrillSceneSettings& settings, const DetailData& details);

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

#include "game/core/drill/IRateCaller.h"
#include "game/core/drill/IUpgradeLabels.h"
#include "game/world/hud/GameUiPieces.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// The drill asks its level-up labels through IUpgradeLabels; the world's label canvas answers.
class UpgradeLabelsAdapter : public engine::Component, public IUpgradeLabels {
public:
    engine::Ref<UI::UpgradeLabelCanvas> canvas;
    // Without a canvas (gone with its screen) the swap goes on without labels.
    void StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) override;
};

// The drill asks for the rate prompt through IRateCaller; the world's rate manager decides.
class RateCallerAdapter : public engine::Component, public IRateCaller {
public:
    void RateCall() override;
};

// The plate of a level-up label pops in when shown.
class LabelPop : public engine::Component {
public:
    void OnEnable() override;
    void Update() override;

private:
    float elapsed_ = 0.0f;
};

// The plate's colour where the atlas has no ribbon picture (headless runs, tests).
inline constexpr uint32_t kLabelPlateColor = 0x2B6FD0FFu;

// The four level-up labels (engine, drill bit, ladles, storage) on a canvas of their own over the
// mine, each the part's name over its level on a ribbon that shows while its clip plays. Each
// label's "ShowLabel" clip shows the old level, steps up to the new one half way ("LvlUp", then
// "UpLabel" with "TextWithUr") and ends in "EndAnimations", so the drill goes back down after
// showLabelLength seconds.
UI::UpgradeLabelCanvas* BuildUpgradeLabelCanvas(float showLabelLength);

namespace Drill {
class Drill;
}

// The drill's level-up labels are the world's label canvas and its rate prompt the world's rate
// manager (both on the object "RateManager").
void UseWorldDrillServices(Drill::Drill& drill, float showLabelLength);

}  // namespace Korvel::Delvmar

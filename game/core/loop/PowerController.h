#pragma once

#include <cstdint>

#include "game/core/config/GameConfiguration.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

class GameController;

// The drill's battery: taps on the charge button add seconds of running time (quick series add
// more per tap), the charge drains in real time, releases the loop's power brake while it lasts
// and sets the drill's animation speed. The charge lives only in memory.
class PowerController : public engine::Component {
public:
    engine::Ref<engine::GameObject> powerElement;
    engine::Ref<ui::Slider> powerTimeSlider;  // 0 to 100
    engine::Ref<GameController> gameController;
    float chargePerTapMultiplier = 1.1f;
    engine::Ref<render2d::Animator> tremorAlertAnimator;

    float maxPowerTime = 0.0f;
    float workPowerTime = 0.0f;
    float powerTime = 0.0f;
    bool beamState = false;
    bool upgradeState = false;
    float chargePerTap = 1.0f;
    float powerCutMultiplier = 2.0f;
    float chargePerTapBoost = 1.0f;
    float chargeValue = 0.0f;

    void Awake() override;
    void Update() override;

    // Battery data of the drill bit's row index of "Boer"; an index outside the rows changes nothing.
    void SetActualData(int32_t index);
    void PowerCharge();
    void Vibrate();
    void Load(const OfflineCalcData& ocd);

    // The slider's value (kept here too, so the display's feedback works without a slider).
    float SliderValue() const { return sliderValue_; }

private:
    void VarInit();
    void SetSlider(float value);
    // powerTime x 100 x scale / workPowerTime; 0 without a capacity.
    float Display(float seconds) const;

    GameConfigurationManager* config_ = nullptr;
    float sliderValue_ = 0.0f;
};

}  // namespace Korvel::Delvmar

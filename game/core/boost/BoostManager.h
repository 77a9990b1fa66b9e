#pragma once

#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/drop/Booster.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/timers/CountdownTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar::Drop::Managers {

// The click boost behind the mine's boost button: multiplies each resource tap for a while, free
// the first time and then for one completed rewarded advert. Its time left survives restarts
// (list "BSK") and time in the background.
class BoostManager : public engine::Component {
public:
    engine::Ref<ui::Button> clickBoostButton;
    // Entry 0: the boost's multiplier and work time.
    std::vector<engine::Ref<Booster>> boosters;
    engine::Ref<engine::GameObject> adsClickBoostLabel;
    engine::Ref<ui::Slider> clickBoostProgress;
    engine::Ref<CountdownTimer> clickBoostTimer;
    bool clickBoostIsActive = false;
    bool firstBoostCharge = true;
    engine::Ref<render2d::Animator> clickBoostButtonAnimator;

    void Awake() override;
    void Update() override;

    void ClickBoost();
    void Reload();
    void RewardedAdvertiseStatus(bool state);
    void Save();

    // Reads "BSK": the seconds left and the free-use flag; values of the wrong type are skipped.
    static void ReadSaved(const nlohmann::ordered_json& list, float& seconds, bool& firstBoost);

private:
    float Multiplier() const;
    float WorkTime() const;
    void StartTimer(double seconds);
    void ShowAdsLabel(bool show);
    void RangeSlider();
};

// Keeps the four boost labels stacked without gaps, in their order of priority.
class BoostLablePositionCorrector : public engine::Component {
public:
    engine::Ref<engine::GameObject> speedLabel, productLabel, speedDonateLable, productDonateLable;
    engine::Vector3 firstPos{}, secondPos{}, thirdPos{}, fourthPos{};
    std::array<engine::Ref<engine::GameObject>, 4> labels;

    void Awake() override;
    void Update() override;
};

}  // namespace Korvel::Delvmar::Drop::Managers

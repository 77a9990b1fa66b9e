/*
 * Plugs the battery picture into the swap steps inherited from SkeletonSwapPart: its two
 * registered messages lead to PlaySetEffects and EndSet, and Skeleton() lends the base the
 * animation held here.
 */
#pragma once

#include "game/core/drill/SkeletonSwapPart.h"

namespace Korvel::Delvmar::Drill {

// The battery picture; swapped together with the engine.
class Battery : public SkeletonSwapPart {
public:
    engine::Ref<render2d::SkeletonAnimation> battery;

    Battery() { RegisterSetMessages("SetBattery", &Battery::SetBattery, "EndBatterySet", &Battery::EndBatterySet); }

    void SetBattery() { PlaySetEffects(); }
    void EndBatterySet() { EndSet(); }

protected:
    engine::Ref<render2d::SkeletonAnimation>& Skeleton() override { return battery; }
};

}  // namespace Korvel::Delvmar::Drill

#pragma once

#include <array>
#include <cstdint>

#include "game/core/garage/IGarageDrill.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Korvel::Delvmar {

class GameController;

// A garage drill for tests of the garage without a drill: a swap announces the part's new values as
// the drill would (BoerSwap, LadlesSwap, UpStorage) and lets the loop run again unless a beam holds
// the drill; an animated swap takes swapSeconds between UpgradeState(true) and UpgradeState(false).
// It has no picture.
class GarageDrillDouble : public engine::Component, public IGarageDrill {
public:
    engine::Ref<GameController> gameController;
    float swapSeconds = 5.7f;
    bool beamState = false;

    void Awake() override;

    void SwapBoer(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    void SwapLadle(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    void SwapStorage(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    bool HasHullFor(int32_t) const override { return true; }
    void SwapBatteryAndEngine(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    bool SwapDetailOnLoad(const std::array<int32_t, 4>& levels) override;
    void SetFirstLvlConfigData() override;
    void SetPictureDetail(int32_t, int32_t) override {}
    void SetAllPictureDetails(const std::array<int32_t, 4>&) override {}

    void DrillOnPosition();

private:
    enum class Part { Boer, Ladles, Storage, Engine };
    void Announce(Part part, int32_t lvl);
    void Swap(Part part, int32_t lvl, bool animated);
    engine::Routine Animated(Part part, int32_t lvl);
};

}  // namespace Korvel::Delvmar

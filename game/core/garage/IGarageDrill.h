#pragma once

#include <array>
#include <cstdint>

namespace Korvel::Delvmar {

// What the garage asks of the drill and of its own drill picture. Levels count from 1; the drill
// takes the template of that level. Animated swaps (isDetailSwap) end with the drill's
// UpgradeState(false).
class IGarageDrill {
public:
    virtual ~IGarageDrill() = default;
    virtual void SwapBoer(int32_t lvl, int32_t oldLvl, bool isDetailSwap) = 0;
    virtual void SwapLadle(int32_t lvl, int32_t oldLvl, bool isDetailSwap) = 0;
    virtual void SwapStorage(int32_t lvl, int32_t oldLvl, bool isDetailSwap) = 0;
    // Whether a hull covers the engine level (without one the engine set is not swapped).
    virtual bool HasHullFor(int32_t engineLvl) const = 0;
    virtual void SwapBatteryAndEngine(int32_t lvl, int32_t oldLvl, bool isDetailSwap) = 0;
    // The loaded run's parts at once; false (nothing swapped) when no hull covers the engine level.
    virtual bool SwapDetailOnLoad(const std::array<int32_t, 4>& levels) = 0;
    // First launch: the level-1 values into the drill's own parts.
    virtual void SetFirstLvlConfigData() = 0;
    // The garage's drill picture: one part (index 0 engine .. 3 storage) at a level counted from 0.
    virtual void SetPictureDetail(int32_t detailIndex, int32_t lvlFromZero) = 0;
    virtual void SetAllPictureDetails(const std::array<int32_t, 4>& levels) = 0;
};

}  // namespace Korvel::Delvmar

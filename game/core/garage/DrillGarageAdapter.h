#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/core/drill/Drill.h"
#include "game/core/drill/DrillScene.h"
#include "game/core/drill/UIDrilla.h"
#include "game/core/garage/IGarageDrill.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// The garage's view of the drill: the part templates of every level (template k is level k + 1),
// the hulls by engine level, the drill and the garage's drill picture. A level without its
// template swaps nothing.
class DrillGarageAdapter : public engine::Component, public IGarageDrill {
public:
    engine::Ref<Drill::Drill> drill;
    engine::Ref<Drill::UIDrilla> uiDrilla;
    std::vector<engine::Ref<Drill::Engine>> engineSpare;
    std::vector<engine::Ref<Drill::Boer>> boerSpare;
    std::vector<engine::Ref<Drill::Ladles>> ladlesSpare;
    std::vector<engine::Ref<Drill::Storage>> storageSpare;
    std::vector<engine::Ref<Drill::Battery>> batterySpare;
    std::vector<engine::Ref<Drill::Hull>> hullSpare;

    void SetTemplates(const Drill::DrillTemplates& templates);

    void SwapBoer(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    void SwapLadle(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    void SwapStorage(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    bool HasHullFor(int32_t engineLvl) const override { return HullFor(engineLvl) != nullptr; }
    void SwapBatteryAndEngine(int32_t lvl, int32_t oldLvl, bool isDetailSwap) override;
    bool SwapDetailOnLoad(const std::array<int32_t, 4>& levels) override;
    void SetFirstLvlConfigData() override;
    void SetPictureDetail(int32_t detailIndex, int32_t lvlFromZero) override;
    void SetAllPictureDetails(const std::array<int32_t, 4>& levels) override;

    // The first hull whose range holds the engine level.
    Drill::Hull* HullFor(int32_t engineLvl) const;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/SkeletonPicture.h"

namespace Korvel::Delvmar::Drill {

// The drill picture of the garage: each part shows the picture of the level band its level is in.
// Levels given here count from 0 (a part's level - 1).
class UIDrilla : public engine::Component {
public:
    static constexpr int32_t kPartBands = 31;
    static constexpr int32_t kHullBands = 10;
    static constexpr int32_t kEndMarker = 200;

    engine::Ref<engine::GameObject> ladlesContainer;
    engine::Ref<ui::SkeletonPicture> engine, battery, topHull;
    engine::Ref<ui::Image> midHull, botHull, storage, boer;
    std::vector<ui::SpritePtr> hullMidSprites, hullBotSprites;  // per hull band
    std::vector<ui::SpritePtr> storageSprites, boerSprites;     // per part band
    std::vector<engine::Ref<engine::GameObject>> ladlesSpare;   // per part band
    std::vector<std::string> hullTopSkeleton;                   // per hull band
    std::vector<std::string> engineSkeletons, batterySkeleton;  // per part band

    // Part band starts: 0, 1, 4, 7, ..., 88, then the end marker.
    std::array<int32_t, 32> swapDetaillvls = PartBandStarts();
    // Hull band starts: 0, 7, 16, ..., 79, then the end marker.
    std::array<int32_t, 11> hulChangeLvls = HullBandStarts();
    int32_t alredySetElement = 0;

    static std::array<int32_t, 32> PartBandStarts();
    static std::array<int32_t, 11> HullBandStarts();
    // The band holding lvl, -1 for none.
    int32_t PartBand(int32_t lvl) const;
    int32_t HullBand(int32_t lvl) const;

    // 0 engine, 1 drill bit, 2 ladles, 3 storage; another index does nothing.
    void SetDetail(int32_t detailIndex, int32_t detailLvl);
    // The four levels (from 1) in part order.
    void SetAllDetails(const std::vector<int32_t>& detailsLvl);

    void SetEngine(int32_t lvl);
    void SetBoer(int32_t lvl);
    void SetLadles(int32_t lvl);
    void SetStorage(int32_t lvl);
    static void ReinitSkeleton(ui::SkeletonPicture* skeleton);

private:
    void ShowEngineBand(int32_t band, int32_t lvl);
};

}  // namespace Korvel::Delvmar::Drill

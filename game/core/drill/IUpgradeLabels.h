#pragma once

#include <cstdint>

namespace Korvel::Delvmar {

// The level-up labels over the drill during an animated part swap. StartUpdate shows the old
// level of part elementIndex (0 engine, 1 drill bit, 2 ladles, 3 storage) and plays the label;
// the label's end raises UpgradeAnimationEnd, which sends the drill back down.
class IUpgradeLabels {
public:
    virtual ~IUpgradeLabels() = default;
    virtual void StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) = 0;
};

}  // namespace Korvel::Delvmar

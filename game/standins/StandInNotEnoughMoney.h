#pragma once

#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// The not-enough-money window until the game screens have theirs: on NotEnoughtMoney it closes
// the advert block, logs the missing amount and runs the failure action (nothing is bought, so
// the retry is never run).
class StandInNotEnoughMoney : public engine::Component {
public:
    static constexpr const char* kTag = "NotEnoughMoney";
    void Awake() override;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

class GameConfigurationManager;
class ProgressFlasher;

// The depth bar: from the current location's start to the next big beam, in metres, with the
// flasher on the same object flashing when the bar is nearly full.
class Pointer : public engine::Component {
public:
    // The target depth past the last location: never reached.
    static constexpr double kNoNextLocation = 2147483648.0;

    engine::Ref<ui::Slider> progressSlider;
    const GameConfigurationManager* gameConfigurationManager = nullptr;
    double pointBeam = 0.0;
    double deep = 0.0;
    int32_t bigBeamSpawnDeep = 0;
    int32_t startDeep = 0;
    bool redy = false;
    engine::Ref<ProgressFlasher> progressFlasher;

    void Start() override;

private:
    const GameConfigurationManager& Config() const;
    // "start_km" x 1000 of the entry, or kNoNextLocation past the end.
    double TargetOf(int32_t index) const;
    engine::Routine Progress();
};

}  // namespace Korvel::Delvmar

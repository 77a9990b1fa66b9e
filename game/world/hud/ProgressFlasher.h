#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// Flashes an image in bursts while it is on: flashCountBeforeDelay times flashColor and white,
// then a pause. A burst runs to its end even when switched off meanwhile.
class ProgressFlasher : public engine::Component {
public:
    engine::Ref<ui::Image> _image;
    engine::Color flashColor{1.0f, 0.3f, 0.2f, 1.0f};
    float colorSwapDelay = 0.15f;
    int flashCountBeforeDelay = 3;
    float fleshDelay = 1.0f;
    float flashStartPercentConfine = 90.0f;  // read by the depth pointer
    bool _isOn = false;
    int _flashCount = 0;

    void Start() override;
    void FlashWork(bool isOn) { _isOn = isOn; }

private:
    engine::Routine Flash();
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

namespace Korvel::Dodevirur {

// Graphic scale of the art set (no value 1).
enum class Scale : int32_t { Undefined = 0, x2 = 2, x3 = 3, x4 = 4, x5 = 5 };

}  // namespace Korvel::Dodevirur

namespace Korvel::Utils::Scaling {

// Chooses the art set and reports the UI scale factor; implemented by canvas-scaler components.
class IScaleSelector {
public:
    virtual ~IScaleSelector() = default;
    virtual Korvel::Dodevirur::Scale GraphicScale() = 0;
    virtual float CurrentScale() = 0;
    virtual void DetectScale() = 0;
};

}  // namespace Korvel::Utils::Scaling

#pragma once

namespace Korvel::Delvmar {

// Rectangle limits in world units, in the order yMin, yMax, xMin, xMax (also the
// constructor's order).
struct Confines {
    float yMin = 0.0f;
    float yMax = 0.0f;
    float xMin = 0.0f;
    float xMax = 0.0f;

    Confines() = default;
    Confines(float yMin_, float yMax_, float xMin_, float xMax_) : yMin(yMin_), yMax(yMax_), xMin(xMin_), xMax(xMax_) {}
};

}  // namespace Korvel::Delvmar

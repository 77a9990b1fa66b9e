/*
 * Copies a configuration row into the location's fields and hands them back as one set of
 * conditions.
 */
#include "game/world/locations/Location.h"

namespace Korvel::Delvmar {

void Location::SetLocationConfig(const LocationData::Location& loc) {
    EarthRigidity = loc.rigidity;
    VisualEarthRigidity = loc.rigidityVisual;
    speedState = static_cast<float>(loc.speedMultiplier);
    productionState = static_cast<float>(loc.prodMultiplier);
    constantSpeed = loc.constantSpeed;
    constantLocationSpeed = loc.constantVisualSpeed;
    ExplodeTime = loc.bigBeamFuckupTime;
}

Location::States Location::GetLocationStates() const {
    // The fields stay per minute and are divided only on the way out, so repeated calls agree: a
    // configured 120 gives 2 each time.
    return {speedState,          productionState,      EarthRigidity,
            VisualEarthRigidity, constantSpeed / 60.0f, constantLocationSpeed / 60.0f};
}

}  // namespace Korvel::Delvmar

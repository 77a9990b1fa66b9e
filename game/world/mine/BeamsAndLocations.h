#pragma once

#include "game/world/cave/CaveScene.h"
#include "game/world/mine/BeamSettings.h"

namespace Korvel::Delvmar {

class BeamSpawner;
class LocationController;
class StorageController;

// What the "Main" scene's beams and locations are made of; the mining loop connects its calls
// (the location conditions, the rewarded advert) to these.
struct BeamsAndLocations {
    LocationController* locations = nullptr;
    BeamSpawner* beams = nullptr;
};

// Builds the locations (one per configured "Location" row, with their pictures from the "game"
// atlas), the location controller, the two beam templates, the beam HUD and the beam spawner, in
// the cave: its far rock shows the location, its debris answers the beams' taps, and it re-skins
// the ground under the beams. The beams' bar shows the money of `storage` (may be null).
BeamsAndLocations BuildBeamsAndLocations(const BeamSettings& settings, const CaveHandles& cave,
                                         StorageController* storage = nullptr);

}  // namespace Korvel::Delvmar

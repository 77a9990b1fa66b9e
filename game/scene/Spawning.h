#pragma once

namespace Korvel::Delvmar {

class GameController;
class SpawnTimeController;

// What BuildSpawning made.
struct SpawnPieces {
    SpawnTimeController* timers = nullptr;
};

// The spawn timers of the game scene "Main": after the mining loop (the loop controller starts
// after them, so its first LoadGame reaches the timers' start-step subscriptions). The brilliant's
// advert readiness comes from the framework's ads feature; without one no brilliant appears.
SpawnPieces BuildSpawning(GameController* game);

}  // namespace Korvel::Delvmar

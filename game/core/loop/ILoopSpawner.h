#pragma once

#include <vector>

namespace Korvel::Delvmar {
namespace Drop {
class Loot;
}

// What the mining loop asks of the scene's spawner. The spawner implements it on its component;
// until one is in the scene the loop skips these calls.
class ILoopSpawner {
public:
    virtual ~ILoopSpawner() = default;
    // A field of resources around the drill; full: the whole screen at once.
    virtual void ResFieldGenerator(bool full) = 0;
    // Recomputes which resources may appear at the current depth.
    virtual void CheckRedyLoot() = 0;
    // The resource templates that have appeared so far.
    virtual std::vector<Drop::Loot*> AppearedResources() const = 0;
    // The spawn pace follows the cave's speed.
    virtual void SetResSpawnDelay(double speed) = 0;
};

}  // namespace Korvel::Delvmar

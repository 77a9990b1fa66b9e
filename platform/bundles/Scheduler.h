#pragma once

#include <functional>
#include <vector>

namespace bundles {

// Advances the bundle system's pending work once per frame. A step added now first runs on the
// next `Pump`, so every load completes on a later frame than the one that asked for it.
class Scheduler {
public:
    static Scheduler& Main();

    // `step` returns true once finished; it is then dropped.
    void Add(std::function<bool()> step);
    void Pump();
    size_t Pending() const { return steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
};

// Pumps the main scheduler at the end of every frame of the current engine (idempotent; also
// done by the first Add while an engine exists).
void InstallFramePump();

}  // namespace bundles

#pragma once

#include <cstdint>
#include <map>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// Counts seconds up every frame once started and calls its tick action at every new whole
// second, then the check point of that second. A frame longer than a second ticks once; check
// points of the seconds it skipped do not fire.
class CountupTimer : public engine::Component {
public:
    double time = 0.0;  // seconds counted
    bool startTimer = false;
    std::map<int64_t, Block<>> checkPoint;
    double oldTime = 0.0;  // time before the last step
    Block<> action;        // tick action

    void StartTimer(Block<> tick) {
        startTimer = true;
        action = std::move(tick);
    }
    void RestartTimer() { time = 0.0; }
    double GetTime() const { return time; }
    void SetTime(int64_t value) { time = static_cast<double>(value); }
    // One action per whole second: false (and the first action kept) for a second already set.
    bool AddCheckPoint(int32_t second, Block<> callback);

    void Update() override;
};

}  // namespace Korvel::Delvmar

/*
 * Adds each frame's time to a running count and, when the count enters a new whole second, calls
 * the tick action and then that second's check point.
 */
#include "game/core/timers/CountupTimer.h"

#include <cmath>
#include <string>

#include "foundation/core/InvariantNumber.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

bool CountupTimer::AddCheckPoint(int32_t second, Block<> callback) {
    if (!checkPoint.emplace(second, std::move(callback)).second) {
        engine::LogWarning("CountupTimer: a check point at " + std::to_string(second) + " s is set already");
        return false;
    }
    return true;
}

void CountupTimer::Update() {
    if (!startTimer) return;
    oldTime = time;
    time += engine::Time::DeltaTime();
    const int64_t whole = InvariantNumber::SaturateToInt64(std::floor(time));
    // Going from 1.9 to 2.1 the floors are 1 and 2, so second 2 fires; from 1.9 to 4.2 just second
    // 4 does.
    if (whole > InvariantNumber::SaturateToInt64(std::floor(oldTime))) {
        DelegateUtils::SafeInvoke(action);
        const auto point = checkPoint.find(whole);
        if (point != checkPoint.end()) DelegateUtils::SafeInvoke(point->second);
    }
    if (time == 2147483647.0) time = 0.0;
}

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

class ITimeModule;

namespace Korvel::Delvmar {

// The trusted clock as the game reads it: the one clock the app hands to the framework's
// chronometer feature. Without that feature the time is 0 and the clock neither valid nor offline.
class TrustedTime {
public:
    TrustedTime() = delete;

    // The chronometer feature's clock (or the test's); null without one.
    static ITimeModule* Clock();
    static int64_t ActualTime();
    static int64_t TimeFromLastSave();
    // Play seconds of all sessions, the current one included.
    static int64_t OnlineTime();
    static bool IsValid();
    static bool IsOffline();

    static void SetClockForTests(ITimeModule* clock) { testClock_ = clock; }
    static void ResetForTests() { testClock_ = nullptr; }

private:
    static inline ITimeModule* testClock_ = nullptr;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

namespace engine {

// Source of real time in seconds. Injected into the engine; nothing reads the wall clock itself.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

// A clock tests (and headless runs) set by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double Now() const override { return now_; }
    void Set(double seconds) { now_ = seconds; }
    void Advance(double seconds) { now_ += seconds; }

private:
    double now_;
};

// Frame time of the current engine (read-only during a frame; Tick advances it).
struct Time {
    // Scaled seconds of the current frame / of the fixed step (inside FixedUpdate).
    static double DeltaTime();
    static double UnscaledDeltaTime();
    // Exponentially smoothed DeltaTime.
    static double SmoothDeltaTime();
    // Scaled seconds since start at the beginning of this frame.
    static double Seconds();
    static double UnscaledSeconds();
    // The injected real-time clock, relative to engine start.
    static double RealtimeSinceStartup();
    // Frames ticked so far (1 during the first frame).
    static int64_t FrameCount();
    static double TimeScale();
    static void SetTimeScale(double scale);  // negative values become 0
    static double FixedDeltaTime();
    static void SetFixedDeltaTime(double step);  // must be > 0
};

}  // namespace engine

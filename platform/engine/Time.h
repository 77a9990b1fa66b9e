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

namespace detail {
// DeltaTime's answer, kept by the engine as its frame, fixed step or existence changes: hundreds
// of components read it every frame, so reading it is a load, not a call.
inline double g_deltaTime = 0.0;
inline int64_t g_frameCount = 0;  // FrameCount's answer, likewise
}  // namespace detail

// Frame time of the current engine (read-only during a frame; Tick advances it).
struct Time {
    // Scaled seconds of the current frame / of the fixed step (inside FixedUpdate); 0 without an
    // engine.
    static double DeltaTime() { return detail::g_deltaTime; }
    static double UnscaledDeltaTime();
    // Exponentially smoothed DeltaTime.
    static double SmoothDeltaTime();
    // Scaled seconds since start at the beginning of this frame.
    static double Seconds();
    static double UnscaledSeconds();
    // The injected real-time clock, relative to engine start.
    static double RealtimeSinceStartup();
    // Frames ticked so far (1 during the first frame).
    static int64_t FrameCount() { return detail::g_frameCount; }
    static double TimeScale();
    static void SetTimeScale(double scale);  // negative values become 0
    static double FixedDeltaTime();
    static void SetFixedDeltaTime(double step);  // must be > 0
};

}  // namespace engine

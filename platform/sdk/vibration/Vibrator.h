#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sdk::vibration {

// The device's vibrator.
class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual bool HasVibrator() = 0;
    // A duration of 0 or less does nothing.
    virtual void Vibrate(int64_t milliseconds) = 0;
};

// For tests: records each request; `hasVibrator` is scriptable.
class FakeVibrator : public IVibrator {
public:
    bool hasVibrator = true;
    std::vector<int64_t> vibrations;

    bool HasVibrator() override { return hasVibrator; }
    void Vibrate(int64_t milliseconds) override { vibrations.push_back(milliseconds); }
};

// Desktop: a log line instead of a buzz.
class DesktopVibrator : public IVibrator {
public:
    bool HasVibrator() override { return true; }
    void Vibrate(int64_t milliseconds) override;
};

// The process's vibrator; none until one is set.
void SetActive(std::shared_ptr<IVibrator> vibrator);
IVibrator* Active();

class ScopedVibrator {
public:
    explicit ScopedVibrator(std::shared_ptr<IVibrator> vibrator);
    ~ScopedVibrator();
    ScopedVibrator(const ScopedVibrator&) = delete;
    ScopedVibrator& operator=(const ScopedVibrator&) = delete;

private:
    std::shared_ptr<IVibrator> previous_;
};

}  // namespace sdk::vibration

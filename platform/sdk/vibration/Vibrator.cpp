/*
 * Holds the process's vibrator pointer, which ScopedVibrator swaps and later restores, and logs
 * desktop vibrations longer than zero.
 */
#include "platform/sdk/vibration/Vibrator.h"

#include <string>

#include "platform/engine/Log.h"

namespace sdk::vibration {

namespace {
std::shared_ptr<IVibrator>& Slot() {
    static std::shared_ptr<IVibrator> vibrator;
    return vibrator;
}
}  // namespace

void DesktopVibrator::Vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    engine::LogInfo("Vibrate " + std::to_string(milliseconds) + " ms");
}

void SetActive(std::shared_ptr<IVibrator> vibrator) { Slot() = std::move(vibrator); }
// The raw pointer does not own the vibrator, so use it at once rather than keeping it across a
// SetActive.
IVibrator* Active() { return Slot().get(); }

ScopedVibrator::ScopedVibrator(std::shared_ptr<IVibrator> vibrator) : previous_(std::move(Slot())) {
    Slot() = std::move(vibrator);
}
ScopedVibrator::~ScopedVibrator() { Slot() = std::move(previous_); }

}  // namespace sdk::vibration

#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Component.h"

class Alert;

// For runs without a player: presses the start-up error alert's repeat button up to `retries`
// times, then writes the alert's text as an error and asks to end the process, so a broken start
// never hangs a script.
class HeadlessStartupGuard : public engine::Component {
public:
    HeadlessStartupGuard(int retries, std::function<void(int exitCode)> giveUp)
        : retries_(retries), giveUp_(std::move(giveUp)) {}

    void Update() override;
    int Retries() const { return pressed_; }

private:
    int retries_;
    std::function<void(int)> giveUp_;
    int pressed_ = 0;
    bool gaveUp_ = false;
    std::weak_ptr<Alert> seen_;
};

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"

#include "platform/engine/Ref.h"

class Alert;
class AppController;

// For runs without a player: presses the start-up error alert's repeat button up to `retries`
// times, then writes the alert's text as an error and asks to end the process, so a broken start
// never hangs a script. A question that holds the start-up (the wrong cloud account) has no
// button that is safe to press for the player (one deletes the save): its text is written and
// the process ends the same way, with nothing pressed.
class HeadlessStartupGuard : public engine::Component {
public:
    HeadlessStartupGuard(int retries, std::function<void(int exitCode)> giveUp)
        : retries_(retries), giveUp_(std::move(giveUp)) {}

    // Questions are answered this way only until that controller has started up (without one: always).
    void WatchStartUpOf(AppController* controller) { controller_ = controller; }

    void Update() override;
    int Retries() const { return pressed_; }

private:
    bool StartedUp() const;
    void GiveUp(const std::string& text);

    engine::Ref<AppController> controller_;
    int retries_;
    std::function<void(int)> giveUp_;
    int pressed_ = 0;
    bool gaveUp_ = false;
    std::weak_ptr<Alert> seen_;
};

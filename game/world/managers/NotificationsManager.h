#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// Schedules and clears the game's local notifications through the framework's local
// notification feature. Without that feature every call does nothing and warns once.
class NotificationsManager {
public:
    NotificationsManager() = delete;
    static constexpr const char* kTag = "NotificationsManager";
    static constexpr const char* kSmallIcon = "icon_0s";

    // One notification `time` seconds from now.
    static void SetNotification(const std::string& title, const std::string& body, double time);
    static void ClearAllNotif();
    static void EnableNotification(bool /*state*/) {}

    // The device clock "now" is read from; the system clock when unset.
    using Clock = std::function<std::chrono::sys_seconds()>;
    static void SetClock(Clock clock);
    static void ResetForTests();
};

// Installs the notifications manager as the game core's notifications (GameNotifications) when
// the scene starts, after every piece made with the scene (a stand-in installed at creation gives
// way to it).
class NotificationsManagerHook : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;
};

// Asks the framework's rate feature for the rate prompt; the feature decides by its own rules.
// Without the feature it does nothing and warns once.
class RateManager {
public:
    RateManager() = delete;
    static constexpr const char* kTag = "RateManager";
    static void RateCall();
};

}  // namespace Korvel::Delvmar

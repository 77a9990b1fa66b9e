#pragma once

#include <string>

namespace Korvel::Delvmar {

// The game's local notifications as the game core uses them. The scene's notifications manager
// implements it over the framework's local notification feature and installs itself.
class IGameNotifications {
public:
    virtual ~IGameNotifications() = default;
    // Cancels every scheduled notification.
    virtual void ClearAllNotif() = 0;
    // Schedules one notification the given number of seconds from now.
    virtual void SetNotification(const std::string& title, const std::string& body, double seconds) = 0;
    // Switches the game's local notifications on or off.
    virtual void EnableNotification(bool enable) = 0;
};

// The notifications manager the game talks to: the last one installed; null without one.
class GameNotifications {
public:
    GameNotifications() = delete;
    static IGameNotifications* Current() { return current_; }
    static void SetCurrent(IGameNotifications* manager) { current_ = manager; }
    // Clears the slot only when it still holds manager.
    static void Release(const IGameNotifications* manager) {
        if (current_ == manager) current_ = nullptr;
    }
    static void ResetForTests() { current_ = nullptr; }

private:
    static inline IGameNotifications* current_ = nullptr;
};

}  // namespace Korvel::Delvmar

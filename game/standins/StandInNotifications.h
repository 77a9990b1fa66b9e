#pragma once

#include <string>

#include "game/core/offline/GameNotifications.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// The game's notifications manager until the cave world's own exists: schedules through the
// framework's local notification feature (small icon "icon_0s", delivery the given seconds from
// now) while switched on. Installs itself as the current manager when created.
class StandInNotifications : public engine::Component, public IGameNotifications {
public:
    static constexpr const char* kSmallIcon = "icon_0s";
    bool enabled = true;

    void Awake() override { GameNotifications::SetCurrent(this); }
    void OnDestroy() override { GameNotifications::Release(this); }

    void ClearAllNotif() override;
    void SetNotification(const std::string& title, const std::string& body, double seconds) override;
    void EnableNotification(bool enable) override;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

class GameConfigurationManager;

// Keeps the clans button locked until the depth reaches the configured "clan_unlock_km" (metres);
// the cover over it shows the lock notice when tapped.
class ClanController : public engine::Component {
public:
    engine::Ref<ui::Button> cantUseClanButton;
    engine::Ref<ui::Button> clanButton;
    const GameConfigurationManager* gameConfigurationManager = nullptr;
    // The warning toast; the framework's notifications feature when not set.
    std::function<void(const std::string&)> showWarning;
    bool allRight = false;

    void Start() override;
    // The lock notice: "CLAN_KM_NOTIF" with the unlock depth in whole kilometres; nothing without
    // the "Clan" section.
    void ShowLockNotice();
    // Parameter 0 of the notice text becomes the unlock depth in whole kilometres.
    static std::string FormatLockNotice(std::string text, int32_t unlockMetres);

private:
    const GameConfigurationManager& Config() const;
    engine::Routine Check();
};

}  // namespace Korvel::Delvmar

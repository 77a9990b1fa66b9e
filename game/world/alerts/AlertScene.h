#pragma once

#include <array>

#include "game/world/alerts/AlertController.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

struct MineHud;
class StorageController;

// The game's alert windows of the Main scene and the controller that drives them.
struct GameAlerts {
    Controllers::AlertController* controller = nullptr;
    engine::GameObject* nextLocationScreen = nullptr;
    ui::Button* nextLocationOk = nullptr;
    ui::Button* nextLocationClose = nullptr;
    engine::GameObject* notEnoughMoneyScreen = nullptr;
    ui::Button* notEnoughMoneyClose = nullptr;
    std::array<ui::Button*, 3> packButtons{};  // the money window's packs: small, medium, big
    engine::GameObject* blocker = nullptr;
};

// The object "AlertController", on screen with its windows (hidden), a touch blocker over the game
// (hidden) and the HUD's root as the UI it hides; headless with no windows. `mineButton` (may be
// null) is pressed before the money window opens, so the window shows over the mine.
// The money window shows the balance of `storage` (may be null).
// DELVMAR_OPEN_SCREEN=nextlocation or =notenoughmoney opens a sample once the scene has started.
GameAlerts BuildGameAlerts(bool onScreen, const MineHud& hud, ui::Button* mineButton, StorageController* storage = nullptr);

}  // namespace Korvel::Delvmar

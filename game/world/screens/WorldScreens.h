#pragma once

#include <string_view>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar {

class Shop;
class PickUpChestAlert;
class ResAlert;
class MoveCoin;
class GameSettings;

// The game's own settings ("game" in the settings file) the world screens read.
struct WorldSettings {
    std::string legalHost = "https://example.org";
    std::string supportEmail = "support@example.org";
    std::vector<std::string> socialPages{"https://example.org/social/1", "https://example.org/social/2"};

    // Members of the wrong type keep their defaults.
    static WorldSettings From(const nlohmann::ordered_json& game);
    static WorldSettings& Current();
};

struct RewardPopupParts {
    PickUpChestAlert* popup = nullptr;
    MoveCoin* chestCoins = nullptr;
    MoveCoin* packCoins = nullptr;
};

struct WorldScreens {
    Shop* shop = nullptr;
    RewardPopupParts reward;
    ResAlert* resAlert = nullptr;
    engine::GameObject* shopScreen = nullptr;
    GameSettings* settings = nullptr;
    engine::GameObject* settingsScreen = nullptr;
};

// The reward popup under parent; coins fly to goldCounter.
RewardPopupParts BuildRewardPopup(ui::RectTransform* parent, engine::GameObject* goldCounter);
// The new-resource popup under parent.
ResAlert* BuildResAlert(ui::RectTransform* parent);
// The shop screen (hidden), its navigation buttons, the reward and new-resource popups, on a
// canvas of their own above the mine screen.
WorldScreens BuildWorldScreens(const WorldSettings& settings);

// The settings screen (hidden) under parent.
struct SettingsScreenParts {
    GameSettings* settings = nullptr;
    engine::GameObject* screen = nullptr;
};
SettingsScreenParts BuildSettingsScreen(ui::RectTransform* parent, const WorldSettings& settings);

// The Main scene's part, after the economy: the world screens, the reward and new-resource popups
// set on the scene's storage; DELVMAR_OPEN_SCREEN=shop or =settings opens that screen at start,
// =reward the reward popup with a sample gold pack, =partchest with a bought part chest, =newres the
// new-resource popup.
WorldScreens AddWorldScreens();

// The storage's money texts on the screens that cover the HUD's top bar: from now on the scene's
// storage (when there is one) writes the money into `text`, starting at once.
enum class MoneyText { Garage, DonateShop, Alert, BeamTopBar };
void ShowMoneyIn(MoneyText where, ui::Text* text);

// Runs `open` once the scene's first frame has passed (the screen switches' samples: by then the
// garage has set the part levels and the loop has started).
void OpenAfterStart(std::function<void()> open);

// DELVMAR_OPEN_SCREEN names this sample, alone or in a comma-separated list ("smallbeam,shop": a
// small beam stands behind the open shop).
bool OpenScreenNamed(std::string_view name);
// The same for a given value of the variable (null: none).
bool OpenScreenNamed(const char* value, std::string_view name);

}  // namespace Korvel::Delvmar

/*
 * Builds the alert controller with its two windows and the clans touch blocker, and hands the
 * pieces back in GameAlerts. The controller's object stays inactive while the links are set, then
 * goes active so it can receive events; the windows start hidden, wait for the controller to show
 * them, and close through their own buttons. The pack buttons lead to the controller, which calls
 * back into the shop found at that moment. An environment variable can open either window with
 * sample data, through the same events the controller listens to.
 */
#include "game/world/alerts/AlertScene.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/core/Delegates.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/world/hud/MineHud.h"
#include "game/world/locations/LocationController.h"
#include "game/world/screens/ScreenArt.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/shop/Shop.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

using namespace ScreenArt;
using Managers::EventManager;

namespace {

// Above the mine's HUD, bars and the screens' windows; below the clans, which the blocker sits under.
constexpr int kAlertOrder = 30;
constexpr uint32_t kDim = 0x000000B4u;
constexpr engine::Vector2 kBoard{900, 1240};

std::string Localized(const char* key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

void HideOnClick(ui::Button* button, engine::GameObject* window) {
    if (button == nullptr) return;
    // The listener holds a Ref, so a press after the window is destroyed does nothing.
    const engine::Ref<engine::GameObject> ref(window);
    button->onClick.AddListener([ref] { engine::SetActiveIfAlive(ref, false); });
}

// A full-screen dimmed window that takes the touches under it, with its board, ribbon title and
// round close button.
ui::RectTransform* Window(ui::RectTransform* root, const std::string& name, const char* titleKey, engine::Vector2 board,
                          int titleSize, ui::Button*& close) {
    // The caller gets the board, not the screen: content goes on the board, while showing and
    // hiding act on its parent, which also holds the dimming.
    auto* screen = Panel(name, root, {1080, 1920}, {0, 0}, kDim);
    ui::Stretch(screen);
    auto* panel = Board("Board", screen, board, {0, 0}, "panel_bg");
    // Places count from the centre, so half the height is the board's top edge. For the 900 x 1240
    // board the ribbon sits at y 620 and the close button at (410, 610).
    const float top = board.y * 0.5f;
    Ribbon(panel, "Title", Localized(titleKey), {720, 150}, {0, top}, titleSize);
    close = CloseButton(panel, {board.x * 0.5f - 40, top - 10});
    HideOnClick(close, screen->GetGameObject());
    return panel;
}

Shop* SceneShop() { return Shop::Current(); }

void BuildNextLocation(ui::RectTransform* root, GameAlerts& built) {
    Controllers::AlertController& c = *built.controller;
    auto* panel = Window(root, "NextLocationScreen", "ALERT_NEXT_TITLE", kBoard, 60, built.nextLocationClose);
    built.nextLocationScreen = panel->GetGameObject()->Parent();
    // The new location's picture: its background framed between its two walls.
    auto* frame = Board("Preview", panel, {780, 560}, {0, 250}, "screen_card");
    const engine::Vector2 sizes[3] = {{740, 520}, {150, 520}, {150, 520}};
    // The walls stand inside the background's ends: at 295 with a width of 150 a wall reaches 370,
    // exactly half of the background's 740.
    const engine::Vector2 places[3] = {{0, 0}, {-295, 0}, {295, 0}};
    const char* names[3] = {"Background", "FirstWall", "SecondWall"};
    for (size_t i = 0; i < 3; ++i) {
        auto* image = ui::AddImage(ui::CreateRect(names[i], frame, sizes[i], places[i]));
        image->raycastTarget = false;
        // Same order as the pictures in AlertController::NextLocation; a change in one needs the
        // other.
        c.previewImages[i] = image;
    }
    c.lvlText = Label(panel, "Level", "", {800, 100}, {0, -105}, 76);
    Label(panel, "RigidityCaption", Localized("ALERT_RIGIDITY"), {800, 60}, {0, -210}, 40);
    c.slowPercentText = Label(panel, "Rigidity", "", {800, 90}, {0, -285}, 68);
    c.slowPercentText->color = Hex(0xFFB347FFu);
    auto ok = MakeButton(panel, "Ok", "OK", {380, 130}, {0, -470});
    built.nextLocationOk = ok.button;
    HideOnClick(ok.button, built.nextLocationScreen);
    c.nextLocationScreen = built.nextLocationScreen;
    built.nextLocationScreen->SetActive(false);
}

void BuildNotEnoughMoney(ui::RectTransform* root, GameAlerts& built, StorageController* storage) {
    Controllers::AlertController& c = *built.controller;
    auto* panel = Window(root, "NotEnoughMoneyScreen", "ALERT_MONEY_TITLE", {900, 1000}, 48,
                         built.notEnoughMoneyClose);
    built.notEnoughMoneyScreen = panel->GetGameObject()->Parent();
    Label(panel, "MissingCaption", Localized("ALERT_MONEY_MISSING"), {800, 60}, {0, 300}, 42);
    auto* amount = ui::CreateRect("Missing", panel, {600, 110}, {0, 200});
    Picture(amount, "Coin", "icon_gold", {90, 90}, {-170, 0});
    c.notEnoughtMoneyCountText = Label(amount, "Amount", "", {360, 110}, {60, 0}, 72);
    // The three gold packs, each with its price on its buy button; a marker covers the picture of
    // each pack too small to make up the missing amount (it can still be bought).
    const char* packs[3] = {"screen_pack_small", "screen_pack_medium", "screen_pack_big"};
    const char* names[3] = {"SmallPack", "MediumPack", "BigPack"};
    const engine::Ref<Controllers::AlertController> controller(built.controller);
    for (size_t i = 0; i < 3; ++i) {
        // The cards stand at x -270, 0 and 270; at 250 wide they leave gaps of 20.
        auto* card = Board(names[i], panel, {250, 330}, {-270.0f + 270.0f * static_cast<float>(i), -70}, "screen_card");
        card->GetComponent<ui::Image>()->raycastTarget = false;
        Picture(card, "Icon", packs[i], {180, 180}, {0, 55});
        // The card's own shape, darkened, so the marker keeps its rounded frame.
        auto* marker = Board("TooSmall", card, {250, 230}, {0, 50}, "screen_card");
        auto* shade = marker->GetComponent<ui::Image>();
        shade->color = Hex(0x2A1C14D8u);
        shade->raycastTarget = false;
        Label(marker, "Text", Localized("ALERT_MONEY_PACK_SHORT"), {230, 120}, {0, 0}, 34);
        c.soSmallPackStateElement[i] = marker->GetGameObject();
        // The button stays clear of the marker: its upper edge is at -115 + 45 = -70 and the
        // marker's lower edge at 50 - 115 = -65, so a marked pack still shows its price.
        auto buy = MakeButton(card, "Buy", "", {220, 90}, {0, -115}, kGreen, 34);
        c.packPriceTexts[i] = buy.text;
        built.packButtons[i] = buy.button;
        // Each listener copies its own i, 0 to 2, the range BuyPack accepts.
        buy.button->onClick.AddListener([controller, i] {
            if (controller) controller->BuyPack(i);
        });
    }
    // The shop is looked up at each call, so it may be created or replaced after this window.
    // Without a shop or without the item the price is empty, and buying without a shop does
    // nothing.
    c.packPrice = [](size_t i) {
        const Shop* shop = SceneShop();
        return shop != nullptr && shop->ItemAt(i) ? shop->ItemAt(i)->LocalizedPrice() : std::string();
    };
    c.buyPack = [](size_t i) {
        if (Shop* shop = SceneShop()) shop->BuyGoldPack(i);
    };
    auto ok = MakeButton(panel, "Ok", "OK", {380, 130}, {0, -360});
    HideOnClick(ok.button, built.notEnoughMoneyScreen);
    c.notEnoughtMoneyScreen = built.notEnoughMoneyScreen;
    // The window covers the top bar: its own balance.
    if (auto* screen = built.notEnoughMoneyScreen->GetComponent<ui::RectTransform>())
        ShowMoneyIn(storage, MoneyText::Alert, MoneyPill(screen, "Money", {-400, 830}));
    built.notEnoughMoneyScreen->SetActive(false);
}

void OpenFromEnvironment() {
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    if (open == nullptr) return;
    const std::string_view kind(open);
    Block<> sample;
    if (kind == "nextlocation") {
        sample = [] {
            auto* object = engine::GameObject::Find("LocationController");
            auto* locations = object != nullptr ? object->GetComponent<LocationController>() : nullptr;
            // The sample shows the second location, index 1, so at least two are needed; with
            // fewer nothing opens.
            if (locations == nullptr || locations->locations.size() < 2) return;
            auto* location = locations->locations[1].Get();
            if (location == nullptr) return;
            // As after the first big beam: the number already counts the new location. Only the
            // window reads it here, so the game's own number is put back.
            const int32_t number = std::exchange(GameData::locationNumber, 1);
            // With the number at 1 the window's label starts with 2, this location's place counted
            // from 1.
            EventManager::NextLocationEvent(*location);
            GameData::locationNumber = number;
        };
    } else if (kind == "notenoughmoney") {
        // 12500 is the missing sum; AlertController's handler uses nothing else, so the two blocks
        // can be empty.
        sample = [] { EventManager::NotEnoughtMoneyEvent(12500.0, nullptr, nullptr); };
    } else {
        // Any other value is ignored and no window is opened.
        return;
    }
    // The samples capture nothing from this function, so they can run after it has returned.
    OpenAfterStart(std::move(sample));
}

}  // namespace

GameAlerts BuildGameAlerts(bool onScreen, const MineHud& hud, ui::Button* mineButton, StorageController* storage) {
    GameAlerts built;
    // Built inactive: the links are set before the controller subscribes.
    auto* object = engine::GameObject::Create("AlertController");
    object->SetActive(false);
    built.controller = object->AddComponent<Controllers::AlertController>();
    // Set in both modes; without onScreen the window links stay empty and the controller skips
    // them.
    built.controller->mineButton = mineButton;
    if (onScreen) {
        built.controller->uiElements = hud.canvas;
        ui::Canvas* canvas = ui::CreateCanvas("AlertCanvas", {1080, 1920}, 0.0f, kAlertOrder);
        auto* root = canvas->GetComponent<ui::RectTransform>();
        // Transparent, but it takes every touch while the clans screen is open.
        auto* blocker = ui::CreateRect("UntouchableArea", root, {1080, 1920}, {0, 0});
        ui::Stretch(blocker);
        ui::AddImage(blocker, {0, 0, 0, 0})->raycastTarget = true;
        built.blocker = blocker->GetGameObject();
        built.blocker->SetActive(false);
        built.controller->untouchebleArea = built.blocker;
        BuildNextLocation(root, built);
        BuildNotEnoughMoney(root, built, storage);
    }
    object->SetActive(true);
    // Comes after activation, as the samples reach the windows through events the controller must
    // already listen to.
    OpenFromEnvironment();
    return built;
}

}  // namespace Korvel::Delvmar

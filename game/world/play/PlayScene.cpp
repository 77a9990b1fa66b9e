/*
 * Builds the parts of the play screen that lie over the mine, which are the garage window, the
 * boost button with its labels, and the prize roulette with its win panel, and links them to the
 * game's controllers. BuildPlay runs first: it finds existing objects by name, makes the canvases,
 * hands each builder its root and collects the results in a PlayPieces. ConnectGarageToDrill takes
 * those pieces afterwards and ties the garage to the drill. The roulette's speeds and stop angles
 * come from a JSON section, where a value that is missing or refused leaves its default in force.
 * Components that need links are mostly added to an inactive object, filled in and only then
 * allowed to run.
 */
#include "game/world/play/PlayScene.h"

#include <cmath>
#include <cstdlib>

#include "game/core/attribution/AttributionEvents.h"
#include "game/core/boost/BoostLableController.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drill/DrillScene.h"
#include "game/core/drop/Booster.h"
#include "game/core/events/EventManager.h"
#include "game/core/garage/DrillGarageAdapter.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/roulette/Roulette.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/world/CanvasOrder.h"
#include "game/world/alerts/AlertController.h"
#include "game/world/hud/MineHud.h"
#include "game/world/locations/LocationController.h"
#include "game/world/screens/RouletteWinArt.h"
#include "game/world/screens/ScreenArt.h"
#include "game/world/screens/WorldScreens.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

using engine::Vector2;
using Json = nlohmann::ordered_json;
using namespace ScreenArt;

constexpr const char* kFileName = "main_scene.json";
// The garage window from the top: the title, the drill picture, the four cells, the mine button.
constexpr Vector2 kDrillPictureAt{0, 520};
constexpr Vector2 kCellSize{980, 250};
// Cell centres are 280 apart and a cell is 250 high, so 30 stays free between neighbours. The
// first cell's top is at 135 + 125 = 260, just under the drill stage, whose lower edge is at 520 -
// 250 = 270. Changing the stage or cell height means moving these too.
constexpr float kCellYs[4] = {135, -145, -425, -705};

// A null list means the caller wants no messages; the refused value is still refused.
void Problem(std::vector<std::string>* problems, const std::string& text) {
    if (problems != nullptr) problems->push_back(text);
}

// An absent key returns false without a message, because leaving a setting out is allowed; a
// present but wrong value returns false with one. `out` is written only on success. The type is
// tested before the number is read, since get<double>() throws on a string or an object.
bool ReadNumber(const Json& object, const char* key, double lo, double hi, double& out, std::vector<std::string>* problems) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        Problem(problems, std::string("play.roulette.") + key + " is not a number within " + std::to_string(lo) + ".." +
                              std::to_string(hi));
        return false;
    }
    out = it->get<double>();
    return true;
}

// The picture's parts by name from the game atlas; a name the atlas lacks keeps its bare sprite.
void DressDrillPicture(Drill::UIDrilla& picture) {
    // Works through the reference, so the list's own entry is replaced. The bare sprite's name is
    // the lookup key, which is why an empty entry is skipped.
    const auto dress = [](ui::SpritePtr& sprite) {
        if (!sprite) return;
        if (auto found = GameSprite(sprite->name)) sprite = std::move(found);
    };
    for (auto* list : {&picture.boerSprites, &picture.storageSprites, &picture.hullMidSprites, &picture.hullBotSprites})
        for (auto& sprite : *list) dress(sprite);
    // The spare ladles are objects rather than sprites, and may be gone, so each step down to the
    // Image is checked. The sprite is dressed as a copy and handed back through SetSprite; if the
    // atlas has no match, the same sprite is set again.
    for (auto& spare : picture.ladlesSpare)
        if (auto* go = spare.Get())
            if (auto* image = go->GetComponent<ui::Image>()) {
                ui::SpritePtr sprite = image->sprite;
                dress(sprite);
                image->SetSprite(sprite);
            }
}

std::string Upper(const char* key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

ui::Button* ButtonWithText(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size,
                           Vector2 at, uint32_t color, ui::Text** textOut = nullptr) {
    auto* rect = Panel(name, parent, size, at, color);
    auto* button = ui::AddButton(rect);
    auto* label = Label(rect, "Text", text, size, {0, 0}, 38);
    if (textOut != nullptr) *textOut = label;
    return button;
}

// A slider used purely as a display: it takes no input, its fill ignores taps, and it starts empty
// until its owner sets a value.
ui::Slider* Bar(ui::RectTransform* parent, const std::string& name, Vector2 size, Vector2 at, uint32_t back, uint32_t fill) {
    auto* rect = Panel(name, parent, size, at, back);
    auto* slider = rect->GetGameObject()->AddComponent<ui::Slider>();
    slider->SetInteractable(false);
    auto* fillRect = ui::CreateStretchedRect("Fill", rect->GetGameObject());
    ui::AddImage(fillRect, Hex(fill))->raycastTarget = false;
    slider->fillRect = fillRect;
    slider->SetValue(0.0f);
    return slider;
}

// Looks at direct children only and returns the first with that name. Null in gives null out, so
// calls can be nested to walk down a path without a check at each level.
engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
    if (parent == nullptr) return nullptr;
    for (auto* child : parent->Children())
        if (child->Name() == name) return child;
    return nullptr;
}

// Both tables are indexed by the cell's place in the garage, and BuildGarageWindow appends the
// cells in that same order. Index 0 is the engine, which the sample upgrade in BuildPlay relies
// on, so reordering one table means reordering all of them.
const char* const kPartKeys[4] = {"GARAGE_ENGINE", "GARAGE_BOER", "GARAGE_LADLES", "GARAGE_STORAGE"};
const char* const kPartIcons[4] = {"screen_part_engine", "screen_part_bit", "screen_part_ladle", "screen_part_storage"};

// A cell's card in one of its states; the dim ones say the part cannot be bought now.
engine::GameObject* CellBack(ui::RectTransform* cell, const std::string& name, engine::Color tint) {
    auto* back = Board(name, cell, kCellSize, {0, 0}, "screen_card");
    auto* image = back->GetComponent<ui::Image>();
    image->color = tint;
    image->raycastTarget = false;
    return back->GetGameObject();
}

// A face laid over the whole price button, below or above its price.
ui::RectTransform* ButtonFace(ui::RectTransform* button, const std::string& name, Vector2 size, const char* sprite) {
    // The face ignores taps, so a press on it reaches the button underneath instead of being
    // swallowed by the picture.
    auto* face = Board(name, button, size, {0, 0}, sprite);
    face->GetComponent<ui::Image>()->raycastTarget = false;
    return face;
}

// Builds one part's row and stores every widget the GarageCell drives in its fields. Creation
// order is also drawing order, since later siblings lie on top: first the backs, then icon and
// texts, then the price button, then the engine badge. Prices and levels start as empty text and
// are filled in by others.
GarageCell* BuildCell(ui::RectTransform* parent, int index, float y) {
    constexpr Vector2 kButtonSize{300, 124}, kButtonAt{305, 28};
    constexpr float kTextX = -70, kTextWidth = 440;
    auto* rect = ui::CreateRect("Cell" + std::to_string(index), parent, kCellSize, {0, y});
    auto* go = rect->GetGameObject();
    auto* cell = go->AddComponent<GarageCell>();
    // Three cards of equal size lie exactly on one another, one for each state. None is switched
    // off here, so choosing which one shows is left to whoever drives the cell.
    cell->activeBackImage = CellBack(rect, "ActiveBack", {1, 1, 1, 1});
    cell->inactiveBackImage = CellBack(rect, "InactiveBack", {0.62f, 0.6f, 0.62f, 1});
    cell->needEngineBackImage = CellBack(rect, "NeedEngineBack", {0.62f, 0.6f, 0.62f, 1});
    Picture(rect, "Icon", kPartIcons[index], {150, 150}, {-385, 0});
    cell->nameText = Label(rect, "Name", Upper(kPartKeys[index]), {kTextWidth, 60}, {kTextX, 72}, 46, ui::TextAnchor::MiddleLeft);
    cell->lvlText = Label(rect, "Level", "", {kTextWidth, 48}, {kTextX, 22}, 34, ui::TextAnchor::MiddleLeft);
    cell->lvlText->color = Hex(0xFFD84DFFu);
    auto* progress = ProgressBar(rect, "Progress", {kTextWidth, 34}, {kTextX, -28});
    progress->SetValue(0.0f);
    cell->detailProgress = progress;
    cell->progressImage = progress->GetComponent<ui::Image>();
    cell->upText = Label(rect, "Up", Upper("GARAGE_UP"), {kTextWidth, 44}, {kTextX, -80}, 30, ui::TextAnchor::MiddleLeft);

    // The price button: green for gold, yellow for an advert, brown while out of reach.
    auto price = MakeButton(rect, "Button", "", kButtonSize, kButtonAt);
    cell->button = price.button;
    // The order of the three layers matters. The brown face is made before the money bar, so coin
    // and price stay readable on it, while the advert face comes after and covers the price
    // completely. Only the advert face is hidden at first.
    cell->inactiveBtnState = ButtonFace(price.rect, "InactiveState", kButtonSize, kBrown)->GetGameObject();
    auto* moneyBar = ui::CreateRect("MoneyBar", price.rect, kButtonSize, {0, 0});
    cell->moneyBar = moneyBar->GetGameObject();
    Picture(moneyBar, "Coin", "icon_money", {60, 60}, {-100, 4});
    cell->priceText = Label(moneyBar, "Price", "", {200, 100}, {30, 4}, 42);
    auto* adsState = ButtonFace(price.rect, "AdsState", kButtonSize, kGold);
    cell->adsBtnState = adsState->GetGameObject();
    Picture(adsState, "AdMark", "screen_ad_badge", {60, 60}, {-100, 4});
    cell->adsText = Label(adsState, "Ads", "", {200, 100}, {30, 4}, 42);
    cell->adsBtnState->SetActive(false);

    // The engine level a part waits for: a small red badge on the locked button.
    auto* engineLabel = ButtonFace(rect, "EngineLvlLabel", {240, 72}, kGold);
    // The badge is a child of the cell, not of the button, so hiding the button does not hide it.
    // It has to be moved to the button's position by hand, because ButtonFace centres it on its
    // parent.
    engineLabel->SetAnchoredPosition(kButtonAt);
    engineLabel->GetComponent<ui::Image>()->color = {1.0f, 0.42f, 0.32f, 1};
    Picture(engineLabel, "Icon", "screen_part_engine", {52, 52}, {-82, 2});
    cell->engineLvlLable = engineLabel->GetGameObject();
    cell->engineLvlText = Label(engineLabel, "Text", "", {170, 64}, {26, 3}, 32);
    cell->engineLvlLable->SetActive(false);

    auto freeUp = MakeButton(rect, "AdsButton", Upper("GARAGE_ADS_UP"), {300, 66}, {kButtonAt.x, -80}, kPurple, 28);
    // The text moves 24 to the right to make room for the advert mark, which covers -144 to -100
    // of a button that begins at -150.
    freeUp.text->GetComponent<ui::RectTransform>()->SetAnchoredPosition({24, 3});
    Picture(freeUp.rect, "AdMark", "screen_ad_badge", {44, 44}, {-122, 3});
    cell->idleAdsUpButton = freeUp.button;
    cell->idleAdsUpButton->GetGameObject()->SetActive(false);
    return cell;
}

// Makes two separate objects: the window, which is only shown and hidden, and the Garage component
// that runs the cells. Opening and closing is a matter of SetActive on the window, so the garage
// goes on running while the window is closed. `hud` and its button may be missing; then no opener
// is connected here.
void BuildGarageWindow(ui::RectTransform* root, engine::GameObject* hud, GameController* game, PlayPieces& pieces) {
    auto* window = Panel("GarageWindow", root, {1080, 1920}, {0, 0}, 0x2A1C14FFu);
    auto* windowObject = window->GetGameObject();
    Ribbon(window, "Title", Upper("GARAGE_TITLE"), {560, 150}, {0, 830}, 68);
    // The garage covers the top bar: its own balance beside the prices.
    ShowMoneyIn(MoneyText::Garage, MoneyPill(window, "Money", {-400, 830}));
    // The way back to the mine, the shop's round close button.
    auto* mine = CloseButton(window, {460, 830});
    mine->GetGameObject()->SetName("MineButton");
    // The listeners hold a weak reference and look the window up at each press, so a press after
    // the window has been destroyed does nothing instead of touching a dead object.
    const engine::Ref<engine::GameObject> windowRef(windowObject);
    mine->onClick.AddListener([windowRef] {
        if (auto* w = windowRef.Get()) w->SetActive(false);
    });
    // The stage the drill picture stands on.
    auto* stage = Board("DrillStage", window, {700, 500}, kDrillPictureAt, "screen_card");
    stage->GetComponent<ui::Image>()->raycastTarget = false;
    Picture(stage, "Rays", "screen_rays", {480, 480}, {0, 0})->color = {1, 1, 1, 0.45f};
    // The mine HUD's own garage button opens it.
    if (auto* open = Child(Child(hud, "Buttons"), "Garage"))
        if (auto* button = open->GetComponent<ui::Button>())
            button->onClick.AddListener([windowRef] {
                if (auto* w = windowRef.Get()) w->SetActive(true);
            });

    // Built inactive so the cells and links are set before the garage wakes up; on an object of its
    // own, since nothing under the hidden window runs.
    auto* garageObject = engine::GameObject::Create("Garage");
    garageObject->SetActive(false);
    auto* garage = garageObject->AddComponent<Garage>();
    // The position in `cells` is the part's index, so the loop order has to agree with kPartKeys
    // and with the index given to UpgradeGold.
    for (int i = 0; i < 4; ++i) garage->cells.emplace_back(BuildCell(window, i, kCellYs[i]));
    // The notice that the engine level is too low, over the drill picture; nothing starts it yet.
    auto* notice = Board("SmallEngineLvlAlert", window, {720, 120}, kDrillPictureAt, kGold);
    notice->GetComponent<ui::Image>()->color = {1.0f, 0.42f, 0.32f, 1};
    Label(notice, "Text", Upper("GARAGE_ENGINE_LOW"), {680, 100}, {0, 4}, 40);
    notice->GetGameObject()->SetActive(false);
    garage->soSmallEngineLvlAlert = notice->GetGameObject();
    // The same button already closes the window through its listener above; the garage gets it as
    // well, so both act on one control.
    garage->mineButton = mine;
    garage->gameController = game;
    garageObject->SetActive(true);
    windowObject->SetActive(false);
    pieces.garage = garage;
    pieces.garageWindow = windowObject;
}

// Builds three groups: the boost manager with its button, the stacked labels on the right and the
// timer labels on the left. Each group's object is switched off before its component is added and
// on again once the fields are set, so none of the components starts with null links.
void BuildBoosts(ui::RectTransform* root, PlayPieces& pieces) {
    auto* holder = engine::GameObject::Create("BoostManager");
    holder->SetActive(false);
    auto* manager = holder->AddComponent<Drop::Managers::BoostManager>();
    // As a child of the inactive holder the booster waits too, so its multiplier and work time are
    // in place before it starts.
    auto* booster = engine::GameObject::Create("ClickBooster", holder)->AddComponent<Drop::Booster>();
    // The loop does not stop at a match, so with several "click" rows the last one counts. With
    // none, the booster keeps the values it was created with.
    for (const auto& row : GameConfigurationManager::Instance().boostersData.boosters) {
        if (row.name != "click") continue;
        booster->multiplier = row.multiplier;
        booster->workTime = row.workTime;
    }
    manager->boosters.emplace_back(booster);

    auto* buttonRect = Panel("ClickBoostButton", root, {200, 200}, {-420, -420}, 0xC9494FFFu);
    auto* button = ui::AddButton(buttonRect);
    Label(buttonRect, "Text", Upper("BOOST_CLICK"), {190, 80}, {0, 30}, 36);
    auto* animator = buttonRect->GetGameObject()->AddComponent<render2d::Animator>();
    animator->AddState(render2d::AnimationClip("Idle", 0.0f));
    manager->clickBoostButton = button;
    manager->clickBoostButtonAnimator = animator;
    manager->clickBoostProgress = Bar(buttonRect, "Progress", {180, 24}, {0, -60}, 0x1B1D29FFu, 0xF2B233FFu);
    auto* ads = Panel("AdsLabel", buttonRect, {90, 44}, {60, 80}, 0x7B4FC9FFu);
    Label(ads, "Text", "AD", {90, 44}, {0, 0}, 28);
    manager->adsClickBoostLabel = ads->GetGameObject();
    holder->SetActive(true);
    pieces.boost = manager;

    // The boost labels of the screen, hidden until a boost shows them, kept stacked.
    auto* stack = ui::CreateRect("BoostLabels", root, {300, 400}, {400, 560});
    auto* stackObject = stack->GetGameObject();
    stackObject->SetActive(false);
    auto* corrector = stackObject->AddComponent<Drop::Managers::BoostLablePositionCorrector>();
    engine::GameObject* labels[4];
    const char* names[4] = {"SpeedLabel", "ProductLabel", "SpeedDonateLabel", "ProductDonateLabel"};
    // Labels are 100 apart from the top down, at y 150, 50, -50 and -150, and 80 high, so 20 stays
    // free between them. The index ties each name to the field assigned below; changing the order
    // of `names` alone would give the corrector the wrong labels.
    for (int i = 0; i < 4; ++i) {
        labels[i] = Panel(names[i], stack, {280, 80}, {0, 150.0f - 100.0f * static_cast<float>(i)}, 0x2B2F45DDu)->GetGameObject();
        Label(labels[i]->GetComponent<ui::RectTransform>(), "Text", "", {270, 76}, {0, 0}, 30);
    }
    corrector->speedLabel = labels[0];
    corrector->productLabel = labels[1];
    corrector->speedDonateLable = labels[2];
    corrector->productDonateLable = labels[3];
    stackObject->SetActive(true);
    // The labels are hidden one by one after the stack is switched on. The stack object itself has
    // to stay active, because the corrector sits on it and an inactive object's components do not
    // run.
    for (auto* label : labels) label->SetActive(false);
    pieces.labelStack = corrector;

    auto* timersRect = ui::CreateRect("BoostTimers", root, {300, 400}, {-400, 560});
    auto* timersObject = timersRect->GetGameObject();
    timersObject->SetActive(false);
    auto* controller = timersObject->AddComponent<Drop::BoostLableController>();
    engine::GameObject* timers[4];
    const char* timerNames[4] = {"ClickBoostLabel", "MagnetBoostLabel", "LadleBoostLabel", "WildFarmBoostLabel"};
    for (int i = 0; i < 4; ++i) {
        timers[i] = Panel(timerNames[i], timersRect, {280, 80}, {0, 150.0f - 100.0f * static_cast<float>(i)}, 0x2B2F45DDu)->GetGameObject();
        Label(timers[i]->GetComponent<ui::RectTransform>(), "Text", "", {270, 76}, {0, 0}, 30);
    }
    // As with the stack above, the order of timerNames decides which field gets which label. These
    // labels are not hidden here.
    controller->clickBoostLabel = timers[0];
    controller->magnetBoostLabel = timers[1];
    controller->ladleBoostLabel = timers[2];
    controller->wildFarmBoostLabel = timers[3];
    timersObject->SetActive(true);
    pieces.boostLabels = controller;
}

// The wheel window goes under `root` and the win panel under `popups`. The panel is not a child of
// the wheel window, so closing the wheel does not take the prize away with it. `game` may be null;
// the window then stands without a link to the loop.
void BuildRoulette(ui::RectTransform* root, ui::RectTransform* popups, const PlaySceneSettings& settings,
                   GameController* game, PlayPieces& pieces) {
    auto* window = Panel("RouletteWindow", root, {1080, 1920}, {0, 0}, 0x141622E0u);
    auto* windowObject = window->GetGameObject();
    // Hidden before the Roulette component is added to this same object, so the component first
    // runs when the window opens, with its drum, packs, speeds and buttons already set.
    windowObject->SetActive(false);
    Label(window, "Title", Upper("ROULETTE_TITLE"), {900, 100}, {0, 700}, 64);
    // The wheel turns under a fixed pointer at its top; its five segments are centred on the packs.
    auto* drum = ui::CreateRect("Drum", window, {760, 760}, {0, 10});
    auto* wheel = ui::AddImage(drum);
    wheel->sprite = GameSprite("roulette_wheel");
    wheel->preserveAspect = true;
    // Without the atlas picture the wheel becomes a plain coloured square, so the screen stays
    // usable; the pointer below does the same.
    if (!wheel->sprite) wheel->color = Hex(0x2B2F45FFu);
    auto* pointer = ui::AddImage(ui::CreateRect("Pointer", window, {96, 128}, {0, 400}));
    pointer->sprite = GameSprite("roulette_pointer");
    pointer->preserveAspect = true;
    pointer->raycastTarget = false;
    if (!pointer->sprite) pointer->color = Hex(0xF2B233FFu);
    auto* roulette = windowObject->AddComponent<Roulette>();
    roulette->drum = drum->GetGameObject();
    // The packs grow with their prize, the game time each pays.
    const char* packArt[5] = {"screen_pack_small", "screen_pack_small", "screen_pack_medium", "screen_pack_medium",
                              "screen_pack_big"};
    for (int i = 0; i < 5; ++i) {
        // Each pack sits where its target angle brings it under the pointer at the top.
        const float radians = (90.0f - settings.targets[static_cast<size_t>(i)]) * 3.14159265f / 180.0f;
        // The angle is measured anticlockwise from the right, hence the 90 minus target. A target
        // of 0 gives 90 degrees and the point (0, 235), already at the top. A target of 90 gives 0
        // degrees and (235, 0), which an anticlockwise quarter turn brings to the top. The pack is
        // a child of the drum, so it travels with it.
        auto* pack = ui::CreateRect("Pack" + std::to_string(i + 1), drum, {170, 200},
                                    {235.0f * std::cos(radians), 235.0f * std::sin(radians)});
        auto* image = ui::AddImage(ui::CreateRect("Icon", pack, {130, 130}, {0, 28}));
        image->sprite = GameSprite(packArt[i]);
        image->preserveAspect = true;
        image->raycastTarget = false;
        auto* amount = Label(pack, "Text", "", {200, 60}, {0, -62}, 40);
        auto* shown = pack->GetGameObject()->AddComponent<RoulettePackAmount>();
        shown->roulette = roulette;
        // The index picks this pack's entry in the roulette's gameTimes, so it must match the
        // pack's place in rouletteElements and in settings.targets.
        shown->index = i;
        shown->text = amount;
        roulette->rouletteElements.emplace_back(pack->GetGameObject());
    }
    roulette->rotationSpeed = settings.rotationSpeed;
    roulette->minimumSpeed = settings.minimumSpeed;
    roulette->countRoundForStop = settings.countRoundForStop;
    // The second value of each pair is the same angle that placed the pack above, so picture and
    // stop angle change together when the settings do.
    for (size_t i = 0; i < 5; ++i) roulette->elementsRange[i] = {0.0f, settings.targets[i]};
    auto* tap = Label(window, "TapForStop", "", {600, 60}, {0, -500}, 36);
    roulette->tapForStopText = tap->GetGameObject();

    auto* win = Panel("WinWindow", popups, {800, 700}, {0, 0}, 0x2B2F45FFu);
    Label(win, "Title", Upper("ROULETTE_WIN"), {760, 100}, {0, 220}, 56);
    roulette->winText = Label(win, "Amount", "", {760, 140}, {0, 40}, 80);
    roulette->winButton = ButtonWithText(win, "WinButton", Upper("BTN_CATCH"), {420, 130}, {0, -220}, 0x3FA34DFFu);
    roulette->rouletteWindow = windowObject;
    roulette->winWindow = win->GetGameObject();
    DressRouletteWin(win->GetGameObject());
    win->GetGameObject()->SetActive(false);

    // This window replaces the loop's own.
    if (game != nullptr) {
        // The comparison keeps the window just built from being destroyed if the loop already
        // points at it. The loop's reference is replaced in either case, also when there was no
        // old window.
        if (auto* old = game->rouletteWindow.Get(); old != nullptr && old != windowObject) engine::Destroy(old);
        game->rouletteWindow = engine::Ref<engine::GameObject>(windowObject);
    }
    pieces.roulette = roulette;
    pieces.rouletteWindow = windowObject;
    pieces.winWindow = win->GetGameObject();
}

// The button the money window presses opens the mine, so a shortfall met in the garage shows the
// window over the mine and not over the garage.
void LeaveTheGarageWithTheMineButton(engine::GameObject* alerts, engine::GameObject* garageWindow) {
    // Any missing link, whether the alerts object, its controller, the button or the garage
    // window, ends this quietly; the money window's button then keeps just the listeners it
    // already had.
    auto* controller = alerts != nullptr ? alerts->GetComponent<Controllers::AlertController>() : nullptr;
    ui::Button* toMine = controller != nullptr ? controller->mineButton.Get() : nullptr;
    if (toMine == nullptr || garageWindow == nullptr) return;
    const engine::Ref<engine::GameObject> windowRef(garageWindow);
    toMine->onClick.AddListener([windowRef] {
        if (auto* w = windowRef.Get()) w->SetActive(false);
    });
}

}  // namespace

void RoulettePackAmount::Update() {
    // Both references are looked up again on every update, as either object may have been
    // destroyed since the last one.
    const Roulette* r = roulette.Get();
    ui::Text* t = text.Get();
    // The sign is tested before the cast, because a negative index turned into size_t would become
    // a huge number. A pack without a game time keeps its current text.
    if (r == nullptr || t == nullptr || index < 0 || static_cast<size_t>(index) >= r->gameTimes.size()) return;
    // The prize the pack pays now: the coins per second times its game time, as the win pays it.
    const double prize = GameData::CPS * static_cast<double>(r->gameTimes[static_cast<size_t>(index)]);
    // Fractions are cut off, not rounded: 2.5 coins per second times a game time of 3 is 7.5, and
    // 7 goes to the formatter. An infinite or undefined product is shown as 0.
    const std::string shown = DrillFormatter::MoneyKFormatter(std::isfinite(prize) ? std::trunc(prize) : 0.0);
    // The text is set only when it differs, so a steady income does not touch the label on every
    // update.
    if (t->GetText() != shown) t->SetText(shown);
}

// Always returns usable settings: it starts from the defaults and overwrites only what passes its
// checks. A broken outer structure adds one message and returns at once, while a bad single value
// costs only that value. `problems` may be null.
PlaySceneSettings PlaySceneSettings::Parse(std::string_view text, std::vector<std::string>* problems) {
    PlaySceneSettings s;
    const engine::JsonRead read = engine::ReadJson(text);
    if (!read) {
        Problem(problems, "not JSON: " + read.error);
        return s;
    }
    const Json& root = *read.value;
    const auto section = root.is_object() ? root.find(kSection) : root.end();
    if (!root.is_object() || section == root.end() || !section->is_object()) {
        Problem(problems, std::string("no \"") + kSection + "\" section");
        return s;
    }
    const auto roulette = section->find("roulette");
    if (roulette == section->end() || !roulette->is_object()) {
        Problem(problems, "play.roulette is not an object");
        return s;
    }
    double v = 0.0;
    // `v` is scratch space shared by the three reads, which works because it is used only after
    // ReadNumber returned true.
    if (ReadNumber(*roulette, "rotationSpeed", 1.0, 100000.0, v, problems)) s.rotationSpeed = static_cast<float>(v);
    if (ReadNumber(*roulette, "minimumSpeed", 1.0, 100000.0, v, problems)) s.minimumSpeed = static_cast<float>(v);
    // The limits are checked before the cast, so the number fits an int. A fraction is cut off:
    // 3.7 becomes 3 rounds.
    if (ReadNumber(*roulette, "countRoundForStop", 1.0, 100.0, v, problems)) s.countRoundForStop = static_cast<int>(v);
    if (const auto t = roulette->find("targets"); t != roulette->end()) {
        bool ok = t->is_array() && t->size() == 5;
        // Angles are gathered in a local array and taken over only if all five are good, so the
        // wheel never mixes configured and default angles. The first bad entry ends the loop
        // through `ok`. 0 is accepted and 360 is not, as it would be the same position as 0.
        std::array<float, 5> targets{};
        for (size_t i = 0; ok && i < 5; ++i) {
            const Json& e = (*t)[i];
            ok = e.is_number() && std::isfinite(e.get<double>()) && e.get<double>() >= 0.0 && e.get<double>() < 360.0;
            if (ok) targets[i] = static_cast<float>(e.get<double>());
        }
        if (ok)
            s.targets = targets;
        else
            Problem(problems, "play.roulette.targets is not a list of five angles in 0..360");
    }
    return s;
}

// A file that cannot be read is not an error for the caller: it is logged and the defaults are
// returned. Each problem Parse reports becomes its own warning.
PlaySceneSettings PlaySceneSettings::Load() {
    const auto path = engine::Paths::AssetsDir() / "settings" / kFileName;
    const auto text = engine::ReadFile(path);
    if (!text) {
        engine::LogWarning(std::string("PlayScene: ") + path.string() + " cannot be read; the defaults are used");
        return {};
    }
    std::vector<std::string> problems;
    PlaySceneSettings s = Parse(*text, &problems);
    for (const auto& p : problems) engine::LogWarning(std::string("PlayScene: ") + kFileName + ": " + p + "; its default applies");
    return s;
}

// The sink makes itself the current receiver of advert events when it wakes; the methods below
// pass each event on unchanged to the static AttributionEvents functions.
void AttributionSink::Awake() { AdvertAttribution::SetCurrent(this); }
void AttributionSink::OnDestroy() {
    // Clears the slot only if this sink still holds it. If another sink has registered since,
    // destroying the old one must not disconnect the new one.
    if (AdvertAttribution::Current() == this) AdvertAttribution::SetCurrent(nullptr);
}
void AttributionSink::RewardedStartEvent() { AttributionEvents::RewardedStartEvent(); }
void AttributionSink::RewarderFinishEvent() { AttributionEvents::RewarderFinishEvent(); }
void AttributionSink::RewardedClickEvent() { AttributionEvents::RewardedClickEvent(); }
void AttributionSink::InterstitialStartEvent() { AttributionEvents::InterstitialStartEvent(); }
void AttributionSink::InterstitialFinishEvent() { AttributionEvents::InterstitialFinishEvent(); }
void AttributionSink::InterstitialClickEvent() { AttributionEvents::InterstitialClickEvent(); }
void AttributionSink::RevenueAllEvent(double amount, const std::string& currency) {
    AttributionEvents::RevenueAllEvent(amount, currency);
}
void AttributionSink::UniquePlayerEvent() { AttributionEvents::UniquePlayerEvent(); }

// Call it once the scene's shop, location controller, alerts and "GameCanvas" exist, since they
// are looked up here a single time; one that is missing is skipped and its link is simply not
// made. The garage window has to be built before the alert button is connected to it, and the
// returned pieces are what ConnectGarageToDrill needs.
PlayPieces BuildPlay(const PlaySceneSettings& settings, GameController* game) {
    PlayPieces pieces;
    pieces.attribution = engine::GameObject::Create("AttributionEvents")->AddComponent<AttributionSink>();
    // Not by name: on screen the HUD's shop button is a "Shop" too.
    if (auto* shop = Shop::Current()) shop->attribution = pieces.attribution;
    if (auto* locationsObject = engine::GameObject::Find("LocationController"))
        if (auto* locations = locationsObject->GetComponent<LocationController>())
            locations->playerLvlEvent = [](int32_t lvl) { AttributionEvents::PlayerLvlEvent(lvl); };
    engine::GameObject* alerts = engine::GameObject::Find("AlertController");

    // The boost button on the mine screen; the windows above the mine's bars.
    ui::Canvas* canvas = ui::CreateCanvas("PlayCanvas", {1080, 1920}, 0.0f, CanvasOrder::kMineHudFront);
    BuildBoosts(canvas->GetComponent<ui::RectTransform>(), pieces);
    PinToScreenEdges(canvas->GetGameObject());
    ui::Canvas* windows = ui::CreateCanvas("PlayWindows", {1080, 1920}, 0.0f, CanvasOrder::kWindows);
    auto* root = windows->GetComponent<ui::RectTransform>();
    BuildGarageWindow(root, engine::GameObject::Find("GameCanvas"), game, pieces);
    LeaveTheGarageWithTheMineButton(alerts, pieces.garageWindow);
    auto* popups = ui::CreateCanvas("PlayPopups", {1080, 1920}, 0.0f, CanvasOrder::kPopups)->GetComponent<ui::RectTransform>();
    BuildRoulette(root, popups, settings, game, pieces);
    // For a screenshot: the garage window, or a spin of the roulette, as the scene starts.
    // Opened after the start, as a player opens it: its first-visit popup follows the restored flag.
    if (OpenScreenNamed("garage")) {
        const engine::Ref<engine::GameObject> garageWindow(pieces.garageWindow);
        OpenAfterStart([garageWindow] { engine::SetActiveIfAlive(garageWindow, true); });
    }
    // Opened at once, unlike the garage: BuildRoulette has returned by now, so the component wakes
    // with all its links set.
    if (OpenScreenNamed("roulette")) pieces.rouletteWindow->SetActive(true);
    // An engine upgrade paid from a sample purse: level 2 swaps the part in with its label.
    if (OpenScreenNamed("upgrade") && pieces.garage != nullptr) {
        const engine::Ref<Garage> garage(pieces.garage);
        const engine::Ref<engine::GameObject> window(pieces.garageWindow);
        OpenAfterStart([garage, window] {
            engine::SetActiveIfAlive(window, true);
            // The money must arrive before the upgrade is asked for, as the upgrade is paid from
            // it. Index 0 is the engine cell.
            Managers::EventManager::GiveMeMoneyEvent(1.0e6);
            if (auto* g = garage.Get()) g->UpgradeGold(0);
        });
    }
    return pieces;
}

// Returns null and creates nothing if either the garage or the drill is missing. Without a garage
// window the adapter is still made and linked, just without a picture.
DrillGarageAdapter* ConnectGarageToDrill(const PlayPieces& play, const Drill::DrillScene& drill) {
    if (play.garage == nullptr || drill.drill == nullptr) return nullptr;
    auto* adapter = engine::GameObject::Create("GarageDrillAdapter")->AddComponent<DrillGarageAdapter>();
    adapter->drill = drill.drill;
    adapter->SetTemplates(drill.templates);
    // The garage's drill picture follows the levels, above the four cells.
    if (play.garageWindow != nullptr) {
        // The picture is built into the window after everything else there, so as the newest
        // sibling it would cover the engine notice; that is why the notice is moved to the end
        // afterwards. It is also shifted from where it was built onto the stage, which shares the
        // same position constant.
        adapter->uiDrilla = Drill::BuildDrillPicture(play.garageWindow, Drill::DrillSceneSettings{});
        if (auto* rect = adapter->uiDrilla->GetGameObject()->GetComponent<ui::RectTransform>())
            rect->SetAnchoredPosition(kDrillPictureAt);
        DressDrillPicture(*adapter->uiDrilla);
        // The engine notice stays in front of the picture it covers.
        if (auto* notice = play.garage->soSmallEngineLvlAlert.Get()) notice->SetAsLastSibling();
    }
    // Linked last, so the garage receives an adapter that already has its drill, templates and
    // picture.
    play.garage->drill = engine::Ref<engine::Component>(adapter);
    return adapter;
}

}  // namespace Korvel::Delvmar

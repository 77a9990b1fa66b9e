#include "game/world/play/PlayScene.h"

#include <cmath>
#include <cstdlib>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "game/core/attribution/AttributionEvents.h"
#include "game/core/boost/BoostLableController.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/Booster.h"
#include "game/core/garage/DrillGarageAdapter.h"
#include "game/core/garage/Garage.h"
#include "game/core/loop/GameController.h"
#include "game/core/roulette/Roulette.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/standins/DrillStandIns.h"
#include "game/standins/StandInGarageDrill.h"
#include "game/standins/StandInNotEnoughMoney.h"
#include "game/world/locations/LocationController.h"
#include "game/world/screens/RouletteWinArt.h"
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

constexpr const char* kFileName = "main_scene.json";
// The garage window from the top: the title, the drill picture, the four cells, the mine button.
constexpr Vector2 kDrillPictureAt{0, 530};
constexpr Vector2 kCellSize{960, 230};
constexpr float kCellYs[4] = {200, -45, -290, -535};

void Problem(std::vector<std::string>* problems, const std::string& text) {
    if (problems != nullptr) problems->push_back(text);
}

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

engine::Color Hex(uint32_t rgba) { return ColorUtils::FromHex(rgba); }

ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

// The picture's parts by name from the game atlas; a name the atlas lacks keeps its bare sprite.
void DressDrillPicture(Drill::UIDrilla& picture) {
    const auto dress = [](ui::SpritePtr& sprite) {
        if (!sprite) return;
        if (auto found = GameSprite(sprite->name)) sprite = std::move(found);
    };
    for (auto* list : {&picture.boerSprites, &picture.storageSprites, &picture.hullMidSprites, &picture.hullBotSprites})
        for (auto& sprite : *list) dress(sprite);
    for (auto& spare : picture.ladlesSpare)
        if (auto* go = spare.Get())
            if (auto* image = go->GetComponent<ui::Image>()) {
                ui::SpritePtr sprite = image->sprite;
                dress(sprite);
                image->SetSprite(sprite);
            }
}

std::string Upper(const char* key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

ui::RectTransform* Panel(const std::string& name, ui::RectTransform* parent, Vector2 size, Vector2 at, uint32_t color) {
    auto* rect = ui::CreateRect(name, parent, size, at);
    ui::AddImage(rect, Hex(color));
    return rect;
}

ui::Text* Label(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size, Vector2 at,
                int fontSize, ui::TextAnchor anchor = ui::TextAnchor::MiddleCenter) {
    auto* label = ui::CreateRect(name, parent, size, at)->GetGameObject()->AddComponent<ui::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = anchor;
    label->raycastTarget = false;
    return label;
}

ui::Button* ButtonWithText(ui::RectTransform* parent, const std::string& name, const std::string& text, Vector2 size,
                           Vector2 at, uint32_t color, ui::Text** textOut = nullptr) {
    auto* rect = Panel(name, parent, size, at, color);
    auto* button = ui::AddButton(rect);
    auto* label = Label(rect, "Text", text, size, {0, 0}, 38);
    if (textOut != nullptr) *textOut = label;
    return button;
}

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

engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
    if (parent == nullptr) return nullptr;
    for (auto* child : parent->Children())
        if (child->Name() == name) return child;
    return nullptr;
}

const char* const kPartKeys[4] = {"GARAGE_ENGINE", "GARAGE_BOER", "GARAGE_LADLES", "GARAGE_STORAGE"};

GarageCell* BuildCell(ui::RectTransform* parent, int index, float y) {
    auto* rect = Panel("Cell" + std::to_string(index), parent, kCellSize, {0, y}, 0x2B2F45FFu);
    auto* go = rect->GetGameObject();
    auto* cell = go->AddComponent<GarageCell>();
    cell->activeBackImage = Panel("ActiveBack", rect, kCellSize, {0, 0}, 0x34405EFFu)->GetGameObject();
    cell->inactiveBackImage = Panel("InactiveBack", rect, kCellSize, {0, 0}, 0x24262FFFu)->GetGameObject();
    cell->needEngineBackImage = Panel("NeedEngineBack", rect, kCellSize, {0, 0}, 0x3A2A2AFFu)->GetGameObject();
    cell->nameText = Label(rect, "Name", Upper(kPartKeys[index]), {500, 64}, {-200, 72}, 44, ui::TextAnchor::MiddleLeft);
    cell->lvlText = Label(rect, "Level", "", {300, 56}, {-250, 18}, 36, ui::TextAnchor::MiddleLeft);
    auto* progress = Bar(rect, "Progress", {420, 28}, {-190, -32}, 0x1B1D29FFu, 0xF2B233FFu);
    cell->detailProgress = progress;
    cell->progressImage = progress->GetComponent<ui::Image>();
    auto* upText = Label(rect, "Up", Upper("GARAGE_UP"), {300, 46}, {-250, -80}, 32, ui::TextAnchor::MiddleLeft);
    cell->upText = upText;
    cell->button = ButtonWithText(rect, "Button", "", {320, 110}, {280, 38}, 0x3FA34DFFu, nullptr);
    auto* buttonRect = cell->button->GetComponent<ui::RectTransform>();
    auto* moneyBar = ui::CreateRect("MoneyBar", buttonRect, {320, 110}, {0, 0});
    cell->moneyBar = moneyBar->GetGameObject();
    cell->priceText = Label(moneyBar, "Price", "", {300, 96}, {0, 0}, 40);
    auto* adsState = ui::CreateRect("AdsState", buttonRect, {320, 110}, {0, 0});
    cell->adsBtnState = adsState->GetGameObject();
    cell->adsText = Label(adsState, "Ads", "", {300, 96}, {0, 0}, 40);
    cell->adsBtnState->SetActive(false);
    cell->inactiveBtnState = Panel("InactiveState", buttonRect, {320, 110}, {0, 0}, 0x00000088u)->GetGameObject();
    auto* engineLabel = Panel("EngineLvlLabel", rect, {320, 56}, {280, -58}, 0x5A2E2EFFu);
    cell->engineLvlLable = engineLabel->GetGameObject();
    cell->engineLvlText = Label(engineLabel, "Text", "", {310, 52}, {0, 0}, 30);
    cell->engineLvlLable->SetActive(false);
    cell->idleAdsUpButton = ButtonWithText(rect, "AdsButton", Upper("GARAGE_ADS_UP"), {320, 56}, {280, -86}, 0x7B4FC9FFu);
    cell->idleAdsUpButton->GetGameObject()->SetActive(false);
    return cell;
}

void BuildGarageWindow(ui::RectTransform* root, engine::GameObject* hud, GameController* game, PlayPieces& pieces) {
    auto* window = Panel("GarageWindow", root, {1080, 1920}, {0, 0}, 0x141622F0u);
    auto* windowObject = window->GetGameObject();
    Label(window, "Title", Upper("GARAGE_TITLE"), {900, 100}, {0, 830}, 64);
    auto* mine = ButtonWithText(window, "MineButton", Upper("GARAGE_TO_MINE"), {420, 120}, {0, -780}, 0x3F6FA3FFu);
    const engine::Ref<engine::GameObject> windowRef(windowObject);
    mine->onClick.AddListener([windowRef] {
        if (auto* w = windowRef.Get()) w->SetActive(false);
    });
    // The mine HUD's own garage button opens it.
    if (auto* open = Child(Child(hud, "Buttons"), "Garage"))
        if (auto* button = open->GetComponent<ui::Button>())
            button->onClick.AddListener([windowRef] {
                if (auto* w = windowRef.Get()) w->SetActive(true);
            });

    auto* drill = engine::GameObject::Create("GarageDrill")->AddComponent<StandInGarageDrill>();
    drill->gameController = game;
    // Built inactive so the cells and links are set before the garage wakes up; on an object of its
    // own, since nothing under the hidden window runs.
    auto* garageObject = engine::GameObject::Create("Garage");
    garageObject->SetActive(false);
    auto* garage = garageObject->AddComponent<Garage>();
    for (int i = 0; i < 4; ++i) garage->cells.emplace_back(BuildCell(window, i, kCellYs[i]));
    // The notice that the engine level is too low, over the drill picture; nothing starts it yet.
    auto* notice = Panel("SmallEngineLvlAlert", window, {700, 110}, kDrillPictureAt, 0x5A2E2EF0u);
    Label(notice, "Text", Upper("GARAGE_ENGINE_LOW"), {680, 100}, {0, 0}, 40);
    notice->GetGameObject()->SetActive(false);
    garage->soSmallEngineLvlAlert = notice->GetGameObject();
    garage->drill = engine::Ref<engine::Component>(drill);
    garage->mineButton = mine;
    garage->gameController = game;
    garageObject->SetActive(true);
    windowObject->SetActive(false);
    pieces.garage = garage;
    pieces.garageWindow = windowObject;
}

void BuildBoosts(ui::RectTransform* root, PlayPieces& pieces) {
    auto* holder = engine::GameObject::Create("BoostManager");
    holder->SetActive(false);
    auto* manager = holder->AddComponent<Drop::Managers::BoostManager>();
    auto* booster = engine::GameObject::Create("ClickBooster", holder)->AddComponent<Drop::Booster>();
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
    for (int i = 0; i < 4; ++i) {
        labels[i] = Panel(names[i], stack, {280, 80}, {0, 150.0f - 100.0f * static_cast<float>(i)}, 0x2B2F45DDu)->GetGameObject();
        Label(labels[i]->GetComponent<ui::RectTransform>(), "Text", "", {270, 76}, {0, 0}, 30);
    }
    corrector->speedLabel = labels[0];
    corrector->productLabel = labels[1];
    corrector->speedDonateLable = labels[2];
    corrector->productDonateLable = labels[3];
    stackObject->SetActive(true);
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
    controller->clickBoostLabel = timers[0];
    controller->magnetBoostLabel = timers[1];
    controller->ladleBoostLabel = timers[2];
    controller->wildFarmBoostLabel = timers[3];
    timersObject->SetActive(true);
    pieces.boostLabels = controller;
}

void BuildRoulette(ui::RectTransform* root, const PlaySceneSettings& settings, GameController* game, PlayPieces& pieces) {
    auto* window = Panel("RouletteWindow", root, {1080, 1920}, {0, 0}, 0x141622E0u);
    auto* windowObject = window->GetGameObject();
    windowObject->SetActive(false);
    Label(window, "Title", Upper("ROULETTE_TITLE"), {900, 100}, {0, 700}, 64);
    auto* drum = Panel("Drum", window, {700, 700}, {0, 0}, 0x2B2F45FFu);
    ui::AddImage(ui::CreateRect("Hub", drum, {120, 120}, {0, 0}), Hex(0xF2B233FFu))->raycastTarget = false;
    Panel("Pointer", window, {40, 90}, {0, 400}, 0xF2B233FFu);
    auto* roulette = windowObject->AddComponent<Roulette>();
    roulette->drum = drum->GetGameObject();
    for (int i = 0; i < 5; ++i) {
        // Each pack sits where its target angle brings it under the pointer at the top.
        const float radians = (90.0f - settings.targets[static_cast<size_t>(i)]) * 3.14159265f / 180.0f;
        auto* pack = ui::CreateRect("Pack" + std::to_string(i + 1), drum, {150, 150},
                                    {250.0f * std::cos(radians), 250.0f * std::sin(radians)});
        auto* image = ui::AddImage(pack);
        image->sprite = GameSprite("icon_gold");
        image->preserveAspect = true;
        image->raycastTarget = false;
        Label(pack, "Text", std::to_string(i + 1), {150, 60}, {0, -90}, 36);
        roulette->rouletteElements.emplace_back(pack->GetGameObject());
    }
    roulette->rotationSpeed = settings.rotationSpeed;
    roulette->minimumSpeed = settings.minimumSpeed;
    roulette->countRoundForStop = settings.countRoundForStop;
    for (size_t i = 0; i < 5; ++i) roulette->elementsRange[i] = {0.0f, settings.targets[i]};
    auto* tap = Label(window, "TapForStop", "", {600, 60}, {0, -500}, 36);
    roulette->tapForStopText = tap->GetGameObject();

    auto* win = Panel("WinWindow", root, {800, 700}, {0, 0}, 0x2B2F45FFu);
    Label(win, "Title", Upper("ROULETTE_WIN"), {760, 100}, {0, 220}, 56);
    roulette->winText = Label(win, "Amount", "", {760, 140}, {0, 40}, 80);
    roulette->winButton = ButtonWithText(win, "WinButton", Upper("BTN_CATCH"), {420, 130}, {0, -220}, 0x3FA34DFFu);
    roulette->rouletteWindow = windowObject;
    roulette->winWindow = win->GetGameObject();
    DressRouletteWin(win->GetGameObject());
    win->GetGameObject()->SetActive(false);

    // This window replaces the loop's own.
    if (game != nullptr) {
        if (auto* old = game->rouletteWindow.Get(); old != nullptr && old != windowObject) engine::Destroy(old);
        game->rouletteWindow = engine::Ref<engine::GameObject>(windowObject);
    }
    pieces.roulette = roulette;
    pieces.rouletteWindow = windowObject;
    pieces.winWindow = win->GetGameObject();
}

}  // namespace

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
    if (ReadNumber(*roulette, "rotationSpeed", 1.0, 100000.0, v, problems)) s.rotationSpeed = static_cast<float>(v);
    if (ReadNumber(*roulette, "minimumSpeed", 1.0, 100000.0, v, problems)) s.minimumSpeed = static_cast<float>(v);
    if (ReadNumber(*roulette, "countRoundForStop", 1.0, 100.0, v, problems)) s.countRoundForStop = static_cast<int>(v);
    if (const auto t = roulette->find("targets"); t != roulette->end()) {
        bool ok = t->is_array() && t->size() == 5;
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

void AttributionSink::Awake() { AdvertAttribution::SetCurrent(this); }
void AttributionSink::OnDestroy() {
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

PlayPieces BuildPlay(const PlaySceneSettings& settings, GameController* game) {
    PlayPieces pieces;
    pieces.attribution = engine::GameObject::Create("AttributionEvents")->AddComponent<AttributionSink>();
    if (auto* shopObject = engine::GameObject::Find("Shop"))
        if (auto* shop = shopObject->GetComponent<Shop>()) shop->attribution = pieces.attribution;
    if (auto* locationsObject = engine::GameObject::Find("LocationController"))
        if (auto* locations = locationsObject->GetComponent<LocationController>())
            locations->playerLvlEvent = [](int32_t lvl) { AttributionEvents::PlayerLvlEvent(lvl); };
    if (engine::GameObject::Find("AlertController") == nullptr)
        engine::GameObject::Create("NotEnoughMoney")->AddComponent<StandInNotEnoughMoney>();

    // The boost button on the mine screen; the windows above the mine's bars.
    ui::Canvas* canvas = ui::CreateCanvas("PlayCanvas", {1080, 1920}, 0.0f, 8);
    BuildBoosts(canvas->GetComponent<ui::RectTransform>(), pieces);
    ui::Canvas* windows = ui::CreateCanvas("PlayWindows", {1080, 1920}, 0.0f, 11);
    auto* root = windows->GetComponent<ui::RectTransform>();
    BuildGarageWindow(root, engine::GameObject::Find("GameCanvas"), game, pieces);
    BuildRoulette(root, settings, game, pieces);
    // For a screenshot: the garage window, or a spin of the roulette, as the scene starts.
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    if (open != nullptr && std::string_view(open) == "garage") pieces.garageWindow->SetActive(true);
    if (open != nullptr && std::string_view(open) == "roulette") pieces.rouletteWindow->SetActive(true);
    return pieces;
}

DrillGarageAdapter* ConnectGarageToDrill(const PlayPieces& play, const DrillScenePieces& drill) {
    if (play.garage == nullptr || drill.scene.drill == nullptr) return nullptr;
    auto* adapter = engine::GameObject::Create("GarageDrillAdapter")->AddComponent<DrillGarageAdapter>();
    adapter->drill = drill.scene.drill;
    adapter->SetTemplates(drill.scene.templates);
    // The garage's drill picture follows the levels, above the four cells.
    if (play.garageWindow != nullptr) {
        adapter->uiDrilla = Drill::BuildDrillPicture(play.garageWindow, Drill::DrillSceneSettings{});
        if (auto* rect = adapter->uiDrilla->GetGameObject()->GetComponent<ui::RectTransform>())
            rect->SetAnchoredPosition(kDrillPictureAt);
        DressDrillPicture(*adapter->uiDrilla);
    }
    engine::Component* standIn = play.garage->drill.Get();
    play.garage->drill = engine::Ref<engine::Component>(adapter);
    if (standIn != nullptr) engine::Destroy(standIn->GetGameObject());
    return adapter;
}

}  // namespace Korvel::Delvmar

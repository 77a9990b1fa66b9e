/*
 * Builds the hand pictures and ties the tutorial controller to the scene's windows and buttons.
 * TutorialLinksOf collects these objects, some by name, so they have to exist first;
 * ConnectTutorial passes them to the controller and builds the canvas with the tap bar. HandCover
 * then decides every frame whether that bar may show. ConnectTutorial also builds a slider panel
 * for the camera, left hidden unless an environment variable asks for it.
 */
#include "game/world/tutorial/TutorialScene.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/assets/UICache.h"
#include "game/core/garage/Garage.h"
#include "game/world/CanvasOrder.h"
#include "game/core/garage/GarageCell.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/camera/CameraController.h"
#include "game/world/play/PlayScene.h"
#include "game/world/tutorial/TutorialController.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

constexpr const char* kHandSprite = "tutorial_hand";
constexpr float kHandSize = 150.0f;

ui::SpritePtr HandSprite(bool inTheCave) {
    auto& cache = GameCore::Graphic::UICache::Instance();
    const auto atlas = cache.TakeAtlas("game");
    if (!atlas) return nullptr;
    ui::SpritePtr found = (*atlas)[kHandSprite];
    if (!found || !inTheCave) return found;
    // One world unit a pixel of the art's first scale, as the cave's own sprites.
    float scale = 1.0f;
    if (auto* selector = cache.TakeSelector("game"))
        scale = std::max(1.0f, static_cast<float>(static_cast<int>(selector->GraphicScale())));
    // The atlas sprite is also the interface hand's, so the cave's size is set on a copy.
    auto copy = std::make_shared<ui::Sprite>(*found);
    // A sprite's world size is its pixels divided by this value. At scale 2, 2 / (150 / 64) is
    // about 0.853, so 128 pixels of art cover 150 units, the width of the interface hand.
    copy->pixelsPerUnit = scale / (kHandSize / 64.0f);
    return copy;
}

}  // namespace

engine::GameObject* MakeUiHand(engine::GameObject* holder) {
    auto* hand = ui::CreateRect("UiHand", holder, {kHandSize, kHandSize});
    auto* finger = ui::CreateRect("Finger", hand, {kHandSize, kHandSize});
    // The pivot in the middle of the top edge makes the picture hang below the hand's point, so
    // scaling this child keeps its tip in place.
    finger->SetPivot({0.5f, 1.0f});
    auto* image = ui::AddImage(finger);
    image->SetSprite(HandSprite(false));
    image->preserveAspect = true;
    image->raycastTarget = false;
    if (!image->sprite) image->color = {1, 1, 1, 0};  // no atlas (headless): nothing to draw
    return hand->GetGameObject();
}

engine::GameObject* MakeCaveHand(engine::GameObject* holder) {
    auto* hand = engine::GameObject::Create("CaveHand", holder);
    auto* finger = engine::GameObject::Create("Finger", hand);
    finger->SetLocalPosition({0.0f, -kHandSize * 0.5f, 0.0f});  // fingertip on the resource
    auto* picture = finger->AddComponent<render2d::SpriteRenderer>();
    picture->SetSprite(HandSprite(true));
    picture->sortingOrder = 100;
    return hand;
}

namespace {

// A mark under the tap bar over `over` (an interface object), or null without one.
engine::GameObject* Mark(const std::string& name, ui::RectTransform* tapBar, engine::GameObject* over) {
    if (over == nullptr) return nullptr;
    // The mark has the tap bar as its parent, like the hand, so a hint can copy its local
    // position. It takes the button's place once, here, and doesn't follow it later.
    auto* mark = ui::CreateRect(name, tapBar, {10, 10});
    if (const auto* target = over->GetComponent<ui::RectTransform>()) mark->SetWorldPosition(target->WorldPosition());
    return mark->GetGameObject();
}


}  // namespace

void AddCameraTuning(CameraController& c, engine::GameObject* parent) {
    struct Row {
        const char* name;
        float value, max;
        engine::Ref<ui::Slider>* slider;
        engine::Ref<ui::Text>* text;
    };
    // Two upper ends widen to hold a larger current value: a drag of 7 gives a slider up to 7
    // instead of 5, so the value isn't cut. Inertia has a fixed end just below 1.
    const Row rows[] = {
        {"Drag", c.smoothTouchMultipler, std::max(5.0f, c.smoothTouchMultipler), &c.smoothTouchMultiplerSlider,
         &c.smoothTouchMultiplerText},
        {"Inertia", c.smoothInertiaMultiplier, 0.999f, &c.smoothInertiaMultiplierSlider, &c.smoothInertiaMultiplierText},
        {"StopSpeed", c.slideSpeedStopper, std::max(10.0f, c.slideSpeedStopper), &c.stopSpeedSlider, &c.stopSpeedText},
    };
    // The texts are the camera's to fill: it shows each value as it takes it back every frame.
    float y = 120.0f;
    for (const Row& row : rows) {
        auto* label = ui::CreateRect(std::string(row.name) + "Label", parent, {300, 60}, {-330, y})
                          ->GetGameObject()->AddComponent<ui::Text>();
        label->text = row.name;
        label->fontSize = 36;
        label->raycastTarget = false;
        auto* rect = ui::CreateRect(std::string(row.name) + "Slider", parent, {420, 40}, {40, y});
        ui::AddImage(rect, {0.2f, 0.2f, 0.25f, 1});
        auto* slider = rect->GetGameObject()->AddComponent<ui::Slider>();
        auto* fill = ui::CreateStretchedRect("Fill", rect->GetGameObject());
        ui::AddImage(fill, {0.95f, 0.7f, 0.2f, 1})->raycastTarget = false;
        slider->fillRect = fill;
        // The range comes before the value, which would otherwise be held against the old range.
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(row.max);
        slider->SetValueWithoutNotify(row.value);
        auto* text = ui::CreateRect(std::string(row.name) + "Value", parent, {160, 60}, {340, y})
                         ->GetGameObject()->AddComponent<ui::Text>();
        text->fontSize = 36;
        text->raycastTarget = false;
        *row.slider = slider;
        *row.text = text;
        y -= 120.0f;
    }
}

// Runs after the frame's Update calls, so a window opened in one of them hides the hand in the
// same frame.
void HandCover::LateUpdate() { Apply(); }

void HandCover::Apply() {
    auto* bar = tapBar.Get();
    if (bar == nullptr) return;
    const auto shown = [](const engine::Ref<engine::GameObject>& o) { return o && o->ActiveInHierarchy(); };
    const bool inGarage = shown(garageWindow);
    bool covered = false;
    for (const auto& c : covers) covered = covered || shown(c);
    // With the garage open the hand points at a part, so the mine's buttons needn't be visible. An
    // empty target list also counts as shown; a cover still wins over both.
    bool targetShown = inGarage || targets.empty();
    for (const auto& t : targets) targetShown = targetShown || shown(t);
    const bool visible = !covered && targetShown;
    if (bar->ActiveSelf() != visible) bar->SetActive(visible);
    if (auto* canvas = GetGameObject()->GetComponent<ui::Canvas>())
        canvas->sortingOrder = inGarage ? CanvasOrder::kTutorialHandInWindow : CanvasOrder::kTutorialHand;
}

TutorialLinks TutorialLinksOf(engine::GameObject* storageWindow, engine::GameObject* shopWindow, const PlayPieces& play,
                              const BeamSpawner* beams) {
    TutorialLinks links;
    links.garageWindow = play.garageWindow;
    links.storageWindow = storageWindow;
    links.shopWindow = shopWindow;
    if (play.garage != nullptr) {
        // The cell's index is kept as the part's index, since the controller picks a spot by the
        // index of the ready part. A missing cell leaves its spot empty instead of shifting the
        // later ones.
        for (size_t i = 0; i < links.garageParts.size() && i < play.garage->cells.size(); ++i) {
            const GarageCell* cell = play.garage->cells[i].Get();
            if (cell != nullptr && cell->button) links.garageParts[i] = cell->button->GetGameObject();
        }
    }
    if (const engine::GameObject* hud = engine::GameObject::Find("GameCanvas")) {
        links.garageButton = hud->FindChild("Buttons/Garage");
        links.chargeButton = hud->FindChild("Buttons/Charge");
        // The first path that exists wins, so the icons of the top bar stand in when there is no
        // storage button.
        for (const char* path : {"Buttons/Storage", "TopBar/icon_storage", "TopBar/icon_money"}) {
            links.storageButton = hud->FindChild(path);
            if (links.storageButton != nullptr) break;
        }
    }
    if (beams != nullptr && beams->breakBeamButton) links.kickBeamButton = beams->breakBeamButton->GetGameObject();
    for (engine::GameObject* cover : {storageWindow, shopWindow, play.rouletteWindow, play.winWindow})
        if (cover != nullptr) links.covers.push_back(cover);
    // The covers are collected once: a window added to these layers later won't hide the hand.
    if (const engine::GameObject* windows = engine::GameObject::Find("WorldCanvas"))
        if (auto* settings = windows->FindChild("SettingsScreen")) links.covers.push_back(settings);
    // Every popup and alert window, each shown over the mine.
    for (const char* canvas : {"WorldPopups", "PlayPopups", "AlertCanvas"})
        if (const engine::GameObject* layer = engine::GameObject::Find(canvas))
            for (auto* window : layer->Children()) links.covers.push_back(window);
    return links;
}

// Without an object named Tutorial that has the controller, nothing is built. Each call makes new
// canvases, so it belongs after the scene is built, and only once.
void ConnectTutorial(const TutorialLinks& links) {
    engine::GameObject* tutorialObject = engine::GameObject::Find("Tutorial");
    auto* tutorial = tutorialObject != nullptr ? tutorialObject->GetComponent<Tutorial::TutorialController>() : nullptr;
    if (tutorial == nullptr) return;

    ui::Canvas* canvas = ui::CreateCanvas("TutorialCanvas", {1080, 1920}, 0.0f, CanvasOrder::kTutorialHand);
    auto* tapBar = ui::CreateStretchedRect("TapBar", canvas->GetGameObject());
    tutorial->tapBar = tapBar->GetGameObject();
    tutorial->upgradeWindow = links.garageWindow;
    tutorial->storageWindow = links.storageWindow;
    tutorial->shopWindow = links.shopWindow;
    for (size_t i = 0; i < links.garageParts.size(); ++i) tutorial->upgradeDetailPosition[i] = links.garageParts[i];
    // These two hands live on the tap bar and need marks there. The charge and beam hands become
    // children of the real buttons, so they hide with them and not through HandCover.
    tutorial->upgradeButtonPosition = Mark("UpgradeButtonPosition", tapBar, links.garageButton);
    tutorial->storageButtonPosition = Mark("StorageButtonPosition", tapBar, links.storageButton);
    tutorial->chargeButtonPosition = links.chargeButton;
    tutorial->kickBeamPosition = links.kickBeamButton;
    // Sits on the canvas and not on the tap bar, because it must keep running while the bar is off
    // to switch it on again.
    auto* cover = canvas->GetGameObject()->AddComponent<HandCover>();
    cover->tapBar = tapBar->GetGameObject();
    cover->garageWindow = links.garageWindow;
    for (auto* c : links.covers) cover->covers.emplace_back(c);
    // These are the real buttons and not the marks: the marks are children of the tap bar, and
    // once it was off they would never count as shown again.
    for (auto* t : {links.garageButton, links.storageButton})
        if (t != nullptr) cover->targets.emplace_back(t);

    // The controller takes the main camera in its Start if none was given, so before that the
    // tuning panel may be left out.
    engine::GameObject* cameraObject = tutorial->cam ? tutorial->cam->GetGameObject() : nullptr;
    auto* camera = cameraObject != nullptr ? cameraObject->GetComponent<CameraController>() : nullptr;
    if (camera == nullptr) return;
    ui::Canvas* tuningCanvas = ui::CreateCanvas("CameraTuningCanvas", {1080, 1920}, 0.0f, CanvasOrder::kTools);
    auto* panel = ui::CreateRect("CameraTuning", tuningCanvas->GetGameObject(), {1000, 420}, {0, 0});
    ui::AddImage(panel, {0.08f, 0.08f, 0.1f, 0.92f});
    AddCameraTuning(*camera, panel->GetGameObject());
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    panel->GetGameObject()->SetActive(open != nullptr && std::string_view(open) == "camera_tuning");
}

}  // namespace Korvel::Delvmar

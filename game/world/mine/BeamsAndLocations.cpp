#include "game/world/mine/BeamsAndLocations.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/assets/UICache.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/world/CanvasOrder.h"
#include "game/world/beams/Beam.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/hud/MineHud.h"
#include "game/world/hud/Pointer.h"
#include "game/world/hud/ProgressFlasher.h"
#include "game/world/locations/LocationController.h"
#include "game/world/screens/ScreenArt.h"
#include "game/world/screens/WorldScreens.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/UiFactory.h"

namespace Korvel::Delvmar {

namespace {

ui::SpritePtr GameSprite(const std::string& name) {
    auto atlas = GameCore::Graphic::UICache::Instance().TakeAtlas("game");
    return atlas ? (*atlas)[name] : nullptr;
}

engine::GameObject* SpriteObject(const std::string& name, engine::GameObject* parent, const ui::SpritePtr& sprite,
                                 int order) {
    auto* object = engine::GameObject::Create(name, parent);
    auto* renderer = object->AddComponent<render2d::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->sortingOrder = order;
    return object;
}

// A progress bar's look: the dark track on the slider and the gold fill the slider sizes; neither
// takes taps, so the mine under the bar still answers them. Returns the fill.
ui::Image* ProgressBarLook(ui::Slider* slider) {
    slider->SetInteractable(false);
    auto* track = ui::AddImage(slider->GetComponent<ui::RectTransform>());
    track->SetSprite(GameSprite("depth_track"));
    track->type = ui::Image::Type::Sliced;
    track->raycastTarget = false;
    auto* area = ui::CreateStretchedRect("FillArea", slider->GetGameObject());
    auto* fillRect = ui::CreateStretchedRect("Fill", area->GetGameObject());
    auto* fill = ui::AddImage(fillRect);
    fill->SetSprite(GameSprite("depth_fill"));
    fill->type = ui::Image::Type::Sliced;
    fill->raycastTarget = false;
    slider->fillRect = engine::Ref<ui::RectTransform>(fillRect);
    return fill;
}

constexpr float kBeamWidth = 720.0f;

// A beam spans the shaft: its picture is drawn in the world, scaled to the shaft's width and to
// the beam's thickness.
Beam* BeamTemplate(const std::string& name, const BeamSettings& settings, const std::string& sprite,
                   render2d::ParticleSystem* tapDebris) {
    auto* object = SpriteObject(name, nullptr, GameWorldSprite(sprite + "_0"), 5);
    if (const auto look = GameWorldSprite(sprite + "_0"); look && look->rect.width > 0 && look->rect.height > 0) {
        const float ppu = std::max(look->pixelsPerUnit, 1.0f);
        object->SetLocalScale({kBeamWidth * ppu / look->rect.width, settings.beamThickness * ppu / look->rect.height, 1.0f});
    }
    auto* beam = object->AddComponent<Beam>();
    for (size_t i = 0; i < beam->beamStateSprites.size(); ++i)
        beam->beamStateSprites[i] = GameWorldSprite(sprite + "_" + std::to_string(i));
    if (tapDebris != nullptr) beam->tapParticles.emplace_back(tapDebris->GetGameObject());
    beam->beamThickness = settings.beamThickness;
    beam->digAfterBeamCrash = settings.digAfterBeamCrash;
    beam->advBeamEndSpeed = settings.advBeamEndSpeed;
    beam->smallBeamSpeedAfterCrush = settings.smallBeamSpeedAfterCrush;
    object->SetActive(false);
    return beam;
}

// The world's beams, grounds and wall pieces sort above the cave's layer (-1).
constexpr int kWorldLayer = 0;

render2d::SpriteRenderer* WorldPiece(const std::string& name, engine::GameObject* parent, const ui::SpritePtr& sprite,
                                     int layer, int order, engine::Vector3 at) {
    auto* object = engine::GameObject::Create(name, parent);
    object->SetLocalPosition(at);
    auto* renderer = object->AddComponent<render2d::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->sortingLayer = layer;
    renderer->sortingOrder = order;
    return renderer;
}

// A location's rock is the cave's: its far-rock tile and its two wall sprites; its preview is a
// picture of the HUD.
void BuildLocations(LocationController* controller, const CaveHandles& cave) {
    const auto& rows = GameConfigurationManager::Instance().locationData.allLocationArray;
    auto* root = engine::GameObject::Create("Locations");
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        auto* location = engine::GameObject::Create("Location" + n, root)->AddComponent<Location>();
        location->locationBackground = GameWorldSprite("cave_bg_" + n + "_0");
        location->firstSideSprite = GameWorldSprite("cave_wall_" + n + "_a");
        location->secondSideSprite = GameWorldSprite("cave_wall_" + n + "_b");
        location->locationPreview = GameSprite("loc_preview_" + n);
        controller->locations.emplace_back(location);
    }
    // The cave's far rock and its two followers show the location's background.
    if (auto* cc = cave.cave.Get())
        if (auto* background = cc->backgroundController.Get()) controller->backgroundObj = background->GetGameObject();
    // Wall pieces down both sides of the shaft under a big beam, where the next location shows
    // through; copied at the world origin, so these places are world places.
    auto* sides = engine::GameObject::Create("FakeSides");
    constexpr float kLeft = 250.0f, kRight = 830.0f, kTop = 830.0f, kStep = 256.0f;
    for (int k = 0; k < 4; ++k) {
        const float y = kTop - kStep * static_cast<float>(k);
        WorldPiece("LeftWall_" + std::to_string(k), sides, nullptr, -1, 3, {kLeft, y, 0.0f});
        WorldPiece("RightWall_" + std::to_string(k), sides, nullptr, -1, 3, {kRight, y, 0.0f});
    }
    sides->SetActive(false);
    controller->fakeSides = sides;
}

// The ground under the beams, re-skinned per location by the cave: a ledge under a small beam
// (shown only while it stands) and the shaft floor's rubble (hidden while any beam stands).
void BuildBeamGrounds(BeamSpawner* spawner, const BeamSettings& settings, const CaveHandles& cave) {
    auto* ground = cave.ground.Get();
    const ui::SpritePtr sprite = ground != nullptr && !ground->beamGroundSprites.empty()
                                     ? ground->beamGroundSprites.front()
                                     : GameWorldSprite("cave_beam_ground_0");
    auto strip = [&](const std::string& name, engine::Vector3 at, float width) {
        auto* object = engine::GameObject::Create(name);
        auto* renderer = WorldPiece(name + "Piece", object, sprite, kWorldLayer, 4, at);
        renderer->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
        const float height = sprite ? sprite->rect.height / std::max(sprite->pixelsPerUnit, 1.0f) : 64.0f;
        renderer->size = {width, height};
        if (ground != nullptr) ground->beamGrounds.emplace_back(renderer);
        return object;
    };
    const engine::Vector3 small = settings.smallBeamSpawnPos;
    auto* smallGrounds = strip("SmallBeamGrounds", {small.x, small.y - settings.beamThickness * 0.5f, 0.0f}, 720.0f);
    smallGrounds->SetActive(false);
    spawner->smallBeamGrounds = smallGrounds;
    spawner->grounds = strip("Grounds", {540.0f, 250.0f, 0.0f}, 640.0f);
}

// The beam HUD: hidden until a beam stands.
void BuildBeamHud(BeamSpawner* spawner) {
    auto* canvas = ui::CreateCanvas("BeamHud", {1080, 1920}, 1.0f, CanvasOrder::kBeamsBar);
    // Above the mine screen's bottom buttons, which stay while a beam stands.
    auto* bar = ui::CreateRect("BeamTapBar", canvas->GetGameObject(), {1080, 360}, {0, -430});
    auto text = [](const std::string& name, ui::RectTransform* parent, engine::Vector2 at) {
        auto* label = ui::CreateRect(name, parent, {400, 80}, at)->GetGameObject()->AddComponent<ui::Text>();
        label->fontSize = 44;
        label->alignment = ui::TextAnchor::MiddleCenter;
        label->raycastTarget = false;
        return label;
    };
    auto slider = [](const std::string& name, ui::RectTransform* parent, engine::Vector2 at) {
        auto* made = ui::CreateRect(name, parent, {600, 30}, at)->GetGameObject()->AddComponent<ui::Slider>();
        ProgressBarLook(made);
        return made;
    };
    auto button = [](const std::string& name, ui::RectTransform* parent, engine::Vector2 at, const std::string& sprite) {
        auto* rect = ui::CreateRect(name, parent, {200, 200}, at);
        ui::AddImage(rect)->SetSprite(GameSprite(sprite));
        return ui::AddButton(rect);
    };
    // Top down: the break time, the beam's health (and the gas) with their bars, the two buttons.
    auto* small = ui::CreateRect("SmallBeamContainer", bar, {1080, 120}, {0, 120});
    auto* big = ui::CreateRect("BigBeamContainer", bar, {1080, 120}, {0, 120});
    spawner->beamTapBar = bar->GetGameObject();
    // The balance shows with the beam's bar, where the player chooses how to break it.
    ShowMoneyIn(MoneyText::BeamTopBar, ScreenArt::MoneyPill(bar, "BeamTopBar", {-390, 235}));
    spawner->smallBeamContainer = small->GetGameObject();
    spawner->bigBeamContainer = big->GetGameObject();
    spawner->beamProgress = slider("BeamProgress", small, {0, 0});
    spawner->bigBeamProgress = slider("BigBeamProgress", big, {0, 0});
    spawner->gasProgress = slider("GasProgress", big, {0, -40});
    // Each beam's health shows in its own container, so a big beam's bar shows no small beam's text.
    spawner->breakBeamText = text("BreakBeamText", small, {-300, 45});
    spawner->breakBigBeamText = text("BreakBigBeamText", big, {-300, 45});
    spawner->gasText = text("GasText", big, {300, 45});
    spawner->breakBeamButton = button("BreakBeamButton", bar, {-200, -110}, "btn_charge");
    spawner->adsBreakBeamButton = button("AdsBreakBeamButton", bar, {200, -110}, "btn_advert");
    // The advert's gain sits on the button's lower edge, clear of the screen's buttons below.
    spawner->textinAdsButton =
        text("AdsButtonText", spawner->adsBreakBeamButton->GetGameObject()->GetComponent<ui::RectTransform>(), {0, -70});
    spawner->textinAdsButton->fontSize = 34;
    auto* alerts = ui::CreateRect("GasAlerts", canvas->GetGameObject(), {1080, 200}, {0, 300});
    spawner->startGasAlert = text("StartGasAlert", alerts, {0, 60})->GetGameObject();
    spawner->fuckupGasAlert = text("FuckupGasAlert", alerts, {0, 0})->GetGameObject();
    spawner->alertEffect = text("GasAlertEffect", alerts, {0, -60})->GetGameObject();
    // The gas time the start alert announces; the bar's own gas text runs on beside its bar.
    spawner->bigBeamTimeText =
        text("BigBeamTimeText", spawner->startGasAlert->GetComponent<ui::RectTransform>(), {0, -50});
    for (const auto& object : {spawner->startGasAlert, spawner->fuckupGasAlert, spawner->alertEffect})
        object->SetActive(false);
    bar->GetGameObject()->SetActive(false);
    PinToScreenEdges(canvas->GetGameObject());
}

// The depth bar to the next big beam, with its flasher.
void BuildDepthBar(const BeamSettings& settings) {
    auto* canvas = ui::CreateCanvas("DepthHud", {1080, 1920}, 1.0f, CanvasOrder::kMineHudFront);
    // The whole frame on every screen: the bar at the right edge stays on a narrow one.
    if (auto* scaler = canvas->GetComponent<ui::CanvasScaler>())
        scaler->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::Expand;
    auto* bar = ui::CreateRect("DepthFlasher", canvas->GetGameObject(), {44, 900}, {500, 0});
    auto* flasher = bar->GetGameObject()->AddComponent<ProgressFlasher>();
    flasher->flashStartPercentConfine = settings.depthFlasherThreshold;
    auto* slider = ui::CreateRect("DepthSlider", bar, {44, 900}, {0, 0})->GetGameObject()->AddComponent<ui::Slider>();
    slider->direction = ui::Slider::Direction::BottomToTop;
    flasher->_image = ProgressBarLook(slider);
    // The drill's mark rides on the top of the fill.
    auto* marker = ui::CreateRect("DepthMarker", slider->GetGameObject(), {72, 72}, {0, 0});
    marker->SetAnchors({0.5f, 0}, {0.5f, 0});
    auto* markerImage = ui::AddImage(marker);
    markerImage->SetSprite(GameSprite("depth_marker"));
    markerImage->raycastTarget = false;
    slider->handleRect = engine::Ref<ui::RectTransform>(marker);
    bar->GetGameObject()->AddComponent<Pointer>()->progressSlider = slider;
}

// For a screenshot: a beam stands in the shaft a moment after the game starts or loads.
class OpenBeamOnStart : public engine::Component {
public:
    bool big = false;
    void Start() override {
        Managers::EventManager::LoadGame.Subscribe(this, [this](const OfflineCalcData&) { framesLeft_ = 2; });
        Managers::EventManager::ColdStart.Subscribe(this, [this] { framesLeft_ = 2; });
    }
    void Update() override {
        if (framesLeft_ < 0 || --framesLeft_ > 0) return;
        framesLeft_ = -1;
        Managers::EventManager::BeamSpawnEvent(big, false);
    }

private:
    int framesLeft_ = -1;
};

void OpenBeamFromEnvironment() {
    const bool big = OpenScreenNamed("bigbeam");
    if (!big && !OpenScreenNamed("smallbeam")) return;
    engine::GameObject::Create("OpenBeamOnStart")->AddComponent<OpenBeamOnStart>()->big = big;
}

}  // namespace

BeamsAndLocations BuildBeamsAndLocations(const BeamSettings& settings, const CaveHandles& cave) {
    auto* controller = engine::GameObject::Create("LocationController")->AddComponent<LocationController>();
    BuildLocations(controller, cave);
    auto* spawner = engine::GameObject::Create("BeamSpawner")->AddComponent<BeamSpawner>();
    spawner->bigBeamSpawnPos = settings.bigBeamSpawnPos;
    spawner->smallBeamSpawnPos = settings.smallBeamSpawnPos;
    auto touch = [&cave](size_t k) { return k < cave.debris.touches.size() ? cave.debris.touches[k].Get() : nullptr; };
    // Tap debris bursts from the top of the standing beam, under the drill's bit.
    for (size_t k = 0; k < 2; ++k) {
        const engine::Vector3 at = k == 0 ? settings.smallBeamSpawnPos : settings.bigBeamSpawnPos;
        if (auto* debris = touch(k)) debris->GetGameObject()->SetPosition(at + engine::Vector3{0, settings.beamThickness * 0.5f, 0});
    }
    spawner->smallBeam = BeamTemplate("SmallBeam", settings, "beam_small", touch(0));
    spawner->bigBeam = BeamTemplate("BigBeam", settings, "beam_big", touch(1));
    BuildBeamGrounds(spawner, settings, cave);
    BuildBeamHud(spawner);
    BuildDepthBar(settings);
    OpenBeamFromEnvironment();
    return {controller, spawner};
}

}  // namespace Korvel::Delvmar

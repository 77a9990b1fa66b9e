#include "game/world/mine/BeamsAndLocations.h"

#include <string>

#include "foundation/assets/UICache.h"
#include "game/core/config/GameConfiguration.h"
#include "game/world/beams/Beam.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/hud/Pointer.h"
#include "game/world/hud/ProgressFlasher.h"
#include "game/world/locations/LocationController.h"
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

Beam* BeamTemplate(const std::string& name, const BeamSettings& settings, const std::string& sprite) {
    auto* object = SpriteObject(name, nullptr, GameSprite(sprite + "_0"), 5);
    auto* beam = object->AddComponent<Beam>();
    for (size_t i = 0; i < beam->beamStateSprites.size(); ++i)
        beam->beamStateSprites[i] = GameSprite(sprite + "_" + std::to_string(i));
    beam->beamThickness = settings.beamThickness;
    beam->digAfterBeamCrash = settings.digAfterBeamCrash;
    beam->advBeamEndSpeed = settings.advBeamEndSpeed;
    beam->smallBeamSpeedAfterCrush = settings.smallBeamSpeedAfterCrush;
    object->SetActive(false);
    return beam;
}

void BuildLocations(LocationController* controller) {
    const auto& rows = GameConfigurationManager::Instance().locationData.allLocationArray;
    auto* root = engine::GameObject::Create("Locations");
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        auto* location = engine::GameObject::Create("Location" + n, root)->AddComponent<Location>();
        location->locationBackground = GameSprite("loc_bg_" + n);
        location->firstSideSprite = GameSprite("loc_wall_a_" + n);
        location->secondSideSprite = GameSprite("loc_wall_b_" + n);
        location->locationPreview = GameSprite("loc_preview_" + n);
        controller->locations.emplace_back(location);
    }
    auto* background = SpriteObject("CaveBackground", nullptr, nullptr, 0);
    SpriteObject("CaveBackgroundUpper", background, nullptr, 0);
    SpriteObject("CaveBackgroundLower", background, nullptr, 0);
    controller->backgroundObj = background;
    auto* sides = engine::GameObject::Create("FakeSides");
    SpriteObject("LeftWall", sides, nullptr, 3)->SetLocalPosition({-480.0f, 0.0f, 0.0f});
    SpriteObject("RightWall", sides, nullptr, 3)->SetLocalPosition({480.0f, 0.0f, 0.0f});
    sides->SetActive(false);
    controller->fakeSides = sides;
}

// The beam HUD: hidden until a beam stands.
void BuildBeamHud(BeamSpawner* spawner) {
    auto* canvas = ui::CreateCanvas("BeamHud", {1080, 1920}, 1.0f, 10);
    auto* bar = ui::CreateRect("BeamTapBar", canvas->GetGameObject(), {1080, 360}, {0, -700});
    auto text = [](const std::string& name, ui::RectTransform* parent, engine::Vector2 at) {
        auto* label = ui::CreateRect(name, parent, {400, 80}, at)->GetGameObject()->AddComponent<ui::Text>();
        label->fontSize = 44;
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
    auto* small = ui::CreateRect("SmallBeamContainer", bar, {1080, 120}, {0, 100});
    auto* big = ui::CreateRect("BigBeamContainer", bar, {1080, 120}, {0, 100});
    spawner->beamTapBar = bar->GetGameObject();
    spawner->smallBeamContainer = small->GetGameObject();
    spawner->bigBeamContainer = big->GetGameObject();
    spawner->beamProgress = slider("BeamProgress", small, {0, 0});
    spawner->bigBeamProgress = slider("BigBeamProgress", big, {0, 0});
    spawner->gasProgress = slider("GasProgress", big, {0, -40});
    spawner->breakBeamText = text("BreakBeamText", bar, {0, 40});
    spawner->breakBigBeamText = text("BreakBigBeamText", big, {-300, 40});
    spawner->gasText = text("GasText", big, {300, 40});
    spawner->bigBeamTimeText = text("BigBeamTimeText", big, {300, -80});
    spawner->breakBeamButton = button("BreakBeamButton", bar, {-200, -80}, "btn_charge");
    spawner->adsBreakBeamButton = button("AdsBreakBeamButton", bar, {200, -80}, "btn_shop");
    spawner->textinAdsButton = text("AdsButtonText", spawner->adsBreakBeamButton->GetGameObject()->GetComponent<ui::RectTransform>(), {0, -120});
    auto* alerts = ui::CreateRect("GasAlerts", canvas->GetGameObject(), {1080, 200}, {0, 300});
    spawner->startGasAlert = text("StartGasAlert", alerts, {0, 60})->GetGameObject();
    spawner->fuckupGasAlert = text("FuckupGasAlert", alerts, {0, 0})->GetGameObject();
    spawner->alertEffect = text("GasAlertEffect", alerts, {0, -60})->GetGameObject();
    for (const auto& object : {spawner->startGasAlert, spawner->fuckupGasAlert, spawner->alertEffect})
        object->SetActive(false);
    bar->GetGameObject()->SetActive(false);
}

// The depth bar to the next big beam, with its flasher.
void BuildDepthBar(const BeamSettings& settings) {
    auto* canvas = ui::CreateCanvas("DepthHud", {1080, 1920}, 1.0f, 9);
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

}  // namespace

BeamsAndLocations BuildBeamsAndLocations(const BeamSettings& settings) {
    auto* controller = engine::GameObject::Create("LocationController")->AddComponent<LocationController>();
    BuildLocations(controller);
    auto* spawner = engine::GameObject::Create("BeamSpawner")->AddComponent<BeamSpawner>();
    spawner->bigBeamSpawnPos = settings.bigBeamSpawnPos;
    spawner->smallBeamSpawnPos = settings.smallBeamSpawnPos;
    spawner->smallBeam = BeamTemplate("SmallBeam", settings, "beam_small");
    spawner->bigBeam = BeamTemplate("BigBeam", settings, "beam_big");
    BuildBeamHud(spawner);
    BuildDepthBar(settings);
    return {controller, spawner};
}

}  // namespace Korvel::Delvmar

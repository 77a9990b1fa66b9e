/*
 * Builds the drill of the scene together with the helpers it reports to: level-up labels, a rate
 * caller and, where needed, a component that fits the first parts. BuildDrillScene without
 * arguments reads the settings, lets the other overload create and wire the objects, then applies
 * the atlas pictures and places the drill. At run time the drill calls the labels and the rate
 * caller through its references, while the garage component reacts to the ColdStart and LoadGame
 * events. The storage is found by object name, so it has to exist before the drill is built.
 */
#include "game/standins/DrillStandIns.h"

#include <algorithm>
#include <string>

#include "foundation/assets/UICache.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/rate/RateFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/MainSceneSettings.h"
#include "game/core/state/GameData.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/SkeletonAnimation.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

// Indices outside 0 to 3 are ignored, since there are four label slots. The new level is only
// stored, while the text shows the old one: a call with elementLvl 4 and oldLvl 3 stores 4 and
// shows "3" followed by the localised word. Text and animator are checked separately, so a label
// that lacks one still uses the other.
void StandInUpgradeLabels::StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) {
    if (elementIndex < 0 || elementIndex >= 4) return;
    const auto i = static_cast<size_t>(elementIndex);
    levels[i] = elementLvl;
    if (auto* text = texts[i].Get())
        text->SetText(std::to_string(oldLvl) + " " + DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper));
    if (auto* animator = animators[i].Get()) animator->SetTrigger("ShowLabel");
}

void StandInUpgradeLabels::AddLabelClips(render2d::Animator& animator, float showLabelLength) {
    animator.AddState(render2d::AnimationClip("Hidden", 0.0f));
    // The callback sits at the clip's full length, so the end event is raised when the label has
    // finished showing.
    animator.AddState(render2d::AnimationClip("ShowLabel", showLabelLength))
        .Call(showLabelLength, [](render2d::Animator&) { EventManager::UpgradeAnimationEndEvent(); });
    animator.SetDefaultState("Hidden");
    // The trigger name must match the one StartUpdate sets. The way back to Hidden has no trigger,
    // so nothing else has to reset the label.
    animator.AddTransition({"Hidden", "ShowLabel", "ShowLabel", {}, false});
    animator.AddTransition({"ShowLabel", "Hidden", "", {}, true});
}

void StandInRateCaller::RateCall() {
    // Counted before the feature is looked up, so Calls() gives the number of requests, including
    // those made while no rate feature exists.
    ++calls_;
    auto* feature = FeatureStorageUtils::Get<RateFeature>();
    if (feature == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce("StandInRateCaller", RateFeature::kName, "the rate prompt is not asked for.");
        return;
    }
    feature->TryToOpenRate();
}

void StandInGarage::Awake() {
    EventManager::ColdStart.Subscribe(this, &StandInGarage::ColdStart);
    EventManager::LoadGame.Subscribe(this, &StandInGarage::Load);
}

void StandInGarage::ColdStart() {
    // Passes just the drill bit, ladles and battery; the full set of six parts goes on in Load.
    if (auto* d = drill.Get()) d->SetFirstLvlConfigData(boer.Get(), ladles.Get(), battery.Get());
}

void StandInGarage::Load(const OfflineCalcData&) {
    // Later loads in the same run leave the drill's current parts alone, because firstStart has
    // been cleared by then.
    if (!GameData::firstStart) return;
    if (auto* d = drill.Get()) d->SwapDetailOnLoad(boer.Get(), ladles.Get(), storage.Get(), battery.Get(), engine.Get(), hull.Get());
}

namespace {
// The drill's pictures in the mine from the "game" atlas; without the atlas (headless tests) the
// parts stay undrawn.
void DressDrill(const Drill::DrillScene& scene) {
    auto& cache = GameCore::Graphic::UICache::Instance();
    const auto atlas = cache.TakeAtlas("game");
    if (!atlas) return;
    float scale = 1.0f;
    // A missing selector or a scale below 1 gives 1, so pixelsPerUnit cannot become zero or
    // negative.
    if (auto* selector = cache.TakeSelector("game"))
        scale = std::max(1.0f, static_cast<float>(static_cast<int>(selector->GraphicScale())));
    const auto sprite = [&](const std::string& name) -> ui::SpritePtr {
        ui::SpritePtr found = (*atlas)[name];
        if (!found) return nullptr;
        // The copy keeps the change of pixelsPerUnit away from the atlas's own sprite, which other
        // users may share. A picture 200 pixels wide at scale 2 and one 100 pixels wide at scale 1
        // both come out 100 units wide.
        auto copy = std::make_shared<ui::Sprite>(*found);
        copy->pixelsPerUnit = scale;  // world sizes the same at every graphic scale
        return copy;
    };
    const auto body = sprite("mine_drill_body");
    const auto bit = sprite("mine_drill_bit");
    // The scene's parts and every template, so swapped-in parts look the same.
    const auto dress = [&](engine::GameObject* root) {
        for (auto* r : root->GetComponentsInChildren<render2d::SpriteRenderer>(true)) {
            const std::string& name = r->GetGameObject()->Name();
            if (name == "MiddleHull") r->sprite = body;
            else if (name == "BoerSprite") r->sprite = bit;
            else continue;
            // The hull has the higher order and so covers the part of the bit that overlaps it.
            r->sortingOrder = name == "BoerSprite" ? 10 : 11;
        }
    };
    // The body draws the engine, battery and hull top; only the ladles stand out of it, behind it.
    const auto ladles = [](engine::GameObject* root) {
        for (auto* skeleton : root->GetComponentsInChildren<render2d::SkeletonAnimation>(true)) {
            const std::string& name = skeleton->GetGameObject()->Name();
            if (name != "LeftLadle" && name != "RightLadle") continue;
            skeleton->skeletonDataName = name == "LeftLadle" ? "mine_ladle_left" : "mine_ladle_right";
            skeleton->startingAnimation = "Work";
            // One below the hull's 11, which puts the ladles behind the body.
            skeleton->sortingOrder = 10;
        }
    };
    dress(scene.drill->GetGameObject());
    dress(scene.templates.root);
    ladles(scene.drill->GetGameObject());
    ladles(scene.templates.root);
}
}  // namespace

DrillScenePieces BuildDrillScene() {
    const auto file = engine::Paths::AssetsDir() / "settings" / MainSceneSettings::kFileName;
    // These defaults remain in force when the file cannot be read.
    Drill::DrillSceneSettings settings;
    if (const auto text = engine::ReadFile(file)) {
        std::vector<std::string> problems;
        settings = Drill::DrillSceneSettings::Read(*text, &problems);
        for (const auto& problem : problems) engine::LogWarning(file.string() + ": " + problem + "; its default applies");
    } else {
        engine::LogWarning(file.string() + " cannot be read; the drill's built-in values apply");
    }
    DrillScenePieces pieces = BuildDrillScene(settings, GameConfigurationManager::Instance().detailData);
    // Pictures are applied only on this path; a caller of the overload with explicit settings gets
    // the drill without them.
    DressDrill(pieces.scene);
    // Near the top of the shaft (above the middle of the mine's view), above the resources that rise past it.
    engine::Vector3 place{0, 560, 0};
    // The offset is relative to the camera: one at {0, 280, -10} gives {0, 560, 0}, the same as
    // the fallback. The 10 on z moves the drill off the camera's own plane.
    if (auto* camera = engine::GameObject::Find("MineCamera")) place = camera->Position() + engine::Vector3{0, 280, 10};
    pieces.scene.drill->GetGameObject()->SetPosition(place);
    return pieces;
}

DrillScenePieces BuildDrillScene(const Drill::DrillSceneSettings& settings, const DetailData& details) {
    using engine::GameObject;
    DrillScenePieces pieces;

    GameObject* labelsObject = GameObject::Create("UpgradeLabelCanvas");
    pieces.labels = labelsObject->AddComponent<StandInUpgradeLabels>();
    for (size_t i = 0; i < 4; ++i) {
        GameObject* label = GameObject::Create("UpgradeLabel" + std::to_string(i), labelsObject);
        pieces.labels->texts[i] = label->AddComponent<ui::Text>();
        auto* animator = label->AddComponent<render2d::Animator>();
        StandInUpgradeLabels::AddLabelClips(*animator, settings.labelClip);
        pieces.labels->animators[i] = animator;
    }
    pieces.rate = GameObject::Create("RateManager")->AddComponent<StandInRateCaller>();

    pieces.scene = Drill::BuildDrill(settings, details);
    Drill::Drill* drill = pieces.scene.drill;
    drill->upgradeLabelCanvas = pieces.labels;
    drill->rateManager = pieces.rate;
    // When no such object is found, the drill's storage reference is left as BuildDrill set it.
    if (GameObject* storage = GameObject::Find("StorageController"))
        drill->storageController = storage->GetComponent<StorageController>();

    // Only while the scene has no garage of its own.
    const auto& t = pieces.scene.templates;
    // Every template list must have an entry because front() is called on all six below. If one is
    // empty, pieces.garage stays null even though the scene has no garage.
    if (GameObject::Find("Garage") == nullptr && !t.boer.empty() && !t.ladles.empty() && !t.storage.empty() &&
        !t.battery.empty() && !t.engine.empty() && !t.hull.empty()) {
        pieces.garage = GameObject::Create("StandInGarage")->AddComponent<StandInGarage>();
        pieces.garage->drill = drill;
        pieces.garage->boer = t.boer.front();
        pieces.garage->ladles = t.ladles.front();
        pieces.garage->storage = t.storage.front();
        pieces.garage->battery = t.battery.front();
        pieces.garage->engine = t.engine.front();
        pieces.garage->hull = t.hull.front();
    }
    return pieces;
}

}  // namespace Korvel::Delvmar

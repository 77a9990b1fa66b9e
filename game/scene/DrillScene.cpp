#include "game/scene/DrillScene.h"

#include <algorithm>
#include <string>

#include "foundation/assets/UICache.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drill/Drill.h"
#include "game/core/loop/MainSceneSettings.h"
#include "game/core/storage/StorageController.h"
#include "game/world/adapters/DrillServices.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

namespace {
// The drill's pictures in the mine from the "game" atlas; without the atlas (headless tests) the
// parts stay undrawn.
void DressDrill(const Drill::DrillScene& scene) {
    auto& cache = GameCore::Graphic::UICache::Instance();
    const auto atlas = cache.TakeAtlas("game");
    if (!atlas) return;
    float scale = 1.0f;
    if (auto* selector = cache.TakeSelector("game"))
        scale = std::max(1.0f, static_cast<float>(static_cast<int>(selector->GraphicScale())));
    const auto sprite = [&](const std::string& name) -> ui::SpritePtr {
        ui::SpritePtr found = (*atlas)[name];
        if (!found) return nullptr;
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
            skeleton->sortingOrder = 10;
        }
    };
    dress(scene.drill->GetGameObject());
    dress(scene.templates.root);
    ladles(scene.drill->GetGameObject());
    ladles(scene.templates.root);
}
}  // namespace

Drill::DrillScene BuildDrillScene(StorageController* storage, const render2d::Camera* mineCamera) {
    const auto file = engine::Paths::AssetsDir() / "settings" / MainSceneSettings::kFileName;
    Drill::DrillSceneSettings settings;
    if (const auto text = engine::ReadFile(file)) {
        std::vector<std::string> problems;
        settings = Drill::DrillSceneSettings::Read(*text, &problems);
        for (const auto& problem : problems) engine::LogWarning(file.string() + ": " + problem + "; its default applies");
    } else {
        engine::LogWarning(file.string() + " cannot be read; the drill's built-in values apply");
    }
    Drill::DrillScene scene = Drill::BuildDrill(settings, GameConfigurationManager::Instance().detailData);
    DressDrill(scene);
    UseWorldDrillServices(*scene.drill, settings.labelClip);
    scene.drill->storageController = storage;
    // Near the top of the shaft (above the middle of the mine's view), above the resources that rise past it.
    engine::Vector3 place{0, 560, 0};
    if (mineCamera != nullptr) place = mineCamera->GetGameObject()->Position() + engine::Vector3{0, 280, 10};
    scene.drill->GetGameObject()->SetPosition(place);
    return scene;
}

}  // namespace Korvel::Delvmar

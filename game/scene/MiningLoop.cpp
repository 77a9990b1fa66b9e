/*
 * Creates the objects of the mining loop in the scene being built and ties them together: storage,
 * depth counter, battery and loop controller. The overload that takes only links reads the
 * settings file and passes it to the other, which does the building. The links decide which parts
 * are taken from the caller and which are made here. References run both ways between the loop
 * controller and its parts, so the back references are set at the end, once the controller
 * component exists.
 */
#include "game/scene/MiningLoop.h"

#include <string>

#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/storage/StorageController.h"
#include "game/core/timers/TimerUnitWithAnimationController.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

MiningLoopPieces BuildMiningLoop(const MiningLoopLinks& links) {
    return BuildMiningLoop(ReadMainSceneSettings(engine::Paths::AssetsDir() / "settings" / MainSceneSettings::kFileName),
                           links);
}

MiningLoopPieces BuildMiningLoop(const MainSceneSettings& settings, const MiningLoopLinks& links) {
    using engine::GameObject;
    MiningLoopPieces pieces;
    pieces.storage = links.storage;
    // From here on the storage is set, which the callback assignment further down relies on
    // because it dereferences the pointer unchecked.
    if (pieces.storage == nullptr) pieces.storage = GameObject::Create("StorageController")->AddComponent<StorageController>();

    // The loop controller's object comes first so the battery and the counter can point at it;
    // its component is added last.
    GameObject* loopObject = GameObject::Create("GameController");
    // Stays null when the caller brings its own window, and that null is then what the loop
    // controller receives.
    GameObject* roulette = nullptr;
    if (links.ownRouletteWindow) {
        roulette = GameObject::Create("RouletteWindow", loopObject);
        roulette->SetActive(false);
    }
    GameObject* blocking = GameObject::Create("BlockingTouchArea", loopObject);
    blocking->SetActive(false);

    GameObject* counter = GameObject::Create("DepthCounter");
    auto* depth = counter->AddComponent<DeepController>();
    depth->newUnitPos = settings.newUnitPos;
    depth->fakeUnitPos = settings.fakeUnitPos;
    // The flag is part of the loop condition, so with it off no cell is made and unitList gets no
    // entries.
    for (int i = 0; links.ownDepthDigitsAndBattery && i < settings.digitCells; ++i) {
        GameObject* cell = GameObject::Create("Unit" + std::to_string(i), counter);
        // Unit0 sits at the counter's origin and later cells step to the left: a newUnitPos of 30
        // gives x = 0, -30, -60.
        cell->SetLocalPosition({-settings.newUnitPos * static_cast<float>(i), 0, 0});
        cell->AddComponent<ui::Image>();
        auto* text = cell->AddComponent<ui::Text>();
        text->SetText("0");
        depth->unitList.emplace_back(text);
    }
    if (links.ownDepthDigitsAndBattery) {
        GameObject* roll = GameObject::Create("FakeUnit", counter);
        roll->SetActive(false);
        roll->AddComponent<ui::Image>();
        depth->fakeUnit = roll->AddComponent<ui::Text>();
        roll->AddComponent<render2d::Animator>()->AddState(
            TimerUnitWithAnimationController::SlideDownClip(settings.slideDownClip));
        roll->AddComponent<TimerUnitWithAnimationController>();
    }
    pieces.depth = depth;

    GameObject* battery = GameObject::Create("PowerController");
    auto* power = battery->AddComponent<PowerController>();
    power->chargePerTapMultiplier = settings.chargePerTapMultiplier;
    if (links.ownDepthDigitsAndBattery) power->powerElement = GameObject::Create("PowerElement", battery);
    GameObject* tremor = GameObject::Create("TremorAlert", battery);
    auto* animator = tremor->AddComponent<render2d::Animator>();
    animator->AddState(render2d::AnimationClip("Idle", 0.0f));
    animator->AddState(render2d::AnimationClip("ChargeBatteryWhenStorageIsFull", settings.chargeBatteryClip));
    power->tremorAlertAnimator = animator;
    pieces.power = power;

    auto* game = loopObject->AddComponent<GameController>();
    game->caveController = engine::Ref<engine::Component>(links.cave);
    game->deepController = depth;
    game->stoneEmitter = engine::Ref<engine::GameObject>(links.stones);
    game->storageController = pieces.storage;
    // A restored storage lists the kinds known at the restored depth through the loop.
    pieces.storage->createKnownListInStorage = [loop = engine::Ref<GameController>(game)] {
        if (auto* g = loop.Get()) g->CreateKnownListInStorage();
    };
    game->rouletteWindow = roulette;
    game->blockingTouchArea = blocking;
    depth->gameController = game;
    power->gameController = game;
    pieces.game = game;
    return pieces;
}

}  // namespace Korvel::Delvmar

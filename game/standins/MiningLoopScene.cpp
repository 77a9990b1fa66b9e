/*
 * Builds a mining loop that can run by itself, adding a cave, notifications, and a location
 * controller, beam spawner and shop where the scene has none. The overload without arguments reads
 * the settings file and passes the values to the other, which creates the objects and wires them.
 * Existing pieces are found by object name, so whatever should be reused must be in the scene
 * before this runs. The loop controller's component is added after the other parts, and the
 * references back to it are filled in last.
 */
#include "game/standins/MiningLoopScene.h"

#include <string>

#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/storage/StorageController.h"
#include "game/core/timers/TimerUnitWithAnimationController.h"
#include "game/standins/StandInCave.h"
#include "game/standins/StandInNotifications.h"
#include "game/standins/StandInSceneSavers.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// Two levels of fallback apply: an unreadable file gives a default-constructed MainSceneSettings,
// while a readable one with bad entries keeps its good values and logs one warning per problem.
MainSceneSettings ReadMainSceneSettings(const std::filesystem::path& file) {
    const auto text = engine::ReadFile(file);
    if (!text) {
        engine::LogWarning(file.string() + " cannot be read; the scene's built-in values apply");
        return {};
    }
    std::vector<std::string> problems;
    MainSceneSettings settings = MainSceneSettings::Read(*text, &problems);
    for (const auto& problem : problems) engine::LogWarning(file.string() + ": " + problem + "; its default applies");
    return settings;
}

MiningLoopPieces BuildMiningLoop() {
    return BuildMiningLoop(ReadMainSceneSettings(engine::Paths::AssetsDir() / "settings" / MainSceneSettings::kFileName));
}

MiningLoopPieces BuildMiningLoop(const MainSceneSettings& settings) {
    using engine::GameObject;
    MiningLoopPieces pieces;
    GameObject::Create("NotificationsManager")->AddComponent<StandInNotifications>();
    pieces.cave = GameObject::Create("CaveController")->AddComponent<StandInCave>();

    GameObject* storageObject = GameObject::Find("StorageController");
    // An object of that name without the component is treated like a missing one, so
    // pieces.storage is set after the next line in either case.
    pieces.storage = storageObject != nullptr ? storageObject->GetComponent<StorageController>() : nullptr;
    if (pieces.storage == nullptr) pieces.storage = GameObject::Create("StorageController")->AddComponent<StorageController>();

    // The loop controller's object comes first so the battery and the counter can point at it;
    // its component is added last.
    GameObject* loopObject = GameObject::Create("GameController");
    // Unlike the two objects after it, the emitter is left active.
    GameObject* stones = GameObject::Create("StoneEmitter", loopObject);
    GameObject* roulette = GameObject::Create("RouletteWindow", loopObject);
    roulette->SetActive(false);
    GameObject* blocking = GameObject::Create("BlockingTouchArea", loopObject);
    blocking->SetActive(false);

    GameObject* counter = GameObject::Create("DepthCounter");
    auto* depth = counter->AddComponent<DeepController>();
    depth->newUnitPos = settings.newUnitPos;
    depth->fakeUnitPos = settings.fakeUnitPos;
    for (int i = 0; i < settings.digitCells; ++i) {
        GameObject* cell = GameObject::Create("Unit" + std::to_string(i), counter);
        // Cells go leftwards from the counter's origin, so index 0 is the rightmost digit. With
        // newUnitPos 30 and three cells, x is 0, -30 and -60.
        cell->SetLocalPosition({-settings.newUnitPos * static_cast<float>(i), 0, 0});
        cell->AddComponent<ui::Image>();
        auto* text = cell->AddComponent<ui::Text>();
        text->SetText("0");
        // The order of unitList follows the cell index, which keeps entry i matched with the
        // object "Unit" + i.
        depth->unitList.emplace_back(text);
    }
    GameObject* roll = GameObject::Create("FakeUnit", counter);
    // Hidden from the start, so the rolling digit does not cover the real ones before it is
    // needed.
    roll->SetActive(false);
    roll->AddComponent<ui::Image>();
    depth->fakeUnit = roll->AddComponent<ui::Text>();
    roll->AddComponent<render2d::Animator>()->AddState(TimerUnitWithAnimationController::SlideDownClip(settings.slideDownClip));
    roll->AddComponent<TimerUnitWithAnimationController>();
    pieces.depth = depth;

    GameObject* battery = GameObject::Create("PowerController");
    auto* power = battery->AddComponent<PowerController>();
    // The tuning value comes from the settings, so the battery's charge per tap can be changed
    // without touching code.
    power->chargePerTapMultiplier = settings.chargePerTapMultiplier;
    power->powerElement = GameObject::Create("PowerElement", battery);
    GameObject* tremor = GameObject::Create("TremorAlert", battery);
    auto* animator = tremor->AddComponent<render2d::Animator>();
    animator->AddState(render2d::AnimationClip("Idle", 0.0f));
    // The clip's length comes from the settings, but its name is fixed here; code that plays the
    // state by name depends on this spelling.
    animator->AddState(render2d::AnimationClip("ChargeBatteryWhenStorageIsFull", settings.chargeBatteryClip));
    power->tremorAlertAnimator = animator;
    pieces.power = power;

    // Only while the scene has no location controller or beam spawner of its own (one saver per list).
    StandInLocationController* location = nullptr;
    // The pointer stays null when the scene has its own controller, and the check near the end
    // then leaves that one's references untouched.
    if (GameObject::Find("LocationController") == nullptr)
        location = GameObject::Create("LocationController")->AddComponent<StandInLocationController>();
    if (GameObject::Find("BeamSpawner") == nullptr) GameObject::Create("BeamSpawner")->AddComponent<StandInBeamSpawner>();
    // Only while the scene has no shop of its own (one "Shop" saves "SHP").
    if (GameObject::Find("Shop") == nullptr) GameObject::Create("Shop")->AddComponent<StandInShop>();

    // The component goes on the object made at the start, so the window and touch area created
    // under it are already its children.
    auto* game = loopObject->AddComponent<GameController>();
    game->caveController = pieces.cave;
    game->deepController = depth;
    game->stoneEmitter = stones;
    game->storageController = pieces.storage;
    // A restored storage lists the kinds known at the restored depth through the loop.
    pieces.storage->createKnownListInStorage = [loop = engine::Ref<GameController>(game)] {
        if (auto* g = loop.Get()) g->CreateKnownListInStorage();
    };
    game->rouletteWindow = roulette;
    game->blockingTouchArea = blocking;
    // These back references could not be set earlier, because the counter and battery were built
    // before the component existed.
    depth->gameController = game;
    power->gameController = game;
    if (location != nullptr) location->gameController = game;
    pieces.game = game;
    return pieces;
}

}  // namespace Korvel::Delvmar

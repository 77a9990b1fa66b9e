#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/core/drop/Booster.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/Loot.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/loop/ILoopSpawner.h"
#include "game/core/loot/TapEffectBases.h"
#include "game/core/state/Confines.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Korvel::Delvmar {

class GameController;
class GameConfigurationManager;

// The one component that puts tappable objects into the cave: the resource stream past the drill,
// fields of resources (new game, first load, barrel), the refill after time away, and on the spawn
// timers' events a chest, a box, a booster or the brilliant. Every object is a copy of a template,
// made a child of this object; the configured values go into the templates once at the start.
class Spawner : public engine::Component, public ILoopSpawner {
public:
    static constexpr float kMinStreamSpeed = 7.0f;
    static constexpr float kRefillTop = 2000.0f;
    static constexpr int64_t kMaxFieldRows = 10000;

    engine::Vector2 resTapAreaWithClickBoost{220.0f, 220.0f};
    engine::Vector2 resTapAreaWithoutClickBoost{140.0f, 140.0f};
    float yDestroyLootPosition = 2000.0f;
    engine::Ref<engine::GameObject> bigChestButton;
    engine::Ref<GameController> gameController;
    Confines confines{-10.0f, 150.0f, -450.0f, 450.0f};
    std::vector<engine::Ref<Drop::Loot>> lootResObjects;  // one per "Resources" row
    std::vector<engine::Ref<Drop::Chest>> lootChestObjects;
    std::vector<engine::Ref<Drop::Booster>> boosterObjects;  // one per "Boosters" row
    engine::Ref<engine::GameObject> boxWithResources;
    engine::Ref<engine::GameObject> uniqRes;
    engine::Ref<SpawnResPointBase> spawnResPointLeft, spawnResPointRight;
    // Runs first in the start step: the scene links what was built after the spawner.
    std::function<void(Spawner&)> onSceneStart;

    float resSpawnDivider = 0.0f;
    float smallChestGameTime = 0.0f;
    float resBoxGameTime = 0.0f;
    float resSpawnDelay = 0.0f;
    bool pause = false;
    bool clickBoostIsActive = false;
    std::vector<engine::Ref<Drop::Loot>> lootSpawnList;  // at most three, deepest first
    engine::Ref<Drop::Loot> lastSpawnBoost;
    float caveSpeed = 0.0f;

    void Awake() override;
    void Start() override;
    void Update() override;

    const std::vector<engine::Ref<Drop::Loot>>& GetResLootObjects() const { return lootResObjects; }

    // ILoopSpawner: a full field at a new game and at the first load of a run.
    void ResFieldGenerator(bool full) override;
    void CheckRedyLoot() override;
    std::vector<Drop::Loot*> AppearedResources() const override;
    void SetResSpawnDelay(double speed) override { SetSpeedForDependence(static_cast<float>(speed)); }

    void ResFieldGenerator(int countGeneration);
    void SetSpeedForDependence(float speed) { resSpawnDelay = speed; }
    void SetResDataOnKm(const std::vector<float>& resInfo);
    void ClickBoost(bool isActive);
    void ChestSpawn();
    void ResBoxSpawn();
    void SpawnUniqRes();
    void BoosterSpawner();
    void SpawnBigChest();
    void Load(const OfflineCalcData& ocd);
    void CalcAFKTranslate();

private:
    void SetConfig(const GameConfigurationManager& config);
    engine::Routine ResourceStream();
    // A copy of the template as this object's child at (x, y, 1), removing itself at the top.
    engine::GameObject* Place(const engine::GameObject* original, float x, float y);
    engine::GameObject* PlaceAtRandom(const engine::GameObject* original);
    // A resource of the spawn list; null when the list is empty.
    engine::GameObject* SpawnResource(float x, float y);
    Drop::Loot* RandomSpawnLoot() const;
    // Rows of a fill from `from` up to below `below`, one divider apart (bounded).
    int64_t Rows(float from, float below) const;

    std::vector<engine::Ref<Drop::Loot>> appeared_;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/core/drill/DrillScene.h"
#include "game/core/drill/IRateCaller.h"
#include "game/core/drill/IUpgradeLabels.h"
#include "game/core/drop/Loot.h"
#include "game/core/storage/StorageController.h"
#include "tests/game/core/loop/LoopFixture.h"

namespace drilltest {

using namespace looptest;
using namespace Korvel::Delvmar::Drill;
using TheDrill = Korvel::Delvmar::Drill::Drill;

class FakeLabels : public engine::Component, public Korvel::Delvmar::IUpgradeLabels {
public:
    void StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) override {
        calls.emplace_back(elementIndex, elementLvl, oldLvl);
    }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> calls;
};

class FakeRate : public engine::Component, public Korvel::Delvmar::IRateCaller {
public:
    void RateCall() override { ++calls; }
    int calls = 0;
};

// The loop on the shipped configuration, a storage knowing one kind (each income credits it and
// announces the fill once) and the drill built as the scene builds it.
class DrillTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        MakeLoop();
        game->GetGameObject()->SetTag("GameController");
        storage = engine::GameObject::Create("StorageController")->AddComponent<StorageController>();
        // The kind's template, inactive as the scene's are: a live loot would scroll off and go.
        auto* stone = engine::GameObject::Create("Stone")->AddComponent<Drop::Loot>();
        stone->GetGameObject()->SetActive(false);
        stone->type = LootType::Stone;
        stone->lootCount = 1;
        stone->lootPrice = 1;
        stone->isUnlock = true;
        storage->AddKnownRes(stone);
        game->storageController = storage;
        EventManager::FullStorage.Subscribe([this](int32_t) { ++incomes; });
        details = GameConfigurationManager::Instance().detailData;
        scene = BuildDrill(settings, details);
        drill = scene.drill;
        drill->storageController = storage;
        labels = engine::GameObject::Create("Labels")->AddComponent<FakeLabels>();
        rate = engine::GameObject::Create("Rate")->AddComponent<FakeRate>();
        drill->upgradeLabelCanvas = labels;
        drill->rateManager = rate;
        // The loop's start: paused until the drill is placed.
        Frame(0.0);
        incomes = 0;
    }
    void Seconds(double seconds, double dt = 0.125) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        Frames(frames, dt);
    }

    DrillSceneSettings settings;
    DetailData details;
    DrillScene scene;
    TheDrill* drill = nullptr;
    StorageController* storage = nullptr;
    FakeLabels* labels = nullptr;
    FakeRate* rate = nullptr;
    int incomes = 0;
};

}  // namespace drilltest

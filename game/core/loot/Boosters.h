#pragma once

#include <cstdint>

#include "game/core/drop/Booster.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"

namespace Korvel::Delvmar::Drop {

// The barrel: its fourth tap raises PickUpBarrel (a new field of resources) and removes it.
class Barrel : public engine::Component {
public:
    static constexpr const char* kTapClip = "BarrelAnimation";

    engine::Ref<render2d::Animator> animator;
    int32_t barrelHp = 4;

    void Awake() override;
    void ClickonBarrel();
};

// The gold booster: while it runs every resource on screen and every new one turns gold. A second
// one taken meanwhile extends the running one instead of starting again.
class GoldBooster : public engine::Component {
public:
    engine::Ref<engine::GameObject> spawner;
    double workTime = 0.0;  // seconds left

    void UseGoldBoost(float time, engine::GameObject* spawnerObject);
    void Update() override;

private:
    void ConvertResToGold();
    bool running_ = false;
};

// The wild farm: for its work time taps go to the wild-farm storage, even with a full storage.
// Its tap starts it (the loot's own tap does not know the farm).
class WildFarm : public engine::Component {
public:
    bool startBoost = false;
    float time = 0.0f;  // seconds left

    WildFarm() { RegisterMessage("PickUp", &WildFarm::OnTap); }

    void ActivateWildFarmBooster(const Booster* booster);
    void Update() override;

private:
    void OnTap();
};

// Hides a used drop: it can no longer be seen or tapped.
void HideDrop(engine::GameObject* drop);

}  // namespace Korvel::Delvmar::Drop

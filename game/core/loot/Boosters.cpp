/*
 * Runs the drops that act over several taps or frames: a barrel that counts taps down, and two
 * timed boosters. A used booster is hidden but not destroyed, because its own Update has to count
 * the remaining time. While it runs, a flag in GameData marks the effect as active; when time is
 * up, Update clears the flag and then destroys the object.
 */
#include "game/core/loot/Boosters.h"

#include "game/core/drop/Loot.h"
#include "game/core/drop/PointerOverUI.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Time.h"
#include "platform/render2d/BoxCollider2D.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar::Drop {

using Managers::EventManager;

void HideDrop(engine::GameObject* drop) {
    if (auto* renderer = drop->GetComponent<render2d::SpriteRenderer>()) renderer->SetEnabled(false);
    if (auto* box = drop->GetComponent<render2d::BoxCollider2D>()) box->SetEnabled(false);
}

void Barrel::Awake() {
    if (!animator) animator = GetComponent<render2d::Animator>();
}

void Barrel::ClickonBarrel() {
    --barrelHp;
    if (auto* a = animator.Get(); a != nullptr && a->HasState(kTapClip)) a->Play(kTapClip, -1, 0.0f);
    if (barrelHp > 0) return;
    // Once: later taps of the same frame find the object going.
    if (GetGameObject()->IsDestroying()) return;
    EventManager::PickUpBarrelEvent();
    engine::Destroy(GetGameObject());
}

void GoldBooster::UseGoldBoost(float time, engine::GameObject* spawnerObject) {
    if (running_) return;
    // This drop hands its time to the running booster through the event and goes. It has not
    // subscribed itself, so it does not hear its own call: 10 seconds left plus a second drop of
    // 15 gives 25.
    if (GameData::goldBoosterIsActive) {
        EventManager::PickUpSecondBoosterEvent(time);
        engine::Destroy(GetGameObject());
        return;
    }
    running_ = true;
    spawner = spawnerObject;
    workTime = time;
    HideDrop(GetGameObject());
    GameData::goldBoosterIsActive = true;
    // Bound to this component: a booster that is gone hears nothing.
    EventManager::ReloadTick.Subscribe(this, [this](double t) { workTime -= t; });
    EventManager::PickUpSecondBooster.Subscribe(this, [this](double t) { workTime += t; });
    // Converts what is already among the spawner's children; with no spawner the timer still runs.
    ConvertResToGold();
}

void GoldBooster::ConvertResToGold() {
    auto* parent = spawner.Get();
    if (parent == nullptr) return;
    for (engine::GameObject* child : parent->Children()) {
        if (!child->CompareTag(Loot::kResourceTag)) continue;
        if (auto* loot = child->GetComponent<Loot>()) loot->ResToGold();
    }
}

void GoldBooster::Update() {
    // Destroy may leave the object in place for the rest of the frame, so a booster already going
    // is skipped.
    if (!running_ || GetGameObject()->IsDestroying()) return;
    workTime -= engine::Time::DeltaTime();
    if (workTime > 0.0) return;
    // Cleared before the object goes, so that the next gold drop starts its own run instead of
    // extending this one.
    GameData::goldBoosterIsActive = false;
    running_ = false;
    engine::Destroy(GetGameObject());
}

void WildFarm::OnTap() {
    // A second tap must not restart the timer, and a tap that lands on the interface is not meant
    // for the drop.
    if (startBoost || PointerOverUI::IsOver()) return;
    ActivateWildFarmBooster(GetComponent<Booster>());
}

void WildFarm::ActivateWildFarmBooster(const Booster* booster) {
    // Without a Booster there is no work time to run on, so nothing changes and the drop stays
    // visible.
    if (booster == nullptr) return;
    GameData::wildFarmMode = true;
    HideDrop(GetGameObject());
    startBoost = true;
    time = booster->workTime;
    EventManager::WildFarmBoostUsedEvent(booster->multiplier, booster->workTime);
}

void WildFarm::Update() {
    if (!startBoost) return;
    time -= static_cast<float>(engine::Time::DeltaTime());
    if (time > 0.0f) return;
    // Resetting startBoost makes later Updates return at once, so the stop event is raised once
    // per run.
    startBoost = false;
    time = 0.0f;
    GameData::wildFarmMode = false;
    EventManager::WildFarmBoostStopEvent();
    engine::Destroy(GetGameObject());
}

}  // namespace Korvel::Delvmar::Drop

/*
 * Runs a burst of coins from a start point to a target and calls an end action when the burst is
 * over. Spawn creates a coin and gives it a scatter point, and StepCoin moves it through Scatter,
 * Rest and Fly. Update steps the coins, drops the finished ones and spawns the next when its delay
 * has passed. Finish follows only when no more coins are due and the list is empty.
 */
#include "game/world/popups/MoveCoin.h"

#include <cmath>
#include <utility>

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

namespace {
constexpr float kArrived = 0.001f;
}

void MoveCoin::StartMoveCoinAnimation(Block<> action, float count) {
    endAction = std::move(action);
    coinCount = count;
    coins.clear();
    spawned_ = 0;
    untilNext_ = 0.0f;
    running_ = true;
    if (!(coinCount >= 0.0f)) {  // negative or NaN: no coin at all
        Finish();
        return;
    }
    Spawn();
}

void MoveCoin::Spawn() {
    engine::GameObject* start = coinStartPosition.Get();
    engine::GameObject* coin = nullptr;
    if (coinTemplate) coin = engine::Instantiate(coinTemplate.Get(), start);
    else coin = engine::GameObject::Create("Coin", start);
    if (start != nullptr) coin->SetPosition(start->Position());
    coin->SetActive(true);
    const engine::Vector3 at = coin->Position();
    Coin entry;
    entry.object = coin;
    // Each axis is drawn separately around the start point, so the default range is a square. Its
    // corner (60, 60) is about 85 units away, which takes roughly 0.14 s at speed 600.
    entry.scatter = {at.x + engine::Random::Range(minSpawnRange.x, maxSpawnRange.x),
                     at.y + engine::Random::Range(minSpawnRange.y, maxSpawnRange.y), 0.0f};
    coins.push_back(entry);
    ++spawned_;
    untilNext_ = spawnDelay;
    // The coin's first step happens in the frame it appears.
    StepCoin(coins.back(), static_cast<float>(engine::Time::DeltaTime()));
}

bool MoveCoin::MoveToPosition(engine::GameObject* coin) const {
    // A missing target counts as arrival. Otherwise the coin would never leave the list and the
    // end action would never run.
    if (coin == nullptr || !coinTarget) return true;
    const engine::Vector3 target = coinTarget->Position();
    // Scaled by frame time: at 60 frames a second the default speed of 2400 gives steps of 40
    // units.
    const float step = static_cast<float>(engine::Time::DeltaTime()) * coinSpeed;
    coin->SetPosition(engine::Vector3::MoveTowards(coin->Position(), target, step));
    return engine::Vector3::Distance(coin->Position(), target) < kArrived;
}

bool MoveCoin::MoveToSpawnPosition(engine::GameObject* coin, engine::Vector3 targetPos) const {
    if (coin == nullptr) return true;
    const float step = static_cast<float>(engine::Time::DeltaTime()) * coinToPositionSpeed;
    coin->SetPosition(engine::Vector3::MoveTowards(coin->Position(), targetPos, step));
    return engine::Vector3::Distance(coin->Position(), targetPos) < kArrived;
}

void MoveCoin::StepCoin(Coin& coin, float dt) const {
    engine::GameObject* go = coin.object.Get();
    if (go == nullptr) return;
    switch (coin.phase) {
        case Phase::Scatter:
            if (MoveToSpawnPosition(go, coin.scatter)) {
                // At most one phase change happens per step, so the rest starts counting down with
                // the coin's next step.
                coin.phase = Phase::Rest;
                coin.rest = stopOnSpawnPositionDelay;
            }
            break;
        case Phase::Rest:
            coin.rest -= dt;
            if (coin.rest <= 0.0f) coin.phase = Phase::Fly;
            break;
        case Phase::Fly:
            if (MoveToPosition(go)) {
                engine::Destroy(go);
                coin.object = nullptr;
            }
            break;
    }
}

void MoveCoin::Update() {
    if (!running_) return;
    const float dt = static_cast<float>(engine::Time::DeltaTime());
    for (auto& coin : coins) StepCoin(coin, dt);
    // Arrived coins and coins someone else destroyed leave the list alike.
    std::erase_if(coins, [](const Coin& c) { return !c.object || c.object->IsDestroying(); });
    // The comparison includes equality, which gives the extra coin: with coinCount 2 it holds for
    // 1 and 2 spawned and fails at 3. At most one coin spawns here per frame, after the loop
    // above, so the new coin is not stepped twice.
    if (static_cast<float>(spawned_) <= coinCount) {
        untilNext_ -= dt;
        if (untilNext_ <= 0.0f) Spawn();
        return;
    }
    if (coins.empty()) Finish();
}

void MoveCoin::Finish() {
    // The state is cleared and the action moved out before the call, so the action may itself
    // start a new animation without having it overwritten here.
    running_ = false;
    Block<> action = std::move(endAction);
    endAction = nullptr;
    if (action) action();
}

}  // namespace Korvel::Delvmar

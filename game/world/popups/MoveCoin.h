#pragma once

#include <vector>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// Coins burst from a start point, scatter, rest and fly one after another to a target; the end
// action runs once the last coin has arrived. Coins are copies of the template made under the
// start point; a coin destroyed by someone else counts as arrived.
class MoveCoin : public engine::Component {
public:
    engine::Vector2 minSpawnRange{-60, -60};
    engine::Vector2 maxSpawnRange{60, 60};
    engine::Ref<engine::GameObject> coinTarget;
    engine::Ref<engine::GameObject> coinStartPosition;
    engine::Ref<engine::GameObject> coinTemplate;
    float coinSpeed = 2400.0f;
    float coinToPositionSpeed = 600.0f;
    float stopOnSpawnPositionDelay = 0.2f;
    float spawnDelay = 0.05f;
    float coinCount = 0.0f;
    Block<> endAction;

    // floor(coinCount) + 1 coins, the first within this call; none for a negative count, and then
    // the end action runs within this call.
    void StartMoveCoinAnimation(Block<> endAction, float coinCount);
    // One frame's flight step toward the target; true once within 0.001.
    bool MoveToPosition(engine::GameObject* coin) const;
    // One frame's scatter step toward targetPos; true once within 0.001.
    bool MoveToSpawnPosition(engine::GameObject* coin, engine::Vector3 targetPos) const;

    size_t CoinsOnTheWay() const { return coins.size(); }
    int SpawnedCount() const { return spawned_; }
    bool Running() const { return running_; }

    void Update() override;

private:
    enum class Phase { Scatter, Rest, Fly };
    struct Coin {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 scatter;
        Phase phase = Phase::Scatter;
        float rest = 0.0f;
    };
    void Spawn();
    void StepCoin(Coin& coin, float dt) const;
    void Finish();

    std::vector<Coin> coins;
    bool running_ = false;
    int spawned_ = 0;
    float untilNext_ = 0.0f;
};

}  // namespace Korvel::Delvmar

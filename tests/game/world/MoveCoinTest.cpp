/*
 * Checks the coin flight of MoveCoin: coins are spawned one after another at the start object,
 * rest, then fly to the target. The end callback runs once, when no coin is left on the way,
 * whether the coins arrived or were destroyed. The fixture fixes the delays and speed so that
 * frame counts can be worked out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/world/popups/MoveCoin.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

class CoinFly : public gametest::GameTest {
protected:
    engine::GameObject* start = nullptr;
    engine::GameObject* target = nullptr;
    MoveCoin* mover = nullptr;
    int ended = 0;

    void SetUp() override {
        GameTest::SetUp();
        start = engine::GameObject::Create("Start");
        target = engine::GameObject::Create("Target");
        target->SetPosition({0, 100, 0});
        mover = engine::GameObject::Create("Coins")->AddComponent<MoveCoin>();
        mover->coinStartPosition = start;
        mover->coinTarget = target;
        // A zero spawn range puts each coin exactly on the start, so the flight is 100 units long
        // and takes 1 s at the speed set below.
        mover->minSpawnRange = mover->maxSpawnRange = {0, 0};
        mover->spawnDelay = 0.01f;
        mover->stopOnSpawnPositionDelay = 0.5f;
        mover->coinSpeed = 100.0f;
    }
    void Fly(float count) {
        mover->StartMoveCoinAnimation([this] { ++ended; }, count);
    }
};

TEST_F(CoinFly, MakesTheWholeCountPlusOneAndEndsWithinTheCallForANegativeCount) {
    struct Case {
        float count;
        size_t coins;
    };
    // The fraction is dropped before one is added: 2.5 gives 2 + 1 = 3 coins. For -1 no coin is
    // made, and the callback has already run when Fly returns.
    for (const Case c : {Case{10, 11}, Case{0, 1}, Case{2.5f, 3}, Case{-1, 0}}) {
        ended = 0;
        Fly(c.count);
        if (c.coins == 0) {
            EXPECT_EQ(ended, 1) << c.count;
            EXPECT_EQ(mover->CoinsOnTheWay(), 0u);
            EXPECT_FALSE(mover->Running());
            continue;
        }
        // 0.4 s is enough to spawn 11 coins and still shorter than the 0.5 s rest.
        Frames(20, 0.02);  // every coin out, all still resting
        EXPECT_EQ(mover->CoinsOnTheWay(), c.coins) << c.count;
        EXPECT_EQ(ended, 0);
        Frames(100, 0.02);
        EXPECT_EQ(mover->CoinsOnTheWay(), 0u);
        EXPECT_EQ(ended, 1) << c.count;
    }
}

TEST_F(CoinFly, EndsOnlyAfterTheLastArrivalAndFollowsAMovingTarget) {
    Fly(1);
    Frames(2, 0.02);
    ASSERT_EQ(mover->CoinsOnTheWay(), 2u);
    // Rest 0.5 s, then 1 s at 100 units/s would reach y 100; the target moves on to y 200.
    Frames(40, 0.02);
    target->SetPosition({0, 200, 0});
    // 1.64 s have now passed. The old target would have been reached at about 1.5 s, but 200 units
    // need about 2.5 s.
    Frames(40, 0.02);
    EXPECT_EQ(ended, 0) << "a coin still flies to the moved target";
    Frames(80, 0.02);
    EXPECT_EQ(ended, 1);
}

TEST_F(CoinFly, ACoinDestroyedBySomeoneElseCountsAsArrived) {
    Fly(2);
    Frames(5, 0.02);
    ASSERT_EQ(mover->CoinsOnTheWay(), 3u);
    std::vector<engine::GameObject*> coins;
    // Copied first, so that destroying coins cannot change the child list while it is being
    // walked.
    for (auto* child : start->Children()) coins.push_back(child);
    for (auto* coin : coins) engine::Destroy(coin);
    Frames(3, 0.02);
    EXPECT_EQ(ended, 1);
}

}  // namespace

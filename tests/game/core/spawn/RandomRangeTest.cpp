#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "game/core/spawn/SpawnTypes.h"
#include "platform/engine/Random.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

// The draw reads the engine's random source.
class Spawner : public gametest::GameTest {};

TEST_F(Spawner, TheWeightedDrawWalksTheRunningShares) {
    struct Case {
        std::vector<IntRange> ranges;
        float value;
        int32_t expected;
    };
    const Case cases[] = {
        {{{7, 0.0f}}, 0.9f, 7},                     // one range, whatever its weight
        {{{1, 1.0f}, {2, 1.0f}}, 0.5f, 1},          // the share reaches the value
        {{{1, 1.0f}, {2, 1.0f}}, 0.51f, 2},
        {{{1, 3.0f}, {2, 1.0f}}, 0.75f, 1},
        {{{1, 1.0f}, {2, 1.0f}, {3, 1.0f}}, 1.0f, 3},  // none but the last reaches 1
        {{{1, 0.0f}, {2, 5.0f}}, 0.0f, 1},          // a zero share reaches a zero value
        {{{1, 0.0f}, {2, 0.0f}, {3, 0.0f}}, 0.2f, 3},  // no positive weight: the last
    };
    for (const auto& c : cases) EXPECT_EQ(RandomRange::Range(c.ranges, c.value), c.expected) << c.value;
}

TEST_F(Spawner, AnEmptyDrawIsASetUpError) {
    try {
        RandomRange::Range(std::vector<IntRange>{});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "At least one range must be included.");
    }
}

TEST_F(Spawner, TheDrawFollowsTheWeights) {
    engine::Random::Seed(19);
    const std::vector<IntRange> ranges = {{10, 1.0f}, {20, 3.0f}};
    int twenties = 0;
    for (int i = 0; i < 4000; ++i) twenties += RandomRange::Range(ranges) == 20 ? 1 : 0;
    EXPECT_NEAR(twenties / 4000.0, 0.75, 0.03);
}

}  // namespace

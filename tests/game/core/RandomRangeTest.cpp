/*
 * Checks how a list of weighted values is turned into one pick, first with a given position in the
 * unit range and then with real draws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "game/core/drop/RandomRange.h"
#include "platform/engine/Engine.h"

namespace {

using Korvel::Delvmar::IntRange;
using Korvel::Delvmar::RandomRange;

TEST(RandomRange, WeightsShareTheUnitRangeInOrderAndTheLastTakesTheRest) {
    // The weights add up to 4, so the upper bounds are 0.25, 0.5 and 1. A bound belongs to its own
    // share: 0.25 still picks 10, and 0.26 picks 11.
    const std::vector<IntRange> weights = {{10, 1}, {11, 1}, {12, 2}};
    struct Case {
        float v;
        int chosen;
    };
    for (const Case c : {Case{0.0f, 10}, Case{0.25f, 10}, Case{0.26f, 11}, Case{0.5f, 11}, Case{0.51f, 12}, Case{1.0f, 12}})
        EXPECT_EQ(RandomRange::RangeAt(weights, c.v), c.chosen) << c.v;
    const std::vector<IntRange> zeros = {{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(RandomRange::RangeAt(zeros, 0.0f), 3);  // every share is not a number
    const std::vector<IntRange> single = {{7, 0}};
    EXPECT_EQ(RandomRange::Range(single), 7);
}

TEST(RandomRange, NoElementIsRefusedAndDrawsStayAmongTheIndexes) {
    try {
        RandomRange::Range({});
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "At least one range must be included.");
    }
    engine::Engine engine;
    const std::vector<IntRange> weights = {{4, 0}, {5, 3}, {6, 1}};
    for (int i = 0; i < 200; ++i) {
        const int drawn = RandomRange::Range(weights);
        // The 4 has weight 0 but is admitted, because a draw of exactly 0 would meet its upper
        // bound of 0.
        EXPECT_TRUE(drawn == 5 || drawn == 6 || drawn == 4);
    }
}

}  // namespace

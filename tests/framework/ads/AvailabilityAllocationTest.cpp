/*
 * Checks that polling rewarded and interstitial availability performs no heap allocation, first
 * with no advert ready and then with both loaded. A counting allocator is proved to register
 * allocations before its zero is relied on.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/CountingAllocator.h"
#include "tests/framework/ads/AdsTestWorld.h"

namespace {

using testsupport::allocationCount;
using testsupport::countingAllocations;

TEST(AdsAvailability, TheEveryFramePollAllocatesNothing) {
    adstest::World w;
    // Every network on, forced and regular ones, so the whole prioritisation runs.
    nlohmann::ordered_json priorities{{"applovin", 1}, {"unity", 0.5}, {"facebook", 0.2}, {"ironsrc", 0},
                                      {"google", 10000}, {"applovin_max", 0.7}};
    auto params = adstest::MaxOnlyParams();
    params["rewarded_distribution"]["default"] = priorities;
    params["interstitial_distribution"]["default"] = priorities;
    for (const char* key : {"unity", "applovin", "facebook", "ironsrc", "google"}) params[key] = nlohmann::ordered_json::object();
    auto& m = w.Make(params);
    ASSERT_EQ(m.ModulesInUse().size(), 6u);

    // The counter sees allocations at all.
    countingAllocations = true;
    delete new std::string(64, 'x');
    countingAllocations = false;
    ASSERT_GT(allocationCount.load(), 0);

    for (bool ready : {false, true}) {
        if (ready) w.ReadyMax();
        m.IsRewardedAdsAvailable();  // warm-up
        // Clears what the check above counted, which would otherwise fail the zero expectation.
        allocationCount = 0;
        countingAllocations = true;
        int available = 0;
        for (int i = 0; i < 1000; ++i) {
            available += m.IsRewardedAdsAvailable() ? 1 : 0;
            available += m.IsInterstitialAdsAvailable() ? 1 : 0;
        }
        // Stopped before the expectations, so that gtest's own allocations stay out of the count.
        countingAllocations = false;
        EXPECT_EQ(allocationCount.load(), 0) << "ready " << ready;
        // 1000 rounds of two polls give 2000 when both kinds are ready.
        EXPECT_EQ(available, ready ? 2000 : 0);
    }
}

}  // namespace

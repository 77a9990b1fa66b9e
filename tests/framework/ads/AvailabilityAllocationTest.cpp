#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/framework/ads/AdsTestWorld.h"

// A counting allocator for this test program: counts while a test asks it to.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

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
    counting = true;
    delete new std::string(64, 'x');
    counting = false;
    ASSERT_GT(allocations.load(), 0);

    for (bool ready : {false, true}) {
        if (ready) w.ReadyMax();
        m.IsRewardedAdsAvailable();  // warm-up
        allocations = 0;
        counting = true;
        int available = 0;
        for (int i = 0; i < 1000; ++i) {
            available += m.IsRewardedAdsAvailable() ? 1 : 0;
            available += m.IsInterstitialAdsAvailable() ? 1 : 0;
        }
        counting = false;
        EXPECT_EQ(allocations.load(), 0) << "ready " << ready;
        EXPECT_EQ(available, ready ? 2000 : 0);
    }
}

}  // namespace

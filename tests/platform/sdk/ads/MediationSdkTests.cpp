/*
 * Tests the desktop and the fake advert SDK through the callbacks they raise. Journal turns
 * callbacks into lines of text, so one comparison checks both which callbacks came and in what
 * order. The desktop SDK advances with Update, which the tests call by hand or through engine
 * ticks, while the fake one is scripted by direct calls. Global new and delete are replaced for
 * the whole program this is linked into, so that one test can count heap allocations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/ads/MediationSdk.h"

// Counts heap allocations while a test asks for it.
namespace {
// Off by default, so allocations by test setup and by the test framework are not counted. Both
// variables are atomic because operator new can run on any thread.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every form of new and delete goes through this pair, so each block is freed the way it was made.
// Not inlined: at a delete expression the optimiser would see free() on the result of new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting) ++allocations;
    // malloc(0) may return null, which would be taken for a failure and throw, so a size of 0 asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// free needs no size, so the sized forms ignore it. They are replaced too because the compiler may
// choose them for a delete expression.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sdk::ads {
namespace {

const std::string kRewarded = "rew-unit";
const std::string kInterstitial = "int-unit";

// Writes every callback into one ordered journal.
struct Journal {
    // The callbacks below capture this, so a Journal must stay at the same address for as long as
    // an SDK may still call them.
    std::vector<std::string> lines;
    RewardedCallbacks Rewarded() {
        // The lambdas are matched to the callbacks by position. Several share a signature, so
        // swapping two of them would still compile and only put wrong names in the journal.
        return {[this](const std::string& u) { lines.push_back("loaded " + u); },
                [this](const std::string& u, int32_t c) { lines.push_back("load failed " + u + " " + std::to_string(c)); },
                [this](const std::string& u, int32_t c) { lines.push_back("display failed " + u + " " + std::to_string(c)); },
                [this](const std::string&) { lines.push_back("displayed"); },
                [this](const std::string&) { lines.push_back("clicked"); },
                [this](const std::string&) { lines.push_back("hidden"); },
                [this](const std::string&) { lines.push_back("reward"); }};
    }
    // The "int" prefix keeps these lines apart from the rewarded ones, since both kinds can write
    // to the same journal.
    InterstitialCallbacks Interstitial() {
        return {[this](const std::string&) { lines.push_back("int loaded"); },
                [this](const std::string&, int32_t c) { lines.push_back("int load failed " + std::to_string(c)); },
                [this](const std::string&, int32_t c) { lines.push_back("int display failed " + std::to_string(c)); },
                [this](const std::string&) { lines.push_back("int hidden"); }};
    }
    // Empties the journal while returning it, so each Take covers only what arrived since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

// Holds one desktop SDK wired to one journal. Members are destroyed in reverse order, so the SDK
// goes before the journal its callbacks point to.
class DesktopAdsTest : public ::testing::Test {
protected:
    // Initialisation finishes in the first Update, not inside Initialize, so the SDK must still
    // report false just before it. The final Take leaves an empty journal for the test body.
    void Start(DesktopAdsOptions options) {
        sdk_ = std::make_unique<DesktopMediationSdk>(options);
        sdk_->SetSdkKey("key-from-settings");
        sdk_->Initialize([this] { journal_.lines.push_back("initialised"); });
        sdk_->SetRewardedCallbacks(journal_.Rewarded());
        sdk_->SetInterstitialCallbacks(journal_.Interstitial());
        EXPECT_FALSE(sdk_->IsInitialized());
        sdk_->Update(0.016);
        EXPECT_TRUE(sdk_->IsInitialized());
        EXPECT_EQ(journal_.Take(), Lines{"initialised"});
    }
    // Loads in two half-second steps: the advert must not be ready after 0.5 seconds but must be
    // after 1.0, so the default load time has to lie between them. The journal must be empty on
    // entry because its whole content is compared.
    void LoadRewarded() {
        sdk_->LoadRewardedAd(kRewarded);
        sdk_->Update(0.5);
        EXPECT_FALSE(sdk_->IsRewardedAdReady(kRewarded));
        sdk_->Update(0.5);
        EXPECT_TRUE(sdk_->IsRewardedAdReady(kRewarded));
        EXPECT_EQ(journal_.Take(), Lines{"loaded rew-unit"});
    }

    engine::LogCapture log_;
    Journal journal_;
    std::unique_ptr<DesktopMediationSdk> sdk_;
};

TEST_F(DesktopAdsTest, HeadlessChoicesPlayRewardSkipAndFailure) {
    Start({});
    // The choices are used up in this order, one for each show below: the first pays, the second
    // closes early and the third fails to display.
    sdk_->QueueChoice(AdvertChoice::WatchToEnd);
    sdk_->QueueChoice(AdvertChoice::Close);
    sdk_->QueueChoice(AdvertChoice::FailDisplay);

    LoadRewarded();
    sdk_->ShowRewardedAd(kRewarded);
    EXPECT_TRUE(journal_.lines.empty());  // never from inside the call
    EXPECT_FALSE(sdk_->IsRewardedAdReady(kRewarded));
    sdk_->Update(0.1);
    EXPECT_EQ(journal_.Take(), Lines{"displayed"});
    sdk_->Update(5.0);
    EXPECT_EQ(journal_.Take(), (Lines{"reward", "hidden"}));

    LoadRewarded();
    sdk_->ShowRewardedAd(kRewarded);
    // One long Update carries the advert from display to close. The early close leaves no reward
    // line between the two.
    sdk_->Update(10.0);
    EXPECT_EQ(journal_.Take(), (Lines{"displayed", "hidden"}));

    LoadRewarded();
    sdk_->ShowRewardedAd(kRewarded);
    sdk_->Update(0.1);
    EXPECT_EQ(journal_.Take(), Lines{"display failed rew-unit -1"});
    EXPECT_TRUE(log_.Contains("closed without a reward"));
}

TEST_F(DesktopAdsTest, ShowWithoutAReadyAdvertAndLoadsWithoutFill) {
    Start({.fill = false});
    // Nothing was loaded, so this show fails with -1. The failure arrives in the Update below,
    // ahead of the interstitial's 204.
    sdk_->ShowRewardedAd(kRewarded);
    sdk_->LoadInterstitial(kInterstitial);
    sdk_->LoadInterstitial(kInterstitial);  // one load per unit at a time
    sdk_->Update(1.0);
    EXPECT_EQ(journal_.Take(), (Lines{"display failed rew-unit -1", "int load failed 204"}));
    EXPECT_FALSE(sdk_->IsInterstitialReady(kInterstitial));
    sdk_->LoadRewardedAd("");
    // No time passes here, so this failure does not wait for the load delay.
    sdk_->Update(0);
    EXPECT_EQ(journal_.Take(), Lines{"load failed  204"});
}

TEST_F(DesktopAdsTest, InteractiveAdvertPaysOnlyWhenWatchedToItsEnd) {
    Start({.headless = false});
    LoadRewarded();
    sdk_->ShowRewardedAd(kRewarded);
    // Four seconds fall short of the advert's full length, so closing it now pays nothing. The
    // Update(0) after the close lets the callbacks out without moving time on.
    sdk_->Update(4.0);
    ASSERT_TRUE(sdk_->Current().has_value());
    sdk_->ClickAdvert();
    sdk_->CloseAdvert();
    sdk_->Update(0);
    EXPECT_EQ(journal_.Take(), (Lines{"displayed", "clicked", "hidden"}));

    LoadRewarded();
    sdk_->ShowRewardedAd(kRewarded);
    sdk_->Update(60.0);  // stays open until the player closes it
    ASSERT_TRUE(sdk_->Current().has_value());
    // The reward is already earned while the advert is still open, and its line comes before
    // hidden.
    EXPECT_TRUE(sdk_->Current()->rewarded);
    sdk_->CloseAdvert();
    sdk_->Update(0);
    EXPECT_EQ(journal_.Take(), (Lines{"displayed", "reward", "hidden"}));

    sdk_->LoadInterstitial(kInterstitial);
    sdk_->Update(1.0);
    sdk_->ShowInterstitial(kInterstitial);
    // Closed without an Update since the show, yet hidden is still reported. The interstitial
    // journal has no line for being displayed.
    sdk_->CloseAdvert();
    sdk_->Update(0);
    EXPECT_EQ(journal_.Take(), (Lines{"int loaded", "int hidden"}));
}

TEST(FakeMediationSdk, RecordsCallsAndFiresOnlyWhenScripted) {
    FakeMediationSdk sdk;
    Journal journal;
    bool initialised = false;
    sdk.SetSdkKey("k");
    sdk.Initialize([&] { initialised = true; });
    EXPECT_FALSE(initialised);
    // Initialize alone does not run its callback; this call does, and it also sets the initialised
    // state.
    sdk.CompleteInitialization();
    EXPECT_TRUE(initialised && sdk.IsInitialized());

    sdk.SetRewardedCallbacks(journal.Rewarded());
    sdk.LoadRewardedAd(kRewarded);
    EXPECT_FALSE(sdk.IsRewardedAdReady(kRewarded));
    // Marks the unit ready as well as raising the loaded callback. The show below uses that
    // readiness up and writes nothing to the journal.
    sdk.FireRewardedLoaded(kRewarded);
    EXPECT_TRUE(sdk.IsRewardedAdReady(kRewarded));
    sdk.ShowRewardedAd(kRewarded);
    EXPECT_FALSE(sdk.IsRewardedAdReady(kRewarded));
    // Raises displayed, then reward only if the flag is true, then hidden. It does not count as a
    // show, so shows keeps its single entry from ShowRewardedAd.
    sdk.PlayRewarded(kRewarded, true);
    sdk.PlayRewarded(kRewarded, false);
    EXPECT_EQ(journal.Take(), (Lines{"loaded rew-unit", "displayed", "reward", "hidden", "displayed", "hidden"}));
    EXPECT_EQ(sdk.loads, (std::vector<FakeMediationSdk::Call>{{AdKind::Rewarded, kRewarded}}));
    EXPECT_EQ(sdk.shows.size(), 1u);

    // A handler that replaces the handlers while it runs.
    sdk.SetRewardedCallbacks({.hidden = [&](const std::string&) {
        // This replaces the callback set that holds the running lambda. The SDK must keep that
        // lambda alive until it returns, because the next line still uses its captures.
        sdk.SetRewardedCallbacks(journal.Rewarded());
        journal.lines.push_back("first hidden");
    }});
    sdk.FireRewardedHidden(kRewarded);
    sdk.FireRewardedHidden(kRewarded);
    EXPECT_EQ(journal.Take(), (Lines{"first hidden", "hidden"}));

    // With autoFill set, a load makes the unit ready at once, with no Fire call.
    sdk.autoFill = true;
    sdk.LoadInterstitial(kInterstitial);
    EXPECT_TRUE(sdk.IsInterstitialReady(kInterstitial));
}

TEST(MediationSdk, ReadinessPollAllocatesNothing) {
    FakeMediationSdk fake;
    fake.SetReady(AdKind::Rewarded, kRewarded, true);
    DesktopMediationSdk desktop;
    desktop.Initialize({});
    desktop.Update(0);
    desktop.LoadRewardedAd(kRewarded);
    desktop.LoadInterstitial(kInterstitial);
    desktop.Update(1.0);
    // Built before counting starts, because its own buffer would otherwise be counted.
    const std::string missing = "a-unit-id-long-enough-to-defeat-any-small-string-buffer";

    allocations = 0;
    counting = true;
    int ready = 0;
    for (int i = 0; i < 1000; ++i) {
        // Each pass adds 3: the fake's rewarded unit and the desktop's two units. The fake's
        // interstitial was never made ready and the missing id is unknown to both, so 1000 passes
        // give 3000.
        ready += fake.IsRewardedAdReady(kRewarded) + fake.IsInterstitialReady(kInterstitial);
        ready += desktop.IsRewardedAdReady(kRewarded) + desktop.IsInterstitialReady(kInterstitial);
        ready += fake.IsRewardedAdReady(missing) + desktop.IsRewardedAdReady(missing);
    }
    // Counting stops before the expectations, which may allocate themselves.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(ready, 3000);
}

TEST(DesktopMediationSdk, FramesDriveAHeadlessAdvertToItsRewardAndStopWithTheSdk) {
    engine::Engine engine;
    DesktopAdsOptions options;
    options.loadSeconds = 0.5;
    options.advertSeconds = 1.0;
    auto sdk = std::make_shared<DesktopMediationSdk>(options);
    DriveWithFrames(sdk);
    Journal journal;
    sdk->SetRewardedCallbacks(journal.Rewarded());
    // The lambda captures the shared_ptr by reference. A copy stored in the SDK's own callback
    // could form an ownership cycle and keep the SDK alive past the reset below.
    sdk->Initialize([&] { sdk->LoadRewardedAd(kRewarded); });
    // Ten ticks make 1.0 second, enough for initialisation and the 0.5 second load. The 15 ticks
    // further down make 1.5 seconds, enough for the 1.0 second advert.
    for (int i = 0; i < 10; ++i) engine.Tick(0.1);
    ASSERT_TRUE(sdk->IsRewardedAdReady(kRewarded));
    sdk->ShowRewardedAd(kRewarded);
    for (int i = 0; i < 15; ++i) engine.Tick(0.1);
    EXPECT_EQ(journal.Take(), (Lines{"loaded rew-unit", "displayed", "reward", "hidden"}));
    sdk.reset();
    engine.Tick(0.1);  // the hook outlives the SDK harmlessly
}

}  // namespace
}  // namespace sdk::ads

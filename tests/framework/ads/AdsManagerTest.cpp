/*
 * Follows an advert from the distribution parameters, through the choice of a network, to the
 * callbacks and analytics events of a show. The Distribution tests check lookup, normalising and
 * random ordering on their own. The manager tests build everything through World, whose trace
 * mixes callbacks and posted events in one list, so that comparing it checks their order as well
 * as their number. No real advert runs: the tests make the fake SDK load, fail, reward or close by
 * hand, and a show only moves on when they do.
 */
#include <gtest/gtest.h>

#include "framework/services/OVRAFilesFeature.h"
#include "platform/engine/Random.h"
#include "tests/framework/ads/AdsTestWorld.h"

namespace {

using adstest::kInterstitialUnit;
using adstest::kRewardedUnit;
using adstest::World;
using nlohmann::ordered_json;
using Trace = std::vector<std::string>;

// Both sides are lower-cased, so "DE" in the data and "dE" as the country meet at "de". A country
// with no entry takes "default", and without that entry there is no distribution at all.
TEST(Distribution, LookupLowerCasesKeysAndCountryAndFallsBackToDefault) {
    // Each entry turns on its own network, so the network tells which entry answered.
    struct Case {
        ordered_json rewarded;
        std::string country;
        const char* network;  // null: no distribution
    };
    const std::vector<Case> cases{
        {{{"DE", {{"facebook", 1}}}, {"default", {{"google", 1}}}}, "DE", "facebook"},
        {{{"de", {{"facebook", 1}}}, {"default", {{"google", 1}}}}, "dE", "facebook"},
        {{{"de", {{"facebook", 1}}}, {"default", {{"google", 1}}}}, "FR", "google"},
        {{{"de", {{"facebook", 1}}}}, "FR", nullptr},
        {{{"de", {{"facebook", 1}}}}, "default", nullptr},
        {{{"De", {{"facebook", 1}}}, {"de", {{"unity", 1}}}}, "de", "unity"},  // the later key replaces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country + " in " + c.rewarded.dump());
        AdsDefaults defaults(ordered_json{{"rewarded_distribution", c.rewarded}}, AdsSettings{});
        const Distribution* d = defaults.GetRewardedDistribution(c.country);
        // The parameters hold no interstitial part, and the rewarded one must not stand in for it.
        EXPECT_EQ(defaults.GetInterstitialDistribution(c.country), nullptr);
        if (c.network == nullptr) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        // Exactly one of the three may be on, which shows that entries are not merged, neither
        // with the default nor with an entry of the same lower-cased key.
        for (const char* n : {"facebook", "google", "unity"}) EXPECT_EQ(d->IsModuleAvailable(n), std::string(n) == c.network) << n;
    }
}

TEST(Distribution, NormalisesRegularPrioritiesAndKeepsForcedAndOffOnes) {
    // Regular priorities are divided by the largest regular one: 4 / 4 = 1 and 2 / 4 = 0.5. The
    // 10000 is kept as it is and left out of that maximum, or unity would shrink to 0.0002. Null
    // counts as off, like -1.
    Distribution d(ordered_json{{"applovin", 4}, {"unity", 2}, {"facebook", -1}, {"google", 0},
                                {"applovin_max", 10000}, {"ironsrc", nullptr}});
    // Slots: applovin, unity, facebook, ironsrc, google, applovin_max.
    const std::array<float, 6> expected{1.0f, 0.5f, -1.0f, -1.0f, 0.0f, 10000.0f};
    EXPECT_EQ(d.AdsPriorities(), expected);
    EXPECT_EQ(d.AdsNames()[5], "applovin_max");
    EXPECT_FALSE(d.IsModuleAvailable("ironsrc"));
    // Zero still means available; only negative values switch a network off.
    EXPECT_TRUE(d.IsModuleAvailable("google"));
    EXPECT_FALSE(d.IsModuleAvailable("nobody"));

    // Here the largest priority is 0, and dividing by it would give NaN instead of 0.
    Distribution allZero(ordered_json{{"unity", 0}});
    EXPECT_EQ(allZero.AdsPriorities()[1], 0.0f);
}

TEST(Distribution, ForcedNetworksComeFirstOffOnesNeverAndZeroOnesLast) {
    World w;  // the engine's random source
    // A fixed seed makes every run draw the same factors, so a failure can be repeated.
    engine::Random::Seed(7);
    Distribution d(ordered_json{{"applovin_max", 10000}, {"google", 1}, {"unity", 0}, {"facebook", -1}});
    std::vector<std::string_view> names;
    names.reserve(6);
    for (int i = 0; i < 200; ++i) {
        // The same vector is passed each time; the size check below also shows that the call
        // replaces its contents instead of adding to them.
        d.PrioritizeAds(names);
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[0], "applovin_max");
        EXPECT_EQ(names[1], "google");
        EXPECT_EQ(names[2], "unity");
    }
}

TEST(Distribution, AnOffNetworkStaysOffWhenItsRandomFactorIsZero) {
    World w;
    constexpr uint64_t kSeed = 1610790;  // its third draw is exactly 0: the factor of the facebook slot
    engine::Random::Seed(kSeed);
    engine::Random::Value();
    engine::Random::Value();
    // Guards the setup: if the generator changes and this draw is no longer 0, the test stops here
    // instead of passing without reaching the case.
    ASSERT_EQ(engine::Random::Value(), 0.0f);
    // Seeded again because the check above used up the draws. PrioritizeAds now starts from the
    // first one, and the third falls on facebook, the third slot.
    engine::Random::Seed(kSeed);
    // -0 compares equal to 0, so a test for a negative product would let facebook in. Being off
    // has to be judged by the priority itself.
    Distribution d(ordered_json{{"google", 1}, {"facebook", -1}});  // -1 x 0 is -0, still off
    std::vector<std::string_view> names;
    names.reserve(6);
    d.PrioritizeAds(names);
    EXPECT_EQ(names, std::vector<std::string_view>{"google"});
}

// With uniform factors a and b, applovin_max leads when a > 0.5 * b. That fails with a chance of
// 0.5 * b, on average 0.25, so it should lead about 750 times in 1000. The limits allow 40 either
// way, nearly three standard deviations of 13.7.
TEST(Distribution, PrioritiesOneAndAHalfLeadAboutThreeTimesInFour) {
    World w;
    engine::Random::Seed(20261227);
    Distribution d(ordered_json{{"applovin_max", 2}, {"google", 1}});  // normalised to 1 and 0.5
    std::vector<std::string_view> names;
    names.reserve(6);
    int first = 0;
    for (int i = 0; i < 1000; ++i) {
        d.PrioritizeAds(names);
        ASSERT_EQ(names.size(), 2u);
        if (names[0] == "applovin_max") ++first;
    }
    EXPECT_GT(first, 710);
    EXPECT_LT(first, 790);
}

TEST(AdsManager, NoDistributionFailsWithMinusOneBeforeItsErrorEvent) {
    World w;
    // The only entry is for "us" and there is no default, so "de" finds nothing.
    auto& m = w.Make(ordered_json{{"rewarded_distribution", {{"us", {{"applovin_max", 1}}}}}}, "de");
    EXPECT_FALSE(m.IsRewardedAdsAvailable());
    EXPECT_FALSE(m.IsInterstitialAdsAvailable());
    w.ShowRewarded("");
    w.ShowInterstitial();
    // The request is posted before anything is looked up, and the caller hears of the failure
    // before the error event is posted. The platform is "unknown" because no network was chosen.
    EXPECT_EQ(w.trace, (Trace{"ads_rew_request", "fail -1 No distribution for show",
                              "ads_rew_error error=No distribution for show platform=unknown", "ads_int_request",
                              "fail -1 No distribution for show",
                              "ads_int_error error=No distribution for show platform=unknown"}));
    EXPECT_EQ(*w.adapter->events[0].second.Find("source")->Text(), "unknown");
}

TEST(AdsManager, NoReadyModuleFailsWithMinusTwoAndPostsNoAdvert) {
    World w;
    // Placeholders only: both in use, never ready.
    auto& m = w.Make(ordered_json{{"rewarded_distribution", {{"default", {{"unity", 1}, {"google", 1}}}}},
                                  {"interstitial_distribution", {{"default", {{"unity", 1}}}}},
                                  {"unity", {{"unity_and_ad_id", "u"}}},
                                  {"google", ordered_json::object()}});
    ASSERT_EQ(m.ModulesInUse().size(), 2u);
    EXPECT_FALSE(m.IsRewardedAdsAvailable());
    w.ShowRewarded();
    w.ShowInterstitial();
    // Here a distribution exists but no network can serve it, so the code is -2 and the event is
    // the "no" one instead of an error. No "selected" entry appears.
    EXPECT_EQ(w.trace, (Trace{"ads_rew_request", "fail -2 No ads for show", "ads_rew_no", "ads_int_request",
                              "fail -2 No ads for show", "ads_int_no"}));
}

TEST(AdsManager, OnlyTheRewardedDistributionChoosesModules) {
    World w;
    // applovin_max is off for rewarded adverts but on for interstitials. Modules are made from the
    // rewarded list alone, so it is never created.
    ordered_json params{{"rewarded_distribution", {{"default", {{"applovin_max", -1}, {"unity", 1}}}}},
                        {"interstitial_distribution", {{"default", {{"applovin_max", 1}}}}},
                        {"unity", ordered_json::object()},
                        {"applovin_max", adstest::MaxNode()}};
    auto& m = w.Make(params);
    w.ReadyMax();
    EXPECT_EQ(m.GetModuleByName("applovin_max"), nullptr);
    // Without the module nobody starts the SDK, even though its parameters are present.
    EXPECT_EQ(w.sdk->initializeCalls, 0);
    w.ShowInterstitial();
    // An interstitial distribution was found, hence -2 and not -1: it names a network that has no
    // module.
    EXPECT_EQ(w.trace, (Trace{"ads_int_request", "fail -2 No ads for show", "ads_int_no"}));
}

TEST(AdsManager, ParametersThatAreNotJsonGiveNoDistribution) {
    World broken;
    // Built directly to pass raw text that does not parse. The constructor must survive it and
    // leave a manager that fails each show with -1.
    broken.manager = std::make_unique<AdsManager>(AdsSettings{}, "not json", "de");
    broken.ShowRewarded();
    EXPECT_EQ(broken.calls.fail, 1);
    EXPECT_EQ(broken.trace.at(1), "fail -1 No distribution for show");
}

// Plays one show with the reward and one without. The trace proves that each ends through a single
// callback.
TEST(AdsManager, RewardedShowEndsOnceInSuccessOrSkip) {
    World w;
    auto& m = w.Make(adstest::MaxOnlyParams());
    EXPECT_EQ(w.sdk->sdkKey, "max-key");
    EXPECT_FALSE(m.IsRewardedAdsAvailable());
    w.ReadyMax();
    ASSERT_TRUE(m.IsRewardedAdsAvailable());

    // Reward, then close: success once, no skip.
    w.ShowRewarded();
    EXPECT_FALSE(m.IsRewardedAdsAvailable());  // the open advert is used up
    w.sdk->FireRewardedClicked(kRewardedUnit);
    w.sdk->PlayRewarded(kRewardedUnit, true);
    // The view events follow the success callback and come only with a reward; the start event
    // comes before either outcome is known.
    EXPECT_EQ(w.trace, (Trace{"ads_rew_request", "selected applovin_max", "ads_rew_start platform=applovin_max",
                              "click", "success applovin_max", "ads_rew_view platform=applovin_max",
                              "ads_view platform=applovin_max"}));
    EXPECT_EQ(w.calls.skip, 0);

    // Closed without the reward: skip once, no view events.
    w.trace.clear();
    // The first show used up its advert, so another must be loaded before the next can be
    // selected.
    w.sdk->FireRewardedLoaded(kRewardedUnit);
    w.ShowRewarded();
    w.sdk->PlayRewarded(kRewardedUnit, false);
    EXPECT_EQ(w.trace, (Trace{"ads_rew_request", "selected applovin_max", "ads_rew_start platform=applovin_max", "skip"}));
    // Clearing the trace does not clear the counters, so this is still the success of the first
    // show.
    EXPECT_EQ(w.calls.success, 1);
    EXPECT_EQ(w.calls.skip, 1);
    EXPECT_EQ(w.calls.fail, 0);
}

TEST(AdsManager, CallbacksAfterAShowEndedNeverReachIt) {
    World w;
    w.Make(adstest::MaxOnlyParams());
    w.ReadyMax();
    w.ShowRewarded();
    w.sdk->PlayRewarded(kRewardedUnit, true);
    ASSERT_EQ(w.calls.success, 1);

    // The reload after the close fails, then a late reward and close of nothing: the ended show hears none of it.
    w.trace.clear();
    // None of these belongs to a running show. If the manager kept the old callbacks, the load
    // failure would call fail and the late reward would count a second success.
    w.sdk->FireRewardedLoadFailed(kRewardedUnit, 204);
    w.sdk->FireRewardReceived(kRewardedUnit);
    w.sdk->FireRewardedHidden(kRewardedUnit);
    w.sdk->FireRewardedClicked(kRewardedUnit);
    EXPECT_EQ(w.trace, Trace{});
    EXPECT_EQ(w.calls.success, 1);
    EXPECT_EQ(w.calls.fail, 0);

    // A second show's events reach only the second show's callbacks.
    w.sdk->FireRewardedLoaded(kRewardedUnit);
    int secondSkips = 0;
    // Uses its own skip callback and none of the World's, so the untouched w.calls.skip below
    // shows that the first show's callbacks were not called.
    w.manager->ShowRewarded(nullptr, nullptr, [&] { ++secondSkips; }, nullptr, nullptr, "second");
    w.sdk->PlayRewarded(kRewardedUnit, false);
    EXPECT_EQ(secondSkips, 1);
    EXPECT_EQ(w.calls.skip, 0);
}

TEST(AdsManager, AShowStartedFromTheSkipOfTheLastOneKeepsItsOwnAnswer) {
    World w;
    w.Make(adstest::MaxOnlyParams());
    w.ReadyMax();
    w.sdk->autoFill = true;  // the reload at the close makes the next advert ready at once
    int secondSkips = 0;
    // The second show starts while the first one's skip callback is still running. The manager
    // must let go of the first show's callbacks before it calls out; clearing them afterwards
    // would wipe those the second show has just set.
    w.manager->ShowRewarded(nullptr, nullptr,
                            [&] {
                                ++w.calls.skip;
                                w.manager->ShowRewarded(nullptr, nullptr, [&] { ++secondSkips; }, nullptr, nullptr, "again");
                            },
                            nullptr, nullptr, "first");
    w.sdk->PlayRewarded(kRewardedUnit, false);
    ASSERT_EQ(w.calls.skip, 1);
    // Two shows reached the SDK, so the inner one really opened and was not refused as not ready.
    ASSERT_EQ(w.sdk->shows.size(), 2u);
    // This close belongs to the second show: its own skip runs, and the first one's does not run
    // again.
    w.sdk->PlayRewarded(kRewardedUnit, false);
    EXPECT_EQ(secondSkips, 1);
    EXPECT_EQ(w.calls.skip, 1);
}

TEST(AdsManager, RewardedDisplayFailureFailsOnceAndReloadsAtOnce) {
    World w;
    w.Make(adstest::MaxOnlyParams());
    w.ReadyMax();
    // Counted before the show, so the final check sees only loads asked for since then.
    size_t loads = w.sdk->loads.size();
    w.ShowRewarded();
    w.trace.clear();
    w.sdk->FireRewardedDisplayFailed(kRewardedUnit, 5);
    w.sdk->FireRewardedHidden(kRewardedUnit);  // a close after the failure changes nothing
    EXPECT_EQ(w.trace, (Trace{"fail 5 Fail display event rewarded",
                              "ads_rew_error error=Code: 5; Message: Fail display event rewarded platform=applovin_max"}));
    EXPECT_EQ(w.calls.skip, 0);
    // No frame is advanced here, so the reload comes straight from the display failure, without
    // the wait that follows a failed load.
    EXPECT_GT(w.sdk->loads.size(), loads);
}

TEST(AdsManager, InterstitialFailureEndsInFailureOnlyWithoutViewEvents) {
    World w;
    auto& m = w.Make(adstest::MaxOnlyParams());
    w.ReadyMax();
    ASSERT_TRUE(m.IsInterstitialAdsAvailable());
    w.ShowInterstitial();
    w.sdk->FireInterstitialDisplayFailed(kInterstitialUnit, 9);
    // The close after a failed display must not turn the result into a success.
    w.sdk->FireInterstitialHidden(kInterstitialUnit);
    EXPECT_EQ(w.trace, (Trace{"ads_int_request", "selected applovin_max", "ads_int_start platform=applovin_max",
                              "fail 9 Error display interstitial",
                              "ads_int_error error=Code: 9; Message: Error display interstitial platform=applovin_max"}));
    EXPECT_EQ(w.calls.success, 0);

    // A shown one ends in success with its view events; a later load failure does not reach it.
    w.trace.clear();
    w.sdk->FireInterstitialLoaded(kInterstitialUnit);
    w.ShowInterstitial();
    // An interstitial has no reward step: closing it is what makes it a success and posts the view
    // events.
    w.sdk->FireInterstitialHidden(kInterstitialUnit);
    w.sdk->FireInterstitialLoadFailed(kInterstitialUnit, 3);
    EXPECT_EQ(w.trace, (Trace{"ads_int_request", "selected applovin_max", "ads_int_start platform=applovin_max",
                              "success applovin_max", "ads_int_view platform=applovin_max",
                              "ads_view platform=applovin_max"}));
    // The one failure is from the first show; the load failure just above added none.
    EXPECT_EQ(w.calls.fail, 1);
}

TEST(ApplovinMaxProcessor, NotReadyAnswersOnceAndLoadFailuresReloadAfterThreeSeconds) {
    World w;
    auto& m = w.Make(adstest::MaxOnlyParams());
    auto* max = static_cast<ApplovinMAXModule*>(m.GetModuleByName("applovin_max"));
    ASSERT_NE(max, nullptr);
    ASSERT_NE(engine::GameObject::Find(ApplovinMAXModule::kProcessorObjectName), nullptr);
    // The SDK is initialised but no advert has been reported as loaded, so both shows below meet
    // the not-ready case.
    w.sdk->CompleteInitialization();
    auto* processor = max->Processor();

    int skips = 0, fails = 0;
    // Not being ready ends a rewarded show as a skip and an interstitial as a failure with code
    // -1. The second lambda counts only that code, so any other would leave `fails` at 0.
    processor->ShowRewardedAd(nullptr, [&] { ++skips; }, nullptr, [&](int64_t, const std::string&) { ++fails; });
    processor->ShowInterstitial(nullptr, nullptr, [&](int64_t code, const std::string&) { fails += code == -1; });
    EXPECT_EQ(skips, 1);
    EXPECT_EQ(fails, 1);

    std::vector<bool> readiness;
    m.OnRewardedAdIsReady.Add([&](bool ready) { readiness.push_back(ready); });
    size_t before = w.sdk->loads.size();
    w.sdk->FireRewardedLoadFailed(kRewardedUnit, 204);
    // 29 frames of 0.1 make 2.9 seconds, just short of the delay. The next frame of 0.2 goes to
    // 3.1, so the check does not depend on rounding at exactly 3.
    for (int i = 0; i < 29; ++i) w.fw->Frame(0.1);
    EXPECT_EQ(w.sdk->loads.size(), before);
    w.fw->Frame(0.2);
    ASSERT_EQ(w.sdk->loads.size(), before + 1);
    EXPECT_EQ(w.sdk->loads.back(), (sdk::ads::FakeMediationSdk::Call{sdk::ads::AdKind::Rewarded, kRewardedUnit}));
    w.sdk->FireRewardedLoaded(kRewardedUnit);
    // The failed load reports false at once and the later load reports true. The reload request in
    // between reports nothing.
    EXPECT_EQ(readiness, (std::vector<bool>{false, true}));
}

TEST(ApplovinMaxProcessor, WithoutAnInterstitialUnitNothingIsLoadedOrAvailable) {
    World noUnit;
    ordered_json params = adstest::MaxOnlyParams();
    params["applovin_max"].erase("interstitial_placement_id_android");
    noUnit.Make(params);
    noUnit.sdk->CompleteInitialization();
    // The fake SDK is told that an interstitial is ready, so the false below has to come from the
    // missing unit and not from the SDK's answer.
    noUnit.sdk->SetReady(sdk::ads::AdKind::Interstitial, "", true);
    EXPECT_FALSE(noUnit.manager->IsInterstitialAdsAvailable());
    // Asking the SDK to load without a unit would show up here as an interstitial call.
    for (const auto& load : noUnit.sdk->loads) EXPECT_EQ(load.kind, sdk::ads::AdKind::Rewarded);
}

TEST(AdsFeature, ReadsItsParametersByNameAndTheCountryOfTheBackend) {
    adstest::World w;  // for the fake SDK and tracing adapter only
    // World's own framework has to go before another is made. Its destructor resets the
    // process-wide registry, and if it ran later it would clear the features built below.
    w.fw.reset();
    auto ovra = std::make_shared<outside::ScriptOVRA>();
    // The upper-case locale has to meet the "us" key of the parameters, so the lower-casing is
    // tested through the feature as well.
    ovra->locale = "US";
    auto assets = std::make_shared<fakes::FakeTextAssets>();
    assets->texts["defaults/ads_params.json"] =
        ordered_json{{"rewarded_distribution", {{"us", {{"applovin_max", 1}}}}}, {"applovin_max", adstest::MaxNode()}}.dump();
    OVRAFilesFeatureConfig files;
    // The asset is listed without its extension while the config asks for "ads_params.json"; the
    // file must still be found.
    files.defaultAssets.push_back(DefaultTextAsset{"ads_params", "defaults/ads_params.json"});
    AdsFeatureConfig config;
    config.paramsFileName = "ads_params.json";
    // Both backend features share one SDK object, so the one that starts it also makes it usable
    // for the one that reads files.
    outside::Framework fw([&](outside::FeatureList& f, IAppEvents& events) {
        f.push_back(std::make_unique<OVRAFeature>(OVRAFeatureConfig{}, ovra));
        f.push_back(std::make_unique<OVRAFilesFeature>(files, ovra, assets));
        f.push_back(std::make_unique<AdsFeature>(&events, config));
    });
    ASSERT_TRUE(fw.InitAll());
    auto* ads = fw.Get<AdsFeature>();
    // A distribution is found only if both the file and the backend's country reached the manager,
    // as the parameters have no default entry.
    ASSERT_NE(ads->Manager()->RewardedDistribution(), nullptr);
    w.ReadyMax();
    EXPECT_TRUE(ads->IsRewardedAdsAvailable());
    std::string winner;
    ads->ShowRewarded(nullptr, [&](std::string n) { winner = n; }, nullptr, nullptr, nullptr, "shop");
    w.sdk->PlayRewarded(kRewardedUnit, true);
    EXPECT_EQ(winner, "applovin_max");
}

}  // namespace

/*
 * Tests when adverts may open and what they pay. Requests go to the component directly or through
 * EventManager; the scripted service records each opened advert, and the test answers it whenever
 * it likes. Effects are read from the attribution recorder, the counted events and the loading
 * flag and timers in GameData. Time moves only with frames, mostly of one second, so each limit
 * can be tested just before and just after it is reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/ads/Advert.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// Adverts opened by the pacing, finished by the test.
struct ScriptedAds : IAdvertAds {
    bool present = true;
    bool rewardedReady = true;
    bool interstitialReady = true;
    // The answers of one opened advert. They are kept in a list, so a test can leave one advert
    // open, answer a newer one, or answer very late.
    struct Open {
        Block<std::string> success;
        Block<> skip;
        Block<> click;
        FailBlock fail;
    };
    std::vector<Open> rewarded;
    std::vector<Open> interstitials;

    bool Present() override { return present; }
    bool IsRewardedAdsAvailable() override { return present && rewardedReady; }
    bool IsInterstitialAdsAvailable() override { return present && interstitialReady; }
    void ShowRewarded(Block<std::string> selected, Block<std::string> success, Block<> skip, Block<> click,
                      FailBlock fail, const std::string& source) override {
        // Rewarded requests in these tests name no source, so each must arrive as "unknown".
        EXPECT_EQ(source, "unknown");
        if (selected) selected("fake");
        rewarded.push_back({std::move(success), std::move(skip), std::move(click), std::move(fail)});
    }
    void ShowInterstitial(Block<std::string> selected, Block<std::string> success, Block<> click, FailBlock fail,
                          const std::string&) override {
        if (selected) selected("fake");
        // Interstitials come without a skip callback, so that place stays empty.
        interstitials.push_back({std::move(success), nullptr, std::move(click), std::move(fail)});
    }
};

struct RecordingAttribution : IAdvertAttribution {
    std::vector<std::string> sent;
    void RewardedStartEvent() override { sent.push_back("RW_start"); }
    void RewarderFinishEvent() override { sent.push_back("RW_finish"); }
    void RewardedClickEvent() override { sent.push_back("RW_click"); }
    void InterstitialStartEvent() override { sent.push_back("IT_start"); }
    void InterstitialFinishEvent() override { sent.push_back("IT_finish"); }
    void InterstitialClickEvent() override { sent.push_back("IT_click"); }
};

class AdvertPacing : public worldtest::WorldTest {
protected:
    // The object is inactive while the component is added, so the scripted service is in place
    // before activation. Recorders and subscriptions are set up first, to miss nothing raised at
    // that moment.
    void SetUp() override {
        WorldTest::SetUp();
        AdvertAttribution::SetCurrent(&attribution);
        EventManager::SendAppEvent.Subscribe([this](const std::string& t) { appEvents.push_back(t); });
        // Assigned, not subscribed: this event holds a single handler.
        EventManager::AdsWatchingEnd = [this] { ++watchingEnds; };
        EventManager::CallAdvDetail.Subscribe([this] { ++detailOffers; });
        EventManager::RewardedAdvertiseStatus.Subscribe([this](bool s) { lastStatus = s; });
        auto* obj = engine::GameObject::Create("Advert");
        obj->SetActive(false);
        advert = obj->AddComponent<Advert>();
        advert->ads = ads;
        obj->SetActive(true);
    }
    // One frame per second, so timers here advance in steps of 1 s.
    void Seconds(int n) { Frames(n, 1.0); }

    std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>();
    RecordingAttribution attribution;
    std::vector<std::string> appEvents;
    int watchingEnds = 0;
    int detailOffers = 0;
    bool lastStatus = false;
    Advert* advert = nullptr;
};

TEST_F(AdvertPacing, ReadsTheConfigurationAndMakesItsTimersAsChildren) {
    // These values explain the waits in the tests below: no interstitial in the first 120 s, and a
    // pause of 180 s after an advert. The upgrade offer needs more than 300 s without adverts and
    // works with 600 s since the last upgrade.
    EXPECT_EQ(advert->interstitialStartDelay, 120);
    EXPECT_EQ(advert->interstitialTimeDelay, 180);
    EXPECT_FLOAT_EQ(advert->withoutAdsTimeConditions, 300);
    EXPECT_FLOAT_EQ(advert->lastUpgradeTimeConditions, 600);
    EXPECT_FLOAT_EQ(advert->lastUpgradeOnlineTimeConditions, 120);
    ASSERT_TRUE(advert->interstitialTimer);
    EXPECT_EQ(advert->interstitialTimer->GetGameObject()->Parent(), advert->GetGameObject());
    EXPECT_TRUE(advert->interstitialTimer->isUnstopableTimer);
    EXPECT_EQ(advert->interstitialTimer->GetGameObject()->Name(), "InterstitialSpawnTimer");
}

TEST_F(AdvertPacing, SecondPressWithinThreeSecondsIsDroppedAndALaterOneOpensAnother) {
    int paid = 0;
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    // 29 frames of 0.1 s make 2.9 s, still inside the guard; two more make 3.1 s.
    Frames(29, 0.1);
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    EXPECT_EQ(ads->rewarded.size(), 1u);
    Frames(2, 0.1);  // 3 s after the first press; the first advert is still open
    // Pays 10 where the earlier presses pay 1, so the final total shows whose action ran. The
    // first advert is never answered, and that must not block this one.
    EventManager::CallRewardedAdvertWithActionEvent([&] { paid += 10; });
    ASSERT_EQ(ads->rewarded.size(), 2u);
    ads->rewarded[1].success("fake");
    EXPECT_EQ(paid, 10);
}

TEST_F(AdvertPacing, CompletedAdvertPaysReportsAndPausesInterstitials) {
    Seconds(130);  // past the start delay
    int paid = 0;
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    EXPECT_TRUE(GameData::AdvertiseLoad);
    ads->rewarded[0].click();
    ads->rewarded[0].success("fake");
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(GameData::AdvertiseLoad);
    EXPECT_EQ(attribution.sent, (std::vector<std::string>{"RW_start", "RW_click", "RW_finish"}));
    EXPECT_EQ(appEvents, (std::vector<std::string>{"ads_rew_view"}));
    EXPECT_EQ(watchingEnds, 1);
    // The start delay is over, so only the pause set by the completed rewarded advert can hold
    // this one back.
    advert->ShowInterstitialAdvert();
    EXPECT_TRUE(ads->interstitials.empty());
    // One second more than the 180 s pause.
    Seconds(181);
    advert->ShowInterstitialAdvert();
    ASSERT_EQ(ads->interstitials.size(), 1u);
    ads->interstitials[0].success("fake");
    EXPECT_EQ(appEvents.back(), "ads_int_view");
    advert->ShowInterstitialAdvert();  // paused again after an interstitial
    EXPECT_EQ(ads->interstitials.size(), 1u);
}

TEST_F(AdvertPacing, SkippedOrFailedAdvertsPayNothingAndLeaveInterstitialsOpen) {
    Seconds(130);
    int paid = 0;
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    ads->rewarded[0].skip();
    EXPECT_FALSE(GameData::AdvertiseLoad);
    // Waits out the 3 s guard, which applies after a skipped advert as well.
    Seconds(3);
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    ads->rewarded[1].fail(-2, "No ads for show");
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(appEvents.empty());
    EXPECT_EQ(watchingEnds, 0);
    // Opens without waiting: a rewarded advert that was skipped or failed sets no pause.
    advert->ShowInterstitialAdvert();
    EXPECT_EQ(ads->interstitials.size(), 1u);
    ads->interstitials[0].fail(-1, "x");  // a failed interstitial pauses too
    advert->ShowInterstitialAdvert();
    EXPECT_EQ(ads->interstitials.size(), 1u);
}

TEST_F(AdvertPacing, SubscribersArePaidAtOnceWithoutAnAdvertAndNeverSeeInterstitials) {
    Seconds(130);
    EventManager::SubscribeEvent(true);
    int paid = 0;
    // The action runs inside the call. Events and attribution are still reported as if an advert
    // had been watched, although the service is never asked.
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });  // no 3 s guard for subscribers
    EXPECT_EQ(paid, 2);
    EXPECT_TRUE(ads->rewarded.empty());
    EXPECT_EQ(appEvents, (std::vector<std::string>{"ads_rew_view", "ads_rew_view"}));
    EXPECT_EQ(attribution.sent.front(), "RW_start");
    // Longer than the 180 s pause, so it is the subscription that keeps the interstitial away.
    Seconds(200);
    advert->ShowInterstitialAdvert();
    EXPECT_TRUE(ads->interstitials.empty());
}

TEST_F(AdvertPacing, NoInterstitialDuringTheFirstShowTime) {
    Seconds(119);
    advert->ShowInterstitialAdvert();
    EXPECT_TRUE(ads->interstitials.empty());
    // Brings the time to 121 s, just past the start delay of 120 s.
    Seconds(2);
    EventManager::CallInterstitialAdvert.Raise();
    EXPECT_EQ(ads->interstitials.size(), 1u);
    EXPECT_EQ(attribution.sent, (std::vector<std::string>{"RW_start", "IT_start"}));
}

TEST_F(AdvertPacing, PartUpgradeOfferFiresOnceAndIsArmedAgainAfterAnUpgrade) {
    // Set by hand, so that only the time without adverts is left to be reached.
    GameData::theLastUpgradeTime = 600;
    Seconds(300);
    EXPECT_EQ(detailOffers, 0);  // 300 s without adverts is not yet more than 300
    Seconds(2);
    EXPECT_EQ(detailOffers, 1);
    // The conditions still hold, but the offer has been used up and must not repeat.
    Seconds(20);
    EXPECT_EQ(detailOffers, 1);
    // A low value stands for a recent upgrade and arms the offer again. With 323 s without adverts
    // by then, setting 600 again is enough to fire it a second time.
    GameData::theLastUpgradeTime = 2;  // an upgrade
    Seconds(1);
    EXPECT_TRUE(advert->advUpgradeIsRedy);
    GameData::theLastUpgradeTime = 600;
    Seconds(1);
    EXPECT_EQ(detailOffers, 2);
}

TEST_F(AdvertPacing, EveryPassingRequestResetsTheTimeWithoutAdverts) {
    Seconds(50);
    EXPECT_DOUBLE_EQ(GameData::withoutAdv, 50);
    // An empty action is allowed: the advert opens and the counter falls from 50 to 0.
    advert->ShowRewardedAdvertWithCallBack(nullptr);
    EXPECT_DOUBLE_EQ(GameData::withoutAdv, 0);
    Seconds(2);
    advert->ShowRewardedAdvertWithCallBack(nullptr);  // dropped by the guard: no reset
    // Only 2 s have passed, so the second request was dropped and the count since the first one
    // went on.
    EXPECT_DOUBLE_EQ(GameData::withoutAdv, 2);
}

TEST_F(AdvertPacing, WithoutAnAdsServiceNothingIsAvailableOrPaid) {
    // Absence is looked up anew each frame, so the status falls now and rises again below without
    // rebuilding the component.
    ads->present = false;
    Frames(1, 0.1);
    EXPECT_FALSE(lastStatus);
    int paid = 0;
    advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(GameData::AdvertiseLoad);
    EXPECT_TRUE(attribution.sent.empty());
    // The framework's feature, absent here, behaves the same.
    auto feature = MakeFeatureAds();
    EXPECT_FALSE(feature->Present());
    EXPECT_FALSE(feature->IsRewardedAdsAvailable());
    ads->present = true;
    Frames(1, 0.1);
    EXPECT_TRUE(lastStatus);
}

}  // namespace

namespace {

// An ads service that never answers must not hold the advert-under-way flag for ever: the replay on
// resume and the notifications after a save wait on it. A late answer still pays.
TEST_F(AdvertPacing, AnAdvertThatNeverAnswersIsTakenAsEndedAfterItsTimeOut) {
    struct Case {
        const char* name;
        bool interstitial;
    };
    // The rewarded case comes first, and its late success affects the interstitial case, since
    // both share one component.
    for (const Case c : {Case{"rewarded", false}, Case{"interstitial", true}}) {
        SCOPED_TRACE(c.name);
        int paid = 0;
        engine::LogCapture log;
        if (c.interstitial) {
            Seconds(121);  // past the start delay
            // The rewarded case ended in a late success, and 121 s is shorter than the 180 s pause
            // an advert can bring, so the flag is set by hand to let this one open.
            advert->interstitialIsReady = true;
            advert->ShowInterstitialAdvert();
        } else {
            advert->ShowRewardedAdvertWithCallBack([&] { ++paid; });
        }
        EXPECT_TRUE(GameData::AdvertiseLoad);
        // The time-out lies between the two checks: at 119 s the flag must still be up, at 121 s
        // it must be down with exactly one warning logged.
        Seconds(119);
        EXPECT_TRUE(GameData::AdvertiseLoad);
        EXPECT_FALSE(log.Contains(Advert::kTimeoutWarning));
        Seconds(2);
        EXPECT_FALSE(GameData::AdvertiseLoad);
        EXPECT_EQ(log.Count(Advert::kTimeoutWarning), 1u);
        if (!c.interstitial) {
            // The time-out only lowers the flag; the callbacks stay valid, so a player who did
            // finish the advert is still paid.
            ads->rewarded.back().success("late");
            EXPECT_EQ(paid, 1);
        }
    }
    // An advert that ends in time leaves no time-out behind to clear the next one early.
    engine::LogCapture log;
    Seconds(3);
    advert->ShowRewardedAdvertWithCallBack(nullptr);
    ads->rewarded.back().skip();
    // The skipped advert's time-out would have ended 60 s into the second one. At the last check
    // the second has been open for 100 s, so a raised flag shows that the old time-out was dropped
    // and a new one started.
    Seconds(60);
    advert->ShowRewardedAdvertWithCallBack(nullptr);
    Seconds(100);
    EXPECT_TRUE(GameData::AdvertiseLoad);
    EXPECT_FALSE(log.Contains(Advert::kTimeoutWarning));
}

}  // namespace

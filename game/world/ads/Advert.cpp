/*
 * Decides when adverts may run and what follows each answer of the ads service. Requests arrive as
 * EventManager events that Awake subscribes to; a rewarded one goes through BeforeAdvert, the show
 * and then RewardedAdvEnd or PostAdvertState, while an interstitial must first pass the ready,
 * subscriber and start-delay flags. GameData::AdvertiseLoad is up from BeforeAdvert to
 * PostAdvertState, or until the timeout routine drops it. FeatureAds stands between this logic and
 * the framework, so another IAdvertAds can take its place if it is set before Awake.
 */
#include "game/world/ads/Advert.h"

#include "framework/ads/AdsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/timers/ITimerFactory.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {

constexpr const char* kTag = "Advert";

class FeatureAds : public IAdvertAds {
public:
    bool Present() override { return Feature() != nullptr; }
    bool IsRewardedAdsAvailable() override {
        auto* f = Feature();
        return f != nullptr && f->IsRewardedAdsAvailable();
    }
    bool IsInterstitialAdsAvailable() override {
        auto* f = Feature();
        return f != nullptr && f->IsInterstitialAdsAvailable();
    }
    void ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                      Block<> onClick, FailBlock onFail, const std::string& source) override {
        // With no feature the request is answered at once through onFail, so Advert clears its
        // loading state now instead of waiting for the timeout.
        if (auto* f = Feature())
            f->ShowRewarded(std::move(onPlatformSelected), std::move(onSuccess), std::move(onSkip), std::move(onClick),
                            std::move(onFail), source);
        else if (onFail) onFail(-2, "No ads for show");
    }
    void ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onClick,
                          FailBlock onFail, const std::string& source) override {
        if (auto* f = Feature())
            f->ShowInterstitial(std::move(onPlatformSelected), std::move(onSuccess), std::move(onClick),
                                std::move(onFail), source);
        else if (onFail) onFail(-2, "No ads for show");
    }

private:
    static AdsFeature* Feature() {
        auto* f = FeatureStorageUtils::Get<AdsFeature>();
        // Advert::Update asks for availability every frame, so a warning on each miss would flood
        // the log.
        if (f == nullptr) FeatureStorageUtils::WarnAbsentOnce(kTag, AdsFeature::kName, "no advert is shown.");
        return f;
    }
};

template <class F>
void Attribute(F event) {
    if (IAdvertAttribution* sink = AdvertAttribution::Current()) (sink->*event)();
}

}  // namespace

std::shared_ptr<IAdvertAds> MakeFeatureAds() { return std::make_shared<FeatureAds>(); }

void Advert::Awake() {
    EventManager::Subscribe.Subscribe(this, [this](bool sub) { SomePremMethod(sub); });
    EventManager::CallInterstitialAdvert.Subscribe(this, [this] { ShowInterstitialAdvert(); });
    EventManager::CallRewardedAdvert.Subscribe(this, [this] { ShowRewardedAdvertWithCallBack([] {}); });
    EventManager::CallRewardedAdvertWithAction.Subscribe(
        this, [this](const Block<>& action) { ShowRewardedAdvertWithCallBack(action); });
    if (!ads) ads = MakeFeatureAds();

    auto* factory = TimerFactory::Current();
    if (factory == nullptr) {
        engine::LogWarning("Advert: no timer factory; adverts are not paced");
        return;
    }
    interstitialTimer = factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::InterstitialSpawnTimer);
    startAdvProtectTimer = factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer);
    advDelayTimer = factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer);
    lifeWitoutAdvertise = factory->GetEmptyCountupTimer(GetGameObject());
    for (auto* t : {interstitialTimer.Get(), startAdvProtectTimer.Get(), advDelayTimer.Get()})
        if (t != nullptr) t->SetUstopable(true);

    const auto& config = GameConfigurationManager::Instance();
    interstitialTimeDelay = config.advertiseData.advInterstitialDelay;
    interstitialStartDelay = config.advertiseData.firstShowTime;
    const auto& rows = config.conditionsData.conditions;
    if (rows.size() > ConditionsData::advDetailRow) {
        const auto& row = rows[ConditionsData::advDetailRow];
        withoutAdsTimeConditions = row.withoutAdsTime;
        lastUpgradeTimeConditions = row.lastUpgradeTime;
        lastUpgradeOnlineTimeConditions = row.firstUpOnline;
    }

    // The callbacks keep a Ref and test it, because a timer or the ads service may answer after
    // this component is gone.
    const engine::Ref<Advert> self(this);
    if (startAdvProtectTimer)
        startAdvProtectTimer->ResetTimer(interstitialStartDelay, [self] {
            if (self) self->startProtected = false;
        });
    if (lifeWitoutAdvertise)
        lifeWitoutAdvertise->StartTimer([self] {
            if (self && self->lifeWitoutAdvertise) GameData::withoutAdv = self->lifeWitoutAdvertise->GetTime();
        });
    ResetTimeWithoutAdverts();
}

void Advert::Update() {
    EventManager::RewardedAdvertiseStatusEvent(ads && ads->IsRewardedAdsAvailable());
    // The time without adverts must pass its limit in both cases; then either theLastUpgradeTime
    // reaching its own limit is enough, or the online time passing its limit while
    // firstNeverUpgrade is set. The first limit is exclusive and theLastUpgradeTime's inclusive:
    // with 60 for both, a value of 60 fails the one and meets the other.
    const bool upgradeDue = GameData::withoutAdv > withoutAdsTimeConditions &&
                            ((GameData::theLastUpgradeOnlineTime > lastUpgradeOnlineTimeConditions &&
                              GameData::firstNeverUpgrade) ||
                             GameData::theLastUpgradeTime >= lastUpgradeTimeConditions);
    if (advUpgradeIsRedy && upgradeDue) {
        advUpgradeIsRedy = false;
        EventManager::CallAdvDetailEvent();
        return;
    }
    // The offer is armed again only once theLastUpgradeTime has dropped below advUpgradeDelay, 5
    // by default: at 4 it is armed, at 5 it is not. A wait that goes on past that brings one offer
    // instead of one per frame.
    if (GameData::theLastUpgradeTime < advUpgradeDelay && !advUpgradeIsRedy) advUpgradeIsRedy = true;
}

void Advert::ResetTimeWithoutAdverts() {
    GameData::withoutAdv = 0.0;
    // The count-up timer writes its time to withoutAdv, so clearing only the field would bring the
    // old count back at its next tick.
    if (lifeWitoutAdvertise) lifeWitoutAdvertise->SetTime(0);
}

bool Advert::AdsPresent() { return ads && ads->Present(); }

void Advert::BeforeAdvert() {
    Attribute(&IAdvertAttribution::RewardedStartEvent);
    GameData::AdvertiseLoad = true;
    // A wait left from an earlier advert would end this one too early: started at 0 s, it would
    // fire at 120 s, only 20 s into an advert begun at 100 s.
    if (advertTimeout_.IsRunning()) StopRoutine(advertTimeout_);
    advertTimeout_ = StartRoutine(AdvertTimeout());
}

engine::Routine Advert::AdvertTimeout() {
    co_await engine::WaitForSecondsRealtime(kAdvertTimeout);
    if (!GameData::AdvertiseLoad) co_return;
    engine::LogWarning(kTimeoutWarning);
    // Only the flag drops here; the callbacks stay with the ads service, so a success that comes
    // after 130 s still pays its reward.
    GameData::AdvertiseLoad = false;
}

void Advert::ShowRewardedAdvertWithCallBack(Block<> action) {
    if (alreadyPressed) return;
    // Without an ads service a request does nothing: no advert could ever pay it.
    if (!subscribe && !AdsPresent()) return;
    ResetTimeWithoutAdverts();
    BeforeAdvert();
    if (subscribe) {
        if (action) action();
        RewardedAdvEnd();
        return;
    }
    // Set before the show, and lifted by the timer rather than by the advert's end: after a
    // request at 0 s others are dropped until 3 s, even if this one fails at once.
    alreadyPressed = true;
    const engine::Ref<Advert> self(this);
    if (advDelayTimer)
        advDelayTimer->SetTimer(kDoublePressGuard, [self] {
            if (self) self->alreadyPressed = false;
        });
    ads->ShowRewarded(
        [](const std::string&) {},
        [self, action](const std::string&) {
            // The reward is paid before self is tested, so it does not depend on this component
            // still being there.
            if (action) action();
            if (self) self->RewardedAdvEnd();
        },
        [self] {
            if (self) self->PostAdvertState();
        },
        [] { Attribute(&IAdvertAttribution::RewardedClickEvent); },
        [self](int64_t, const std::string&) {
            if (self) self->PostAdvertState();
        },
        kSource);
}

void Advert::StartInterstitialPause() {
    interstitialIsReady = false;
    const engine::Ref<Advert> self(this);
    if (interstitialTimer)
        interstitialTimer->ResetTimer(interstitialTimeDelay, [self] {
            if (self) self->interstitialIsReady = true;
        });
}

// Shared end of a watched advert and of a subscriber's free reward, so both start the interstitial
// pause and send the end events.
void Advert::RewardedAdvEnd() {
    StartInterstitialPause();
    EventManager::AdsWatchingEndEvent();
    EventManager::SendAppEventEvent(GameData::rewardedAppEventName);
    Attribute(&IAdvertAttribution::RewarderFinishEvent);
    PostAdvertState();
}

void Advert::PostAdvertState() {
    NotificationsManager::ClearAllNotif();
    GameData::AdvertiseLoad = false;
    if (advertTimeout_.IsRunning()) StopRoutine(advertTimeout_);
}

void Advert::ShowInterstitialAdvert() {
    if (!interstitialIsReady || subscribe || startProtected || !ads || !ads->IsInterstitialAdsAvailable()) return;
    // Cleared before the show so that a second call finds it false; success and failure both start
    // the pause, whose end sets it true again.
    interstitialIsReady = false;
    BeforeAdvert();
    Attribute(&IAdvertAttribution::InterstitialStartEvent);
    const engine::Ref<Advert> self(this);
    ads->ShowInterstitial(
        [](const std::string&) {},
        [self](const std::string&) {
            Attribute(&IAdvertAttribution::InterstitialFinishEvent);
            EventManager::SendAppEventEvent(GameData::interstitialAppEventName);
            // The finish events above go out in any case, as they need nothing from this
            // component.
            if (!self) return;
            self->PostAdvertState();
            self->StartInterstitialPause();
        },
        [] { Attribute(&IAdvertAttribution::InterstitialClickEvent); },
        [self](int64_t, const std::string&) {
            if (!self) return;
            self->PostAdvertState();
            self->StartInterstitialPause();
        },
        kSource);
}

}  // namespace Korvel::Delvmar

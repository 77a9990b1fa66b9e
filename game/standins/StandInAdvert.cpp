/*
 * Handles the game's requests for rewarded adverts and reports on each update whether one is
 * available. Requests arrive as events, go to the source chosen by Source(), and come back through
 * callbacks that release the shared AdvertiseLoad flag. GameData::withoutAdv adds up frame time
 * and restarts when a request is accepted.
 */
#include "game/standins/StandInAdvert.h"

#include <cstdint>
#include <string>

#include "framework/ads/AdsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
constexpr const char* kTag = "StandInAdvert";

class AdsFeatureAdverts : public IRewardedAdverts {
public:
    bool IsRewardedAdsAvailable() override {
        auto* ads = FeatureStorageUtils::Get<AdsFeature>();
        return ads != nullptr && ads->IsRewardedAdsAvailable();
    }
    // Callers obtain this adapter through Source(), which returns it only after finding the ads
    // feature.
    void ShowRewarded(Block<> onSuccess, Block<> onSkip, FailBlock onFail) override {
        auto* ads = FeatureStorageUtils::Get<AdsFeature>();
        ads->ShowRewarded(nullptr, [onSuccess](const std::string&) { DelegateUtils::SafeInvoke(onSuccess); }, onSkip, nullptr,
                          onFail, "unknown");
    }
};

AdsFeatureAdverts& FeatureAdverts() {
    static AdsFeatureAdverts adverts;
    return adverts;
}
}  // namespace

void StandInAdvert::Awake() {
    EventManager::CallRewardedAdvertWithAction.Subscribe(this, &StandInAdvert::CallRewardedAdvertWithAction);
    EventManager::CallRewardedAdvert.Subscribe(this, [this] { CallRewardedAdvertWithAction(nullptr); });
    GameData::withoutAdv = 0;
}

// An explicitly set source wins over the framework's feature. The choice is made anew on each
// call, so a feature registered later is picked up.
IRewardedAdverts* StandInAdvert::Source() {
    if (adverts != nullptr) return adverts;
    if (FeatureStorageUtils::Get<AdsFeature>() != nullptr) return &FeatureAdverts();
    return nullptr;
}

void StandInAdvert::Update() {
    GameData::withoutAdv += engine::Time::DeltaTime();
    IRewardedAdverts* source = Source();
    EventManager::RewardedAdvertiseStatusEvent(source != nullptr && source->IsRewardedAdsAvailable());
}

void StandInAdvert::CallRewardedAdvertWithAction(const Block<>& action) {
    IRewardedAdverts* source = Source();
    if (source == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, AdsFeature::kName, "rewarded adverts pay nothing");
        return;
    }
    // One advert at a time: a second request while one runs is dropped.
    if (GameData::AdvertiseLoad) return;
    GameData::withoutAdv = 0;
    // Set before the source is called, so a source that answers at once still leaves the flag
    // cleared.
    GameData::AdvertiseLoad = true;
    auto after = [] { GameData::AdvertiseLoad = false; };
    source->ShowRewarded(
        [action, after] {
            // The flag is released before the reward runs, so the action may itself request
            // another advert.
            after();
            DelegateUtils::SafeInvoke(action);
        },
        after, [after](int64_t, const std::string&) { after(); });
}

}  // namespace Korvel::Delvmar

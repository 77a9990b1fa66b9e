#pragma once

#include <memory>
#include <string>

#include "foundation/core/Delegates.h"

namespace Korvel::Delvmar {

// The adverts the pacing shows: the framework's ads feature in the game, a script in tests.
class IAdvertAds {
public:
    virtual ~IAdvertAds() = default;
    // False when no ads service exists at all (then nothing is ever available).
    virtual bool Present() = 0;
    virtual bool IsRewardedAdsAvailable() = 0;
    virtual bool IsInterstitialAdsAvailable() = 0;
    virtual void ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                              Block<> onClick, FailBlock onFail, const std::string& source) = 0;
    virtual void ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess,
                                  Block<> onClick, FailBlock onFail, const std::string& source) = 0;
};

// The framework's ads feature, looked up at every call.
std::shared_ptr<IAdvertAds> MakeFeatureAds();

// The attribution events of adverts. Until the game's attribution events are installed nothing
// is sent.
class IAdvertAttribution {
public:
    virtual ~IAdvertAttribution() = default;
    virtual void RewardedStartEvent() = 0;
    virtual void RewarderFinishEvent() = 0;
    virtual void RewardedClickEvent() = 0;
    virtual void InterstitialStartEvent() = 0;
    virtual void InterstitialFinishEvent() = 0;
    virtual void InterstitialClickEvent() = 0;
};

class AdvertAttribution {
public:
    AdvertAttribution() = delete;
    static IAdvertAttribution* Current() { return current_; }
    static void SetCurrent(IAdvertAttribution* sink) { current_ = sink; }
    static void ResetForTests() { current_ = nullptr; }

private:
    static inline IAdvertAttribution* current_ = nullptr;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>
#include <memory>

#include "foundation/core/Delegates.h"
#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "game/world/ads/AdvertServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace Korvel::Delvmar {

// The game's adverts: a rewarded advert pays only when watched to the end, a second request
// within 3 s is dropped, subscribers are paid without an advert; interstitials wait a start
// delay and a pause after every advert and never show to subscribers. It counts the time without
// adverts and offers a part upgrade for an advert when the configured conditions hold. Each frame
// it reports whether a rewarded advert is available.
class Advert : public engine::Component {
public:
    static constexpr const char* kSource = "unknown";
    static constexpr float kDoublePressGuard = 3.0f;
    // Seconds an advert may go without any answer from the ads service; then it counts as ended,
    // so resumes replay again and saves schedule their notifications.
    static constexpr double kAdvertTimeout = 120.0;
    static constexpr const char* kTimeoutWarning =
        "Advert: the ads service did not answer within 120 s; the advert counts as ended";

    // Set before the component is created; the framework's ads feature when null.
    std::shared_ptr<IAdvertAds> ads;

    int32_t interstitialTimeDelay = 0;
    int32_t interstitialStartDelay = 0;
    engine::Ref<CountdownTimer> interstitialTimer;
    engine::Ref<CountdownTimer> startAdvProtectTimer;
    engine::Ref<CountdownTimer> advDelayTimer;
    engine::Ref<CountupTimer> lifeWitoutAdvertise;
    bool interstitialIsReady = true;
    bool subscribe = false;
    bool startProtected = true;
    bool alreadyPressed = false;
    float advUpgradeDelay = 5.0f;
    bool advUpgradeIsRedy = true;
    float withoutAdsTimeConditions = 0.0f;
    float lastUpgradeTimeConditions = 0.0f;
    float lastUpgradeOnlineTimeConditions = 0.0f;

    void ShowRewardedAdvertWithCallBack(Block<> action);
    void ShowInterstitialAdvert();
    void InterstitialAdsReady() { interstitialIsReady = true; }
    void SomePremMethod(bool sub) { subscribe = sub; }

    void Awake() override;
    void Update() override;

private:
    void ResetTimeWithoutAdverts();
    void BeforeAdvert();
    void RewardedAdvEnd();
    void PostAdvertState();
    void StartInterstitialPause();
    bool AdsPresent();
    engine::Routine AdvertTimeout();

    engine::RoutineHandle advertTimeout_;
};

}  // namespace Korvel::Delvmar

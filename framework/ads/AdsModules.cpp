/*
 * Turns the JSON settings of the advert networks into modules and runs rewarded and interstitial
 * shows through the mediation SDK. The simple network modules just keep their ids, while
 * ApplovinMAXModule creates an engine object on activation and passes its calls on to the
 * ApplovinMaxProcessor there. The processor sets up the SDK, registers callbacks and starts the
 * first loads, then asks for a new advert after a failure or a dismissal. An open show is held in
 * rewardedShow_ or interstitialShow_, and EndRewarded or EndInterstitial empties that slot before
 * answering the caller.
 */
#include "framework/ads/AdsModules.h"

#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/sdk/ads/MediationSdk.h"

using nlohmann::ordered_json;

namespace {

std::string Text(const ordered_json& node, const char* key) {
    return JSONNodeExtension::GetStringOrDefault(node, key, "");
}

constexpr double kReloadDelaySeconds = 3.0;

}  // namespace

// Only a null or discarded node leaves the module disabled. The content is not checked, so an
// empty object {} still enables it, with its ids left at their defaults.
AdsNetModule::AdsNetModule(const ordered_json& node, std::string name)
    : enabled_(!node.is_null() && !node.is_discarded()), name_(std::move(name)) {}

void AdsNetModule::Activate() {
    if (!enabled_ || activated_) return;
    ProcessActivate();
    // Set after ProcessActivate, so Activated() still answers false while that runs.
    activated_ = true;
}

UnityAdsNetModule::UnityAdsNetModule(const ordered_json& node) : PlaceholderAdsNetModule(node, "unity") {
    if (Enabled()) unityAndAdId = Text(node, "unity_and_ad_id");
}

ApplovinAdsNetModule::ApplovinAdsNetModule(const ordered_json& node, std::string key)
    : PlaceholderAdsNetModule(node, "applovin") {
    // The key comes from the caller, not from the node, which here only decides whether the module
    // is enabled.
    if (Enabled()) applovinKey = std::move(key);
}

FacebookdAdsNetModule::FacebookdAdsNetModule(const ordered_json& node) : PlaceholderAdsNetModule(node, "facebook") {
    if (Enabled()) {
        rewardedPlacementId = Text(node, "rewarded_placement_id_android");
        interstitialPlacementId = Text(node, "interstitial_placement_id_android");
    }
}

IronSrcAdsNetModule::IronSrcAdsNetModule(const ordered_json& node) : PlaceholderAdsNetModule(node, "ironsrc") {
    if (Enabled()) appKey = Text(node, "app_key");
}

GoogleAdsNetModule::GoogleAdsNetModule(const ordered_json& node) : PlaceholderAdsNetModule(node, "google") {
    if (Enabled()) {
        appId = Text(node, "android_app_id");
        rewardAdUnitId = Text(node, "android_reward_ad_unit_id");
        interstitialAdUnitId = Text(node, "android_interstitial_ad_unit_id");
    }
}

// ---- the mediation module

ApplovinMAXModule::ApplovinMAXModule(const ordered_json& node) : AdsNetModule(node, "applovin_max") {
    sdkKey = Text(node, "sdk_key");
    rewardedId = Text(node, "rewarded_placement_id_android");
    // An empty id here turns interstitials off in the processor: no callbacks, no loads, and each
    // show fails at once. The rewarded id has no such switch.
    interstitialId = Text(node, "interstitial_placement_id_android");
}

ApplovinMAXModule::~ApplovinMAXModule() {
    // ProcessActivate marks the object to outlive scene changes, so it has to be destroyed
    // explicitly. There is nothing to destroy when the module was never activated.
    if (auto* processor = processor_.Get()) engine::Destroy(processor->GetGameObject());
}

void ApplovinMAXModule::ProcessActivate() {
    auto* object = engine::GameObject::Create(kProcessorObjectName);
    engine::DontDestroyOnLoad(object);
    auto* processor = object->AddComponent<ApplovinMaxProcessor>();
    processor_ = processor;
    processor->Init(sdkKey, rewardedId, interstitialId);
}

Event<bool>* ApplovinMAXModule::OnRewardedAdIsReady() {
    auto* processor = processor_.Get();
    // Points into the processor, so callers must not use it after the processor is gone.
    return processor != nullptr ? &processor->OnRewardedAdIsReady : nullptr;
}

bool ApplovinMAXModule::IsRewardedAvailable() const {
    auto* processor = processor_.Get();
    // An open show makes this false even if the SDK has another advert ready, because
    // ShowRewardedAd would answer such a request with onSkip.
    return processor != nullptr && !processor->RewardedShowOpen() && processor->IsRewardedReady();
}

bool ApplovinMAXModule::IsInterstitialAvailable() const {
    auto* processor = processor_.Get();
    return processor != nullptr && !processor->InterstitialShowOpen() && processor->IsInterstitialReady();
}

void ApplovinMAXModule::ShowRewarded(Block<> onSuccess, Block<> onSkip, Block<> onClick, FailBlock onFail) {
    auto* processor = processor_.Get();
    if (processor == nullptr) {
        // Without a processor a rewarded request ends as a skip; ShowInterstitial has no skip
        // callback and reports a failure instead.
        DelegateUtils::SafeInvoke(onSkip);
        return;
    }
    processor->ShowRewardedAd(std::move(onSuccess), std::move(onSkip), std::move(onClick), std::move(onFail));
}

void ApplovinMAXModule::ShowInterstitial(Block<> onSuccess, Block<> onClick, FailBlock onFail) {
    auto* processor = processor_.Get();
    if (processor == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    processor->ShowInterstitial(std::move(onSuccess), std::move(onClick), std::move(onFail));
}

// ---- the processor

void ApplovinMaxProcessor::Init(std::string sdkKey, std::string rewardedKey, std::string interstitialKey) {
    maxSdkKey_ = std::move(sdkKey);
    maxRewardedKey_ = std::move(rewardedKey);
    maxInterstitialKey_ = std::move(interstitialKey);
    auto* sdk = sdk::ads::Active();
    // While there is no SDK nothing loads and both readiness checks are false, so later shows are
    // still answered, through onSkip or onFail.
    if (sdk == nullptr) {
        engine::LogWarning("No ads mediation SDK: no adverts in this run");
        return;
    }
    sdk->SetSdkKey(maxSdkKey_);
    // Loading waits for this callback. The lambda holds a raw this, which is why it is wrapped
    // together with a Ref to the processor.
    sdk->Initialize(engine::Guarded(engine::Ref<ApplovinMaxProcessor>(this), [this] { OnSdkInitialized(); }));
}

void ApplovinMaxProcessor::OnSdkInitialized() {
    engine::LogInfo("MAX SDK Initialized");
    auto* sdk = sdk::ads::Active();
    if (sdk == nullptr) return;
    engine::Ref<ApplovinMaxProcessor> self(this);
    // Here and for rewarded adverts below, the handlers are registered before the first load, so a
    // load that finishes at once still finds them.
    if (!maxInterstitialKey_.empty()) {
        sdk::ads::InterstitialCallbacks callbacks;
        callbacks.loaded = engine::Guarded(self, [this](const std::string& u) { OnInterstitialLoadedEvent(u); });
        callbacks.loadFailed = engine::Guarded(self, [this](const std::string& u, int32_t c) { OnInterstitialFailedEvent(u, c); });
        callbacks.displayFailed =
            engine::Guarded(self, [this](const std::string& u, int32_t c) { InterstitialFailedToDisplayEvent(u, c); });
        callbacks.hidden = engine::Guarded(self, [this](const std::string& u) { OnInterstitialDismissedEvent(u); });
        sdk->SetInterstitialCallbacks(std::move(callbacks));
        LoadInterstitial();
    }
    sdk::ads::RewardedCallbacks callbacks;
    callbacks.loaded = engine::Guarded(self, [this](const std::string& u) { OnRewardedAdLoadedEvent(u); });
    callbacks.loadFailed = engine::Guarded(self, [this](const std::string& u, int32_t c) { OnRewardedAdFailedEvent(u, c); });
    callbacks.displayFailed =
        engine::Guarded(self, [this](const std::string& u, int32_t c) { OnRewardedAdFailedToDisplayEvent(u, c); });
    callbacks.displayed = engine::Guarded(self, [this](const std::string& u) { OnRewardedAdDisplayedEvent(u); });
    callbacks.clicked = engine::Guarded(self, [this](const std::string& u) { OnRewardedAdClickedEvent(u); });
    callbacks.hidden = engine::Guarded(self, [this](const std::string& u) { OnRewardedAdDismissedEvent(u); });
    callbacks.rewardReceived = engine::Guarded(self, [this](const std::string& u) { OnRewardedAdReceivedRewardEvent(u); });
    sdk->SetRewardedCallbacks(std::move(callbacks));
    LoadRewardedAd();
}

bool ApplovinMaxProcessor::IsRewardedReady() const {
    auto* sdk = sdk::ads::Active();
    return sdk != nullptr && sdk->IsRewardedAdReady(maxRewardedKey_);
}

bool ApplovinMaxProcessor::IsInterstitialReady() const {
    auto* sdk = sdk::ads::Active();
    return sdk != nullptr && !maxInterstitialKey_.empty() && sdk->IsInterstitialReady(maxInterstitialKey_);
}

void ApplovinMaxProcessor::LoadRewardedAd() {
    // Raised before the request, so that if the load completes at once, listeners hear its true
    // last and not this false.
    DelegateUtils::SafeInvoke(OnRewardedAdIsReady, false);
    if (auto* sdk = sdk::ads::Active()) sdk->LoadRewardedAd(maxRewardedKey_);
}

void ApplovinMaxProcessor::LoadInterstitial() {
    if (maxInterstitialKey_.empty()) return;
    if (auto* sdk = sdk::ads::Active()) sdk->LoadInterstitial(maxInterstitialKey_);
}

// Makes the same request as LoadRewardedAd but does not tell the OnRewardedAdIsReady listeners
// false first.
void ApplovinMaxProcessor::TryToLoadRewardedAds() {
    if (auto* sdk = sdk::ads::Active()) sdk->LoadRewardedAd(maxRewardedKey_);
}

void ApplovinMaxProcessor::TryToLoadInterstitialAds() { LoadInterstitial(); }

// Both load-failure handlers start this, and a failed retry starts it again, so the number of
// retries has no limit. At 3.0 seconds a wait, three failures in a row put at least 9 seconds of
// waiting before the fourth request.
engine::Routine ApplovinMaxProcessor::ReloadLater(bool rewarded) {
    co_await engine::WaitForSeconds(kReloadDelaySeconds);
    if (rewarded) LoadRewardedAd();
    else LoadInterstitial();
}

void ApplovinMaxProcessor::ShowRewardedAd(Block<> onSuccess, Block<> onSkip, Block<> onClick, FailBlock onFail) {
    // Refused requests use the new caller's onSkip and leave the open show and its callbacks
    // untouched.
    if (rewardedShow_ || !IsRewardedReady()) {
        DelegateUtils::SafeInvoke(onSkip);
        return;
    }
    // Stored before the SDK is called, so an event raised during that call already finds its show.
    rewardedShow_ = RewardedShow{std::move(onSuccess), std::move(onSkip), std::move(onClick), std::move(onFail)};
    // A reward left over from an earlier show would make the dismissal of this one pass without
    // its skip.
    isReward_ = false;
    // Active() needs no null check here, since IsRewardedReady has just found an SDK.
    sdk::ads::Active()->ShowRewardedAd(maxRewardedKey_);
}

void ApplovinMaxProcessor::ShowInterstitial(Block<> onSuccess, Block<>, FailBlock onFail) {
    if (maxInterstitialKey_.empty()) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    if (interstitialShow_ || !IsInterstitialReady()) {
        DelegateUtils::SafeInvoke(onFail, -1, "Interstitial is not ready");
        return;
    }
    interstitialShow_ = InterstitialShow{std::move(onSuccess), std::move(onFail)};
    sdk::ads::Active()->ShowInterstitial(maxInterstitialKey_);
}

void ApplovinMaxProcessor::EndRewarded(RewardedEnd how, int64_t code, const std::string& message) {
    // Makes a second ending harmless: once a show has been answered, further end events find the
    // slot empty and stop here.
    if (!rewardedShow_) return;
    // The callbacks move to a local and the slot is emptied before any of them runs, so a callback
    // may start the next show without being refused or having its new handlers wiped.
    RewardedShow show = std::move(*rewardedShow_);
    rewardedShow_.reset();
    switch (how) {
        case RewardedEnd::Success: DelegateUtils::SafeInvoke(show.onSuccess); break;
        case RewardedEnd::Skip: DelegateUtils::SafeInvoke(show.onSkip); break;
        case RewardedEnd::Fail: DelegateUtils::SafeInvoke(show.onFail, code, message); break;
    }
}

void ApplovinMaxProcessor::EndInterstitial(bool success, int64_t code, const std::string& message) {
    // Follows the same order as EndRewarded: leave if nothing is open, empty the slot, then call
    // back. The code and message are used only for a failure.
    if (!interstitialShow_) return;
    InterstitialShow show = std::move(*interstitialShow_);
    interstitialShow_.reset();
    if (success) DelegateUtils::SafeInvoke(show.onSuccess);
    else DelegateUtils::SafeInvoke(show.onFail, code, message);
}

void ApplovinMaxProcessor::OnRewardedAdLoadedEvent(const std::string& unitId) {
    if (unitId != maxRewardedKey_) return;
    DelegateUtils::SafeInvoke(OnRewardedAdIsReady, true);
    engine::LogInfo("Rewarded ad loaded");
}

void ApplovinMaxProcessor::OnRewardedAdFailedEvent(const std::string& unitId, int32_t code) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad failed to load with error code: " + std::to_string(code));
    StartRoutine(ReloadLater(true));
    // Has an effect only if a show is open at this moment; for an ordinary background reload
    // EndRewarded returns at once.
    EndRewarded(RewardedEnd::Fail, code, "Fail event rewarded");
}

void ApplovinMaxProcessor::OnRewardedAdFailedToDisplayEvent(const std::string& unitId, int32_t code) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad failed to display with error code: " + std::to_string(code));
    // Reloads at once, without the delay used after a failed load, and before the caller hears of
    // the failure.
    LoadRewardedAd();
    EndRewarded(RewardedEnd::Fail, code, "Fail display event rewarded");
}

void ApplovinMaxProcessor::OnRewardedAdDisplayedEvent(const std::string& unitId) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad displayed");
}

void ApplovinMaxProcessor::OnRewardedAdClickedEvent(const std::string& unitId) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad clicked");
    // Runs a separate Block built from the stored one, so the handler does not depend on
    // rewardedShow_ staying filled while it runs. A click does not end the show.
    if (rewardedShow_) DelegateUtils::SafeInvoke(Block<>(rewardedShow_->onClick));
}

void ApplovinMaxProcessor::OnRewardedAdReceivedRewardEvent(const std::string& unitId) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad received reward");
    // Success is reported here, before the advert closes, and the flag tells the later dismissal
    // not to add a skip. With a reward, the dismissal reads true, resets it to false and only
    // reloads; without one it reads false and ends the show as a skip.
    isReward_ = true;
    EndRewarded(RewardedEnd::Success);
}

void ApplovinMaxProcessor::OnRewardedAdDismissedEvent(const std::string& unitId) {
    if (unitId != maxRewardedKey_) return;
    engine::LogInfo("Rewarded ad dismissed");
    // Read and cleared first: the skip may start the next show, which must keep its own handlers.
    const bool rewarded = std::exchange(isReward_, false);
    LoadRewardedAd();
    // A reward already ended the show.
    if (!rewarded) EndRewarded(RewardedEnd::Skip);
}

void ApplovinMaxProcessor::OnInterstitialLoadedEvent(const std::string& unitId) {
    if (unitId != maxInterstitialKey_) return;
    engine::LogInfo("Interstitial loaded");
}

void ApplovinMaxProcessor::OnInterstitialFailedEvent(const std::string& unitId, int32_t code) {
    if (unitId != maxInterstitialKey_) return;
    engine::LogInfo("Interstitial failed to load with error code: " + std::to_string(code));
    // The retry is scheduled before the caller is answered, so it is already pending when onFail
    // runs.
    StartRoutine(ReloadLater(false));
    EndInterstitial(false, code, "Error display interstitial");
}

void ApplovinMaxProcessor::InterstitialFailedToDisplayEvent(const std::string& unitId, int32_t code) {
    if (unitId != maxInterstitialKey_) return;
    engine::LogInfo("Interstitial failed to display with error code: " + std::to_string(code));
    LoadInterstitial();
    EndInterstitial(false, code, "Error display interstitial");
}

void ApplovinMaxProcessor::OnInterstitialDismissedEvent(const std::string& unitId) {
    if (unitId != maxInterstitialKey_) return;
    engine::LogInfo("Interstitial dismissed");
    LoadInterstitial();
    // Interstitials have no reward event, so closing the advert is what counts as success.
    EndInterstitial(true);
}

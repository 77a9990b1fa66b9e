/*
 * Decides when to ask for a store rating and turns the answer into state, an analytics event and a
 * save. InitProcess looks up the features it depends on and subscribes to the game connection,
 * without which TryToOpenRate refuses. The prompt's callbacks lead to OnRateApp or OnRatePostpone;
 * each sets one of the two dates and puts the other at -1. TryToOpenRate reads those dates to
 * allow or refuse the next prompt, and CheckForRateReset can reopen an old rating after a load.
 */
#include "framework/rate/RateFeature.h"

#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"

using nlohmann::ordered_json;

ordered_json RateState::ToJson() const { return ordered_json{{"rtdt", rateDate}, {"ltdt", lateDate}}; }

void RateState::ParseJson(const ordered_json& json) {
    // A saved -1 comes back as -1, so "none" survives a save and load. gameConnected is not
    // touched: loading does not undo a connection already made.
    rateDate = JSONNodeExtension::GetLongOrDefault(json, "rtdt", 0);
    lateDate = JSONNodeExtension::GetLongOrDefault(json, "ltdt", 0);
}

void Rate::Analytics::AnalyticsExtension::OnRate(IAnalyticsAdapter* adapter, int starsCount) {
    if (adapter == nullptr) return;
    std::string value = starsCount == -1 ? std::string(kPostponed) : std::to_string(starsCount);
    adapter->PostEvent(kEvent, ordered_json{{kValueKey, value}}, AdditionalProps{true, true});
}

RateFeature::RateFeature(const ::RateFeatureConfig* config) : Feature(kPriority, kName) {
    if (config != nullptr) config_ = *config;
}

RateFeature::~RateFeature() = default;

void RateFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    ovra_ = FeatureStorageUtils::Get<OVRAFeature>();
    chronometer_ = FeatureStorageUtils::Get<ChronometerFeature>();
    coreDefaults_ = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    save_ = FeatureStorageUtils::Get<SaveFeature>();
    if (coreDefaults_ != nullptr) {
        coreDefaults_->OnGameConnectedToCore().Add(engine::Guarded(lifetime_, [this] { OnGameConnected(); }));
    }
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

bool RateFeature::IsRatingEnabledOnOVRA() const { return ovra_ != nullptr && ovra_->RatingEnabled(); }

void RateFeature::OnGameConnected() {
    // Until this runs the adapter is null, and AnalyticsExtension::OnRate then posts nothing.
    if (coreDefaults_ != nullptr) analytics_ = coreDefaults_->AnalyticsAdapter();
    state_.gameConnected = true;
}

int64_t RateFeature::Now() const { return chronometer_ != nullptr ? chronometer_->ActualTime() : 0; }

bool RateFeature::TryToOpenRate() {
    if (!state_.gameConnected || ovra_ == nullptr) return false;
    if (!ovra_->RatingEnabled()) return false;
    if (chronometer_ == nullptr || coreDefaults_ == nullptr) return false;
    if (chronometer_->SessionTime() < config_.rateMinSessionTime) return false;
    if (chronometer_->OnlineTime() < config_.rateMinOnlineTime) return false;
    // Uses the session minimum a second time, counted from the last resume. With a minimum of 300,
    // a session of 900 that was resumed 20 ago is still refused, so a returning player is not
    // asked at once.
    if (chronometer_->AfterResumeTime() < config_.rateMinSessionTime) return false;
    if (coreDefaults_->SessionsCount() < config_.rateMinSessionsCount) return false;
    // The postponement is tested first and decides alone when it is set. With a lateMinSpan of
    // 86400, a postponement at 1000000 still refuses at 1086400 and allows the prompt at 1086401.
    // A rating with no postponement refuses until CheckForRateReset clears it.
    if (state_.lateDate >= 0) {
        if (chronometer_->ActualTime() - state_.lateDate <= config_.lateMinSpan) return false;
    } else if (state_.rateDate >= 0) {
        return false;
    }
    if (PromptPending()) return false;
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    if (alerts == nullptr) return false;
    auto alert = std::make_shared<RateAlert>(
        engine::Guarded(lifetime_, [this](int stars) { OnRateApp(stars); }),
        engine::Guarded(lifetime_, [this] { OnRatePostpone(); }),
        config_.showOverlayOnAlerts);
    // Only a weak handle is kept, and it is taken before the move below empties the local pointer.
    pendingPrompt_ = alert;
    alerts->AddAlert(std::move(alert));
    return true;
}

void RateFeature::OnRateApp(int starsCount) {
    // Cleared by hand because the model may still be alive while its callback runs, and
    // PromptPending would go on reporting it.
    pendingPrompt_.reset();
    // With openRateMinStars at 4, three stars lead to the support alert and four open the store
    // page.
    if (starsCount < config_.openRateMinStars) {
        if (auto* alerts = FeatureStorageUtils::Get<AlertsFeature>()) {
            alerts->AddAlert(std::make_shared<BadRateAlert>(config_.showOverlayOnAlerts));
        }
    } else {
        const RateData rateData = coreDefaults_ != nullptr ? coreDefaults_->RateData() : RateData{};
        if (!NativeUtils::OpenRate(rateData).Ok())
            GameCore::Logger::Warning(Name(), "The store page could not be opened");
    }
    // The answer counts as a rating even when the store page did not open, so the player is not
    // asked again for that reason.
    state_.rateDate = Now();
    state_.lateDate = -1;
    Rate::Analytics::AnalyticsExtension::OnRate(analytics_, starsCount);
    SaveNow();
}

void RateFeature::OnRatePostpone() {
    pendingPrompt_.reset();
    state_.rateDate = -1;
    state_.lateDate = Now();
    Rate::Analytics::AnalyticsExtension::OnRate(analytics_, -1);
    SaveNow();
}

void RateFeature::SaveNow() {
    // Looked up again when InitProcess found no save feature.
    if (save_ == nullptr) save_ = FeatureStorageUtils::Get<SaveFeature>();
    // No external text, so the save builds its document from the current feature states; true
    // makes it notify OnExternalSave.
    if (save_ != nullptr) save_->Save(std::nullopt, true);
}

void RateFeature::CheckForRateReset() {
    int64_t dayX = ovra_ != nullptr ? ovra_->DayXTimestamp() : 0;
    // With dayX at 2000, a rating dated 1500 turns into a postponement dated now, so the prompt
    // can return once lateMinSpan has passed; a rating dated 2000 stays. Without the OVRA feature
    // dayX is 0 and nothing is reset.
    if (state_.rateDate >= 0 && state_.rateDate < dayX && state_.lateDate < 0) {
        state_.rateDate = -1;
        state_.lateDate = Now();
    }
}

void RateFeature::PrepareFromLoad(const ordered_json& data) {
    if (!data.is_object()) return;
    state_.ParseJson(data);
    CheckForRateReset();
}

/*
 * Reads the app's links and consent countries from configuration, holds the game's adapters for
 * other features and counts play sessions. InitProcess fills params_ and looks up the clock,
 * PrepareFromLoad restores the saved count and start version, and ConnectWithGame lets resumes be
 * handled. A load and a later resume both end in CheckNewSession, which compares the clock with
 * the last save time. InitProcess has to come before the load, because the session threshold is
 * read there and stays 0 until then.
 */
#include "framework/coredefaults/CoreDefaultsFeature.h"

#include <limits>
#include <utility>

#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/ConfigText.h"

using nlohmann::ordered_json;

namespace {

// An absent key and a null both give no value, while an empty string counts as a value. Anything
// but a string comes back as its JSON text, so the number 15 becomes "15".
std::optional<std::string> TextOf(const ordered_json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// A decimal text or a JSON integer; 0 otherwise.
int64_t NumberOf(const ordered_json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (!it->is_string()) return 0;
    return InvariantNumber::ParseInt64(it->get<std::string>()).value_or(0);
}

}  // namespace

CoreParams CoreParams::FromJson(const ordered_json& json) {
    CoreParams params;
    if (!json.is_object()) return params;
    params.appStoreLink = TextOf(json, "android_app_store_link");
    // The rating data reuses the store link as its id, or an empty text when the link has no
    // value.
    params.rateData.appId = params.appStoreLink.value_or(std::string());
    params.devStoreId = TextOf(json, "android_dev_store_id");
    params.privacyUrl = TextOf(json, "privacy_url");
    params.termsUrl = TextOf(json, "terms_url");
    params.privacyPartnersUrl = TextOf(json, "privacy_partners_url");
    params.supportMail = TextOf(json, "mail_support");
    params.supportMailSubject = TextOf(json, "mail_support_subject");
    params.vkSupportLink = TextOf(json, "vk_support_link");
    params.shareLink = TextOf(json, "share_url");
    params.shareLinkRu = TextOf(json, "share_url_ru");
    params.sessionOfflineTime = NumberOf(json, "session_offline_time");
    auto countries = json.find("included_countries");
    // Without an array, countries keeps no value at all; an empty array gives a present but empty
    // list.
    if (countries != json.end() && countries->is_array()) {
        std::vector<std::string> list;
        for (const auto& country : *countries) list.push_back(country.is_string() ? country.get<std::string>() : country.dump());
        params.countries = std::move(list);
    }
    return params;
}

CoreDefaultsFeature::CoreDefaultsFeature(const CoreDefaultsFeatureConfig* config, IAppEvents* appEvents,
                                         std::string appVersion)
    : Feature(kPriority, kName), appEvents_(appEvents), appVersion_(std::move(appVersion)) {
    if (config != nullptr) config_ = *config;
}

CoreDefaultsFeature::~CoreDefaultsFeature() {
    if (appEvents_ != nullptr) appEvents_->RemoveAppResumeListener(this);
    // A nonzero token means a handler that captures this is still registered with the clock, and
    // it must not outlive the object.
    if (chronometer_ != nullptr && clockToken_ != 0) chronometer_->RemoveChronometerUpdate(clockToken_);
}

void CoreDefaultsFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    chronometer_ = FeatureStorageUtils::Get<ChronometerFeature>();
    params_ = CoreParams::FromJson(ReadConfigJson(Name(), config_.configName));
    // Resumes can arrive from here on, but OnAppResumed ignores them until ConnectWithGame has
    // run.
    if (appEvents_ != nullptr) appEvents_->AddAppResumeListener(this);
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void CoreDefaultsFeature::ConnectWithGame(IGameAdapter* gameAdapter, IAnalyticsAdapter* analyticsAdapter) {
    // The two adapters are checked separately, so refusing one does not keep the other from being
    // stored.
    if (gameAdapter_ != nullptr) {
        GameCore::Logger::Warning(Name(), "Second connect of game adapter, don't do this.");
    } else if (gameAdapter == nullptr) {
        GameCore::Logger::Warning(Name(), "Don't send 'null' for game adapter");
    } else {
        gameAdapter_ = gameAdapter;
    }
    if (analyticsAdapter_ != nullptr) {
        GameCore::Logger::Warning(Name(), "Second connect of analytics adapter, don't do this.");
    } else if (analyticsAdapter == nullptr) {
        GameCore::Logger::Warning(Name(), "Don't send 'null' for analytics adapter");
    } else {
        analyticsAdapter_ = analyticsAdapter;
    }
    // Set even when an adapter was refused, so code that runs after the connection still has to
    // check the adapters for null.
    gameConnected_ = true;
    DelegateUtils::SafeInvoke(onGameConnectedToCore_);
    onGameConnectedToCore_.Clear();
}

std::string CoreDefaultsFeature::PlayerId() const {
    if (gameAdapter_ == nullptr) return std::string();
    return gameAdapter_->PlayerId().value_or(std::string());
}

std::string CoreDefaultsFeature::StartVersionText() const { return appVersion_ + " (Android)"; }

ordered_json CoreDefaultsFeature::GenerateSaveData() {
    // The count is written as decimal text, which NumberOf turns back into an integer. Both keys
    // must stay the same as those read in PrepareFromLoad; saveTime is not written.
    return ordered_json{{"sncnt", std::to_string(state_.sessionCount)}, {"strt_vrsn", state_.startVersion}};
}

void CoreDefaultsFeature::PrepareFromLoad(const ordered_json& data) {
    if (data.is_null() || data.empty() || !data.is_object()) {
        state_.startVersion = StartVersionText();
    } else {
        auto version = TextOf(data, "strt_vrsn");
        state_.startVersion = version && !version->empty() ? *version : StartVersionText();
        state_.sessionCount = NumberOf(data, "sncnt");
    }
    if (chronometer_ == nullptr) chronometer_ = FeatureStorageUtils::Get<ChronometerFeature>();
    // Runs after the saved count is restored because it may add to it: a saved 7 becomes 8 when
    // the absence was long enough.
    CheckNewSession(chronometer_ != nullptr ? chronometer_->LastSaveTime() : 0);
    GameCore::Logger::Log(Name(), "Sessions: " + std::to_string(state_.sessionCount));
}

void CoreDefaultsFeature::CheckNewSession(int64_t lastSaveTime) {
    if (chronometer_ == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(Name(), ChronometerFeature::kName, "sessions are not counted");
        return;
    }
    // Both times may come from a damaged record or a wild answer: the gap saturates.
    int64_t away = 0;
    // Subtracting a negative time can only overflow upwards and subtracting a positive one only
    // downwards, so the sign of lastSaveTime picks the limit. The upper limit then counts as a
    // long absence, the lower one as none.
    if (__builtin_sub_overflow(chronometer_->ActualTime(), lastSaveTime, &away))
        away = lastSaveTime < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    // The gap must be strictly longer: with a threshold of 1800, a gap of 1800 continues the
    // session and 1801 starts a new one.
    if (away > params_.sessionOfflineTime) {
        ++state_.sessionCount;
        chronometer_->ResetSessionTime();
    }
}

void CoreDefaultsFeature::OnAppResumed() {
    if (!gameConnected_) return;
    if (chronometer_ == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(Name(), ChronometerFeature::kName, "sessions are not counted");
        return;
    }
    if (chronometer_->IsValid()) {
        CheckNewSession(chronometer_->LastSaveTime());
        return;
    }
    // The clock is not valid yet, so the save time is kept now and compared once the clock reports
    // Validated. A save made in between could otherwise hide the absence.
    state_.saveTime = chronometer_->LastSaveTime();
    // A further resume while waiting refreshes saveTime but adds no second handler, which could
    // count one absence twice.
    if (clockToken_ != 0) return;
    clockToken_ = chronometer_->AddChronometerUpdate([this](const ChronometerEventArgs& args) {
        if (args.eventType != ChronometerEventType::Validated) return;
        chronometer_->RemoveChronometerUpdate(clockToken_);
        clockToken_ = 0;
        CheckNewSession(state_.saveTime);
    });
}

/*
 * Settles whether a player has to accept the privacy terms before the caller goes on. A check
 * compares the stored player id with the current one, then has the behaviour's coroutine ask the
 * geo-IP service for a country; a failed lookup leads to the device locale or to an error alert.
 * For a consent country the caller's callback joins a waiting list and an alert is queued, whose
 * sign-up callback later empties that list. Pending callbacks can outlive the feature, so those
 * that touch it are tied to its lifetime object. InitProcess must run before a check, as it
 * creates the lookup's object.
 */
#include "framework/gdpr/GDPRFeature.h"

#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/gdpr/ConsentAlert.h"
#include "framework/services/OVRAFeature.h"
#include "platform/android/AndroidBridge.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RoutineAwait.h"
#include "platform/net/UrlEncoding.h"

namespace {

constexpr const char* kMask = "***";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds only the ASCII letters A to Z, so the device locale has no influence: "de" equals "DE",
// while "DE" and "DEU" already differ by length.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text is found at every position, so the loop would keep inserting without
    // end. Mask gets here with one when no key is configured.
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // is not replaced again.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

// ---- behaviour

void GDPRBehaviour::Inject(std::string url, std::string secret) {
    url_ = std::move(url);
    secret_ = std::move(secret);
}

// The encoded form goes first because the plain key can be part of it: with the key "%", masking
// the plain form first would turn "%25" into "***25", and the encoded form would no longer be
// found.
std::string GDPRBehaviour::Mask(std::string text) const {
    ReplaceAll(text, net::PercentEncode(secret_), kMask);
    ReplaceAll(text, secret_, kMask);
    return text;
}

void GDPRBehaviour::GetCountry(Block<std::string> onSuccess, FailBlock onFail) {
    StartRoutine(Lookup(std::move(onSuccess), std::move(onFail)));
}

// The callbacks are taken by value so that the coroutine frame owns them across the suspension at
// co_await; references would dangle once GetCountry has returned.
engine::Routine GDPRBehaviour::Lookup(Block<std::string> onSuccess, FailBlock onFail) {
    auto request = net::HttpRequest::Get(url_ + "?" + secretKey + "=" + net::PercentEncode(secret_));
    request->SetTimeout(std::chrono::seconds(kTimeoutSeconds));
    request->Send();
    co_await *request;
    if (request->Result() != net::HttpResult::Success) {
        // Transport texts may quote the address, and the address holds the key.
        std::string error = Mask(request->Error());
        // The masked text is a string of its own, so the request can be released before the
        // callback runs.
        request.reset();
        DelegateUtils::SafeInvoke(onFail, -1, error);
        co_return;
    }
    auto answer = JSONNodeExtension::Parse(request->Body());
    request.reset();
    if (!answer.is_object()) {
        DelegateUtils::SafeInvoke(onFail, -1, "Geo-IP answer is not a JSON object");
        co_return;
    }
    DelegateUtils::SafeInvoke(onSuccess, JSONNodeExtension::GetStringOrDefault(answer, "countryCode", ""));
}

// ---- feature

GDPRFeature::GDPRFeature(const GDPRFeatureConfig* config) : Feature(kPriority, kName), alertFactory_(MakeConsentAlert) {
    // The settings are copied, so the pointer need not outlive the constructor. With null, config_
    // stays empty and its readers use their own defaults.
    if (config != nullptr) config_ = *config;
}

GDPRFeature::~GDPRFeature() = default;

void GDPRFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    auto* object = engine::GameObject::Create(std::string("~~") + Name());
    auto* behaviour = object->AddComponent<GDPRBehaviour>();
    behaviour->Inject(config_ ? config_->url : std::string(), config_ ? config_->apiKey : std::string());
    engine::DontDestroyOnLoad(object);
    behaviour_ = behaviour;
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void GDPRFeature::CheckForGDPR(Block<> onComplete, const std::optional<std::string>& playerId) {
    playerId_ = playerId;
    CheckForGDPR(std::move(onComplete));
}

void GDPRFeature::CheckForGDPR(Block<> onComplete) {
    std::optional<std::string> stored;
    if (engine::PlayerPrefs::HasKey(kShowedKey)) stored = engine::PlayerPrefs::GetString(kShowedKey);
    // Both sides are optionals, so presence counts as well as text: a stored "p1" ends the check
    // for player "p1" but not for "p2". Nothing stored and no player id also compare equal and end
    // it here.
    if (stored == playerId_) {
        DelegateUtils::SafeInvoke(onComplete);
        return;
    }
    auto* behaviour = behaviour_.Get();
    if (behaviour == nullptr) {
        OnLookupFailed(-1, "The geo-IP lookup has no scene object", std::move(onComplete));
        return;
    }
    // Both callbacks hold their own copy of onComplete, because either may be the one that runs.
    behaviour->GetCountry(
        engine::Guarded(lifetime_, [this, onComplete](std::string country) { OnCountry(country, onComplete); }),
        engine::Guarded(lifetime_, [this, onComplete](int64_t code, const std::string& message) {
            OnLookupFailed(code, message, onComplete);
        }));
}

void GDPRFeature::OnCountry(const std::string& country, Block<> onComplete) {
    if (IsGDPRCountry(country)) {
        QueueConsent(country, std::move(onComplete),
                     engine::Guarded(lifetime_, [this](Block<> onSuccess, FailBlock onFail) {
                         ApplyGDPR(std::move(onSuccess), std::move(onFail));
                     }));
        return;
    }
    StoreShowed();
    DelegateUtils::SafeInvoke(onComplete);
}

void GDPRFeature::OnLookupFailed(int64_t code, const std::string& message, Block<> onComplete) {
    bool workWithoutInternet = config_ ? config_->workWithoutInternet : true;
    if (workWithoutInternet) {
        std::string country = GetLocalCountry();
        if (!IsGDPRCountry(country)) {
            // Nothing stored: the next start checks again.
            DelegateUtils::SafeInvoke(onComplete);
            return;
        }
        // Accepted on the device only: no sign-up is sent and nothing is stored.
        QueueConsent(country, std::move(onComplete), [this, alive = lifetime_.Token()](Block<> onSuccess, FailBlock) {
            DelegateUtils::SafeInvoke(onSuccess);
            if (*alive) RunAccepted();
        });
        return;
    }
    engine::LogInfo("CheckForGDPR: " + std::to_string(code) + "; " + message + ".");
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    if (alerts == nullptr) {
        GameCore::Logger::Warning(Name(), "No alerts feature for the consent error; the check is skipped");
        DelegateUtils::SafeInvoke(onComplete);
        return;
    }
    // The alert's callback starts the whole check again with the same onComplete, so the caller
    // keeps waiting until a later attempt ends.
    alerts->AddAlert(AlertsFeature::MakeInitErrorAlert(
        0, engine::Guarded(lifetime_, [this, onComplete] { CheckForGDPR(onComplete); })));
}

void GDPRFeature::QueueConsent(const std::string& country, Block<> onComplete, Block<Block<>, FailBlock> signInPostback) {
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    std::shared_ptr<Alert> alert = alertFactory_ ? alertFactory_(std::move(signInPostback)) : nullptr;
    if (alerts == nullptr || alert == nullptr) {
        // Start-up cannot wait for an alert nobody can show; the next start asks again.
        GameCore::Logger::Warning(Name(), "No consent alert can be shown; the check is skipped");
        DelegateUtils::SafeInvoke(onComplete);
        return;
    }
    // The country and the callback are in place before the alert is added, because its sign-up
    // reads countryCode_ and an acceptance runs whatever is waiting by then.
    countryCode_ = country;
    onGDPRAccepted_.push_back(std::move(onComplete));
    alerts->AddAlert(std::move(alert));
}

void GDPRFeature::ApplyGDPR(Block<> onSuccess, FailBlock onFail) {
    auto* ovra = FeatureStorageUtils::Get<OVRAFeature>();
    if (ovra == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, "The backend SDK is absent.");
        return;
    }
    // A failed sign-up runs only onFail: the waiting callbacks stay queued and no id is stored, so
    // the sign-up can be tried again.
    ovra->SignUpPrivacyPolicy(
        playerId_.value_or(std::string()), countryCode_,
        [this, alive = lifetime_.Token(), onSuccess](GDPRStatus) {
            DelegateUtils::SafeInvoke(onSuccess);
            if (!*alive) return;
            RunAccepted();
            StoreShowed();
        },
        std::move(onFail));
}

void GDPRFeature::RunAccepted() {
    // The list is moved out before the loop, so a callback that queues another consent appends to
    // the emptied member and cannot invalidate the iteration. It also means that no callback runs
    // twice.
    auto waiting = std::move(onGDPRAccepted_);
    onGDPRAccepted_.clear();
    for (auto& callback : waiting) DelegateUtils::SafeInvoke(callback);
}

void GDPRFeature::StoreShowed() {
    engine::PlayerPrefs::SetString(kShowedKey, playerId_.value_or(std::string()));
    engine::PlayerPrefs::Save();
}

// Without the core defaults feature or its country list, no country requires consent.
bool GDPRFeature::IsGDPRCountry(const std::string& country) const {
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    if (core == nullptr || !core->Countries()) return false;
    for (const auto& entry : *core->Countries()) {
        if (EqualsIgnoreCase(entry, country)) return true;
    }
    return false;
}

// Gives empty text when there is no Android bridge or the locale query fails.
std::string GDPRFeature::GetLocalCountry() const {
    auto* bridge = android::Active();
    if (bridge == nullptr) return std::string();
    auto country = bridge->DefaultLocaleCountry();
    return country.Ok() ? country.value : std::string();
}

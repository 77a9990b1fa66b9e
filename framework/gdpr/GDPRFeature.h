#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class Alert;

// Runs the geo-IP lookup on the feature's hidden object: a GET of "{url}?key={secret}" with a
// 5-second time-out that answers with a JSON object holding "countryCode". The access key never
// appears in a log line or in the failure text handed on.
class GDPRBehaviour : public engine::Component {
public:
    static constexpr const char* secretKey = "key";
    static constexpr int kTimeoutSeconds = 5;

    void Inject(std::string url, std::string secret);
    // Ends in exactly one callback unless the object is destroyed first: success with the
    // country text ("" without "countryCode"), or failure with -1 and the transport's text
    // (also for an answer that is not a JSON object).
    void GetCountry(Block<std::string> onSuccess, FailBlock onFail);

    // The text with every form of the access key replaced by a fixed mask.
    std::string Mask(std::string text) const;

private:
    engine::Routine Lookup(Block<std::string> onSuccess, FailBlock onFail);

    std::string url_;
    std::string secret_;
};

// Decides once per player whether the player must agree to the terms and the privacy policy
// before the game starts: a lookup of the player's country, then the consent alert for a consent
// country. The player id of a completed check is stored under "DOZA_GDPR_SHOWED".
class GDPRFeature : public Feature {
public:
    static constexpr int kPriority = 10;
    static constexpr const char* kName = "GDPR Feature";
    static constexpr const char* kShowedKey = "DOZA_GDPR_SHOWED";

    // The consent alert from its sign-up callback (the alerts module's GDPRAlert by default).
    using ConsentAlertFactory = std::function<std::shared_ptr<Alert>(Block<Block<>, FailBlock> signInPostback)>;

    explicit GDPRFeature(const GDPRFeatureConfig* config);
    ~GDPRFeature() override;

    // Creates the hidden object with its behaviour; never fails.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
    // The privacy consent check; onComplete runs when it is done or the player has agreed.
    void CheckForGDPR(Block<> onComplete, const std::optional<std::string>& playerId);
    void CheckForGDPR(Block<> onComplete);
    // The sign-up that the consent alert runs.
    void ApplyGDPR(Block<> onSuccess, FailBlock onFail);
    // Compared without regard to case.
    bool IsGDPRCountry(const std::string& country) const;
    std::string GetLocalCountry() const;

    void SetConsentAlertFactory(ConsentAlertFactory factory) { alertFactory_ = std::move(factory); }
    GDPRBehaviour* Behaviour() const { return behaviour_.Get(); }
    const std::string& CountryCode() const { return countryCode_; }
    size_t WaitingCount() const { return onGDPRAccepted_.size(); }

private:
    void OnCountry(const std::string& country, Block<> onComplete);
    void OnLookupFailed(int64_t code, const std::string& message, Block<> onComplete);
    void QueueConsent(const std::string& country, Block<> onComplete, Block<Block<>, FailBlock> signInPostback);
    void RunAccepted();
    void StoreShowed();

    std::optional<GDPRFeatureConfig> config_;
    engine::Ref<GDPRBehaviour> behaviour_;
    std::optional<std::string> playerId_;
    std::string countryCode_;
    std::vector<Block<>> onGDPRAccepted_;
    ConsentAlertFactory alertFactory_;
    engine::Lifetime lifetime_;
};

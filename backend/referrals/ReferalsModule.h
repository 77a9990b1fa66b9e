#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/net/DataConverter.h"
#include "foundation/net/NetworkRequest.h"
#include "framework/core/BackendServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Referals {

namespace Analytics {
struct AnalyticsExtension {
    static constexpr const char* kInvitedFriends = "Приглашенные друзья";
    // +1 on the invited friends' user-profile counter.
    static void AddInvitedFriendToUserProfile(IAnalyticsAdapter* adapter);
};
}  // namespace Analytics

// The invite link: the text of "link", empty when missing.
class LinkConverter : public DataConverter<std::string> {
public:
    LinkConverter(Block<std::string> onConvert, FailBlock onFail) : DataConverter(std::move(onConvert), std::move(onFail)) {}

protected:
    bool Convert(std::string& target, const nlohmann::ordered_json& dataNode) override;
};

class RewardInformationConverter : public DataConverter<std::shared_ptr<RewardInformation>> {
public:
    RewardInformationConverter(Block<std::shared_ptr<RewardInformation>> onConvert, FailBlock onFail)
        : DataConverter(std::move(onConvert), std::move(onFail)) {}

protected:
    bool Convert(std::shared_ptr<RewardInformation>& target, const nlohmann::ordered_json& dataNode) override;
};

// Refuses an answer whose "out_key" is not the MD5 of the random key, the answer word, the player
// id, the reward count and the secret.
class RewardTakeAnswerConverter : public DataConverter<std::shared_ptr<RewardTakeAnswer>> {
public:
    // The signed text is signedPrefix + the reward count + signedSuffix.
    RewardTakeAnswerConverter(Block<std::shared_ptr<RewardTakeAnswer>> onConvert, FailBlock onFail,
                              std::string signedPrefix, std::string signedSuffix)
        : DataConverter(std::move(onConvert), std::move(onFail)),
          signedPrefix_(std::move(signedPrefix)),
          signedSuffix_(std::move(signedSuffix)) {}

protected:
    bool Convert(std::shared_ptr<RewardTakeAnswer>& target, const nlohmann::ordered_json& dataNode) override;

private:
    std::string signedPrefix_;
    std::string signedSuffix_;
};

// Builds the referral server's commands on a hidden object.
class ConnectionBehaviour : public engine::Component {
public:
    std::string server;
    std::string secret;
    std::string answerWord;

    void GetLink(const std::optional<std::string>& playerId, Block<std::string> onSuccess, FailBlock onFail);
    void GetRewardInformation(const std::optional<std::string>& playerId,
                              Block<std::shared_ptr<RewardInformation>> onSuccess, FailBlock onFail);
    void TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& rewardId,
                    Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail);

    std::string GenerateUrl(const std::string& command) const { return server + "/" + command; }
    // Adds "rand_key" and "key"; a new random key when none is given.
    void AddKeyToRequest(const std::string& keyParam, NetworkRequest& request,
                         std::optional<std::string> randKey = std::nullopt) const;
};

// The referral client: one per process, made by the referrals feature.
class ReferalsModule : public IReferalsModule {
public:
    static constexpr const char* kTag = "ReferalsModule";
    static constexpr const char* kObjectName = "~~ReferalsServer";

    // The first call makes the module; later calls warn and return it.
    static ReferalsModule* Init(const ReferalsParameters& refParams, const std::string& secret,
                                const std::string& answerWord);
    static ReferalsModule* Instance() { return instance_.get(); }
    // Forgets the module and removes its object.
    static void Dispose();

    explicit ReferalsModule(const ReferalsParameters& parameters) : parameters_(parameters) {}

    void SetAnalytics(IAnalyticsAdapter* analytics) override { OnGameConnected(analytics); }
    void OnGameConnected(IAnalyticsAdapter* analytics) { analytics_ = analytics; }

    bool HasConnectionLink() const override { return connectionLink_ && !connectionLink_->empty(); }
    const std::optional<std::string>& ConnectionLink() const override { return connectionLink_; }
    double InviteReward() const override { return parameters_.inviteReward; }
    double CalculateReward(int rewardCount) const override;

    void LoadLink(const std::optional<std::string>& playerId, Block<std::string> onSuccess, FailBlock onFail) override;
    void LoadRewardInformation(const std::optional<std::string>& playerId,
                               Block<std::shared_ptr<RewardInformation>> onSuccess, FailBlock onFail) override;
    void TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& installationId,
                    Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) override;

    ConnectionBehaviour* Connection() const { return connection_.Get(); }
    const std::shared_ptr<RewardInformation>& CachedRewardInformation() const { return rewardInformation_; }

private:
    // The trusted time of the chronometer feature (the clock's own answer without it).
    static int64_t TrustedNow();

    static std::unique_ptr<ReferalsModule> instance_;

    ReferalsParameters parameters_;
    engine::Ref<ConnectionBehaviour> connection_;
    std::shared_ptr<RewardInformation> rewardInformation_;
    int64_t rewardInfoLoadTime_ = 0;
    IAnalyticsAdapter* analytics_ = nullptr;
    std::optional<std::string> connectionLink_;
};

// The framework's way to make the module.
class ReferalsService : public IReferalsService {
public:
    IReferalsModule* Init(const ReferalsParameters& parameters, const std::string& secret,
                          const std::string& answerWord) override {
        return ReferalsModule::Init(parameters, secret, answerWord);
    }
};

}  // namespace Referals

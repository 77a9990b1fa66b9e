#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/ClanEdit.h"
#include "clans/core/model/ClanModels.h"
#include "clans/core/networking/ClansConverters.h"
#include "clans/core/networking/IConnectionDataProvider.h"
#include "foundation/net/NetworkRequest.h"
#include "foundation/net/SuccessResponceConverter.h"
#include "platform/engine/Component.h"

namespace Networking {

// Sends the clans server's commands: one signed form POST each, run as a routine on this
// component. Every command reports through exactly one of its callbacks; a null success
// callback is a programming error (std::invalid_argument). Texts count as missing when empty.
class ConnectionBehaviour : public engine::Component {
public:
    using Json = nlohmann::ordered_json;
    using SuccessBlock = Block<NetworkSuccessAnswer>;

    static constexpr const char* kNullSuccess = "onSuccess block is \"null\"";
    static constexpr const char* kClanInfoNotValid = "Clan info is not valid";
    static constexpr const char* kIncorrectInput = "Incorrect input data";
    static constexpr const char* kNoRequiredData = "No required data";

    const Clans::IConnectionDataProvider* dataProvider = nullptr;

    // The MD5 (32 lower-case hex digits) of input + randKey + playerKey + secret; secret-signed
    // commands pass an empty player key.
    static std::string Signature(std::string_view input, std::string_view randKey, std::string_view playerKey,
                                 std::string_view secret);

    std::chrono::milliseconds Timeout() const { return timeout_; }
    // Tests shorten it; the game keeps the request layer's default.
    void SetTimeout(std::chrono::milliseconds value) { timeout_ = value; }

    void CreateClan(const Clans::ClanEdit* clanEdit, const Json& gameData, Block<ClanPtr> onSuccess, FailBlock onFail);
    void UpdateClan(const Clans::ClanEdit* clanEdit, const ClanPtr& clanForUpdate, Block<ClanPtr> onSuccess,
                    FailBlock onFail);
    void DeleteClan(const std::string& clanId, const std::string& playerId, SuccessBlock onSuccess, FailBlock onFail);
    void SwitchPushes(const std::string& playerId, bool enabled, SuccessBlock onSuccess, FailBlock onFail);
    void GetWorldTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void GetLocalTop(const std::string& playerClanId, const std::string& country, int page,
                     Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void GetNewbiesTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void GetRecommendedClans(const std::string& playerId, const std::string& playerClanId, const std::string& country,
                             double score, Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void SearchClan(const Clans::ClanSearch& search, double score, int page, Block<ClanList> onSuccess,
                    FailBlock onFail);
    void GetClan(const ClanPtr& clan, Block<ClanPtr> onSuccess, FailBlock onFail);
    void GetIncomingPlayers(const std::string& moderatorId, const ClanPtr& clan, Block<ClanUsers> onSuccess,
                            FailBlock onFail);
    // No ids: the union (when given) is reset and handed back at once, nothing is sent.
    void GetClansByPlayersIds(const std::vector<std::string>& playerIds, Block<ClanDataUnionPtr> onSuccess,
                              FailBlock onFail, const ClanDataUnionPtr& dataUnion);
    void GetTimeline(const std::string& playerId, const std::string& clanId, int page, Block<FeedItems> onSuccess,
                     FailBlock onFail);
    void SendMessage(const std::string& playerId, const std::string& message, SuccessBlock onSuccess, FailBlock onFail);
    void RequestResource(const std::string& playerId, int resourceType, int64_t resourceId, double value,
                         SuccessBlock onSuccess, FailBlock onFail);
    void SendResource(const std::string& playerId, const std::string& requestId, int resourceType, int64_t resourceId,
                      double value, Block<ResourceTransitionPtr> onSuccess, FailBlock onFail);
    void CheckResources(const std::string& playerId, Block<ResourceRequests> onSuccess, FailBlock onFail);
    void GrabIncomingDonations(const std::string& playerId, const std::vector<std::string>& donationIds,
                               SuccessBlock onSuccess, FailBlock onFail);
    void GetUserMainInfo(const std::string& playerId, bool needTopReward, Block<PlayerMainInfoPtr> onSuccess,
                         FailBlock onFail);
    void UpdateScore(const std::string& playerId, const std::string& clanId, double score, const Json& gameData,
                     Block<UpdateScoreAnswerPtr> onSuccess, FailBlock onFail);
    // Player-signed for the local player (the same id twice), else secret-signed.
    void GetClanUser(const std::string& playerId, const std::string& currentPlayerId,
                     Block<ClanUserAnswerPtr> onSuccess, FailBlock onFail);
    void JoinToClan(const std::string& playerId, const std::string& clanId, double score, const Json& gameData,
                    SuccessBlock onSuccess, FailBlock onFail);
    void LeaveClan(const std::string& playerId, const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail);
    void KickFromClan(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                      SuccessBlock onSuccess, FailBlock onFail);
    void PromoteUser(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                     SuccessBlock onSuccess, FailBlock onFail);
    void DemoteUser(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                    SuccessBlock onSuccess, FailBlock onFail);
    // With a battle: the answer is read into it and refused for another battle.
    void GetBattleInfo(int64_t battleId, const BattlePtr& battle, Block<BattlePtr> onSuccess, FailBlock onFail);
    void GetBattleTopUsers(int64_t battleId, const SharedClanUsers& users, Block<SharedClanUsers> onSuccess,
                           FailBlock onFail);
    void GrabBattleReward(const std::string& playerId, int64_t battleId, SuccessBlock onSuccess, FailBlock onFail);

private:
    using RequestPtr = std::shared_ptr<NetworkApiRequest>;

    std::string GenerateUrl(const std::string& command) const;
    void AddKeyToRequest(const std::string& keyParam, NetworkApiRequest& request) const;
    void AddPlayerKeyToRequest(const std::string& keyParam, NetworkApiRequest& request) const;
    void AddDefaultKeys(NetworkApiRequest& request) const;

    // The request of a command whose success callback takes the converted answer.
    template <class T>
    RequestPtr Request(const char* command, std::shared_ptr<DataConverter<T>> converter, FailBlock onFail,
                       const Json& baseData = nullptr) const {
        return std::make_shared<NetworkApiRequest>(GenerateUrl(command), baseData,
                                                   DataConverter<T>::Callback(std::move(converter)), std::move(onFail));
    }
    RequestPtr YesNoRequest(const char* command, const char* answerKey, SuccessBlock onSuccess, FailBlock onFail,
                            const Json& baseData = nullptr) const;
    // Adds "os" and "app_version" and starts the sending routine.
    void Send(const RequestPtr& request);
    // The tops share their fields (the local one adds the country) and signature.
    void SendTop(const char* command, const std::string& playerClanId, int page, const std::string* country,
                 Block<TopResponsePtr> onSuccess, FailBlock onFail);
    // The three moderation commands share their fields and signature.
    void SendModeration(const char* command, const std::string& playerId, const std::string& moderatorId,
                        const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail);

    std::chrono::milliseconds timeout_ = NetworkRequest::kDefaultTimeout;
};

}  // namespace Networking

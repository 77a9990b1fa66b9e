/*
 * Gives clans code typed calls for server commands and runs them on a ConnectionBehaviour
 * component, which is reached through an engine reference. Forward is the gate to that component:
 * it looks the component up at the moment of the call, then either runs the given callable on it
 * or reports a failure at once. The same object is also the data provider, so the server name,
 * secret, player key and API version are read from it. The settings come in with the constructor,
 * while the player key arrives later through PlayerKeyAcquired and is an empty string until then.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/networking/ConnectionBehaviour.h"
#include "clans/core/networking/IConnectionDataProvider.h"
#include "platform/engine/Ref.h"

namespace Networking {

// The one clans server client. It owns the hidden object "~~ClanServer" (kept across scene loads)
// whose component sends the commands; each forwarder passes its arguments on unchanged.
class ServerConnection final : public Clans::IConnectionDataProvider {
public:
    using Json = nlohmann::ordered_json;
    using SuccessBlock = ConnectionBehaviour::SuccessBlock;

    static constexpr const char* kObjectName = "~~ClanServer";
    static constexpr const char* kIncorrectParameters = "Incorrect incoming parameters";
    // Forward sends this with code -1, and kIncorrectParameters goes out with -1 too, so the code
    // alone does not tell the two failures apart.
    static constexpr const char* kNoConnection = "The clans server connection is closed";

    explicit ServerConnection(Clans::ClanFullSettings settings);
    // Lets go of the hidden object: requests in flight end without a callback.
    ~ServerConnection() override;
    // A copy would refer to the same component, whose hidden object the destructor lets go of.
    // Declaring these also keeps the compiler from generating moves, so a connection stays at the
    // address where it was built.
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Replaces the key held so far. PlayerKey() returns a copy, so a string fetched earlier keeps
    // the old key.
    void PlayerKeyAcquired(std::string key) { playerKey_ = std::move(key); }

    std::string Server() const override { return settings_.parameters.server; }
    std::string Secret() const override;
    std::string PlayerKey() const override { return playerKey_; }
    std::string ApiVersion() const override;

    // Refers to the member itself, so the reference must not outlive this connection.
    const Clans::ClanFullSettings& Settings() const { return settings_; }
    // Null once the hidden object is gone.
    ConnectionBehaviour* Behaviour() const { return behaviour_.Get(); }

    // gameData is an ordered_json, which keeps its keys in insertion order instead of sorting
    // them.
    void CreateClan(const Clans::ClanEdit* clanEdit, const Json& gameData, Block<ClanPtr> onSuccess, FailBlock onFail);
    void UdpateClan(const Clans::ClanEdit* clanEdit, const ClanPtr& clanForUpdate, Block<ClanPtr> onSuccess,
                    FailBlock onFail);
    // The clan id comes first here, while JoinToClan, LeaveClan and UpdateScore start with the
    // player id. Both are strings, so swapped arguments still compile.
    void DeleteClan(const std::string& clanId, const std::string& playerId, SuccessBlock onSuccess, FailBlock onFail);
    void SwitchPushes(const std::string& playerId, bool enabled, SuccessBlock onSuccess, FailBlock onFail);
    void GetWorldTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void GetLocalTop(const std::string& playerClanId, const std::string& country, int page,
                     Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void GetRecommendedClans(const std::string& playerId, const std::string& playerClanId, const std::string& country,
                             double score, Block<TopResponsePtr> onSuccess, FailBlock onFail);
    void SearchClan(const Clans::ClanSearch& search, double score, int page, Block<ClanList> onSuccess,
                    FailBlock onFail);
    void GetClan(const ClanPtr& clan, Block<ClanPtr> onSuccess, FailBlock onFail);
    void GetIncomingPlayers(const std::string& moderatorId, const ClanPtr& clan, Block<ClanUsers> onSuccess,
                            FailBlock onFail);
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
    void GetClanUser(const std::string& playerId, const std::string& currentPlayerId,
                     Block<ClanUserAnswerPtr> onSuccess, FailBlock onFail);
    void JoinToClan(const std::string& playerId, const std::string& clanId, double score, const Json& gameData,
                    SuccessBlock onSuccess, FailBlock onFail);
    void LeaveClan(const std::string& playerId, const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail);
    // Three neighbouring strings: the compiler cannot notice a swapped player, moderator or clan
    // id. PromoteUser and DemoteUser use the same order.
    void KickFromClan(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                      SuccessBlock onSuccess, FailBlock onFail);
    void PromoteUser(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                     SuccessBlock onSuccess, FailBlock onFail);
    void DemoteUser(const std::string& playerId, const std::string& moderatorId, const std::string& clanId,
                    SuccessBlock onSuccess, FailBlock onFail);
    // A new battle from the answer.
    void GetBattleInfo(int64_t battleId, Block<BattlePtr> onSuccess, FailBlock onFail);
    // Refreshes the battle in place; no battle fails at once (-1, kIncorrectParameters).
    void GetBattleInfo(const BattlePtr& battle, Block<BattlePtr> onSuccess, FailBlock onFail);
    // Here list follows the callbacks, whereas the other calls end with onFail.
    void GetBattleTopUsers(int64_t battleId, Block<SharedClanUsers> onSuccess, FailBlock onFail,
                           const SharedClanUsers& list);

private:
    // Runs the call on the component; once the hidden object is gone the failure callback gets -1.
    template <class Call>
    void Forward(const FailBlock& onFail, Call&& call) const {
        // Get() is read once, so the test and the call use the same pointer. On null the callable
        // is dropped unrun, its success callback with it, and onFail runs before Forward returns.
        // Callers must therefore be ready for a failure that arrives while they are still inside
        // their own call.
        if (auto* behaviour = behaviour_.Get())
            call(*behaviour);
        else
            DelegateUtils::SafeInvoke(onFail, -1, kNoConnection);
    }

    Clans::ClanFullSettings settings_;
    std::string playerKey_;
    // Not an owning raw pointer: it can turn null while this connection still lives, which is why
    // it is resolved through Get() at each use and not cached.
    engine::Ref<ConnectionBehaviour> behaviour_;
};

}  // namespace Networking

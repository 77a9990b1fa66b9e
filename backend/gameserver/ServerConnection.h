/*
 * Splits the game server client into a process-wide connection, which holds the settings, and an
 * engine component, which does the requests. The two refer to each other: the component sees the
 * connection only as an IConnectionDataProvider, and the connection keeps an engine::Ref to the
 * component. The framework reaches both through ConnectionService and the IGameServerConnection
 * interface. Commands that the connection does not forward, such as GetLeague, are called on
 * Behaviour().
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/gameserver/GameServerModels.h"
#include "foundation/net/NetworkRequest.h"
#include "foundation/net/SuccessResponceConverter.h"
#include "framework/core/BackendServices.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace GameServer {

// All that the component needs from its owner, which keeps it independent of ServerConnection. The
// texts are returned by reference, so an implementation must store them.
class IConnectionDataProvider {
public:
    virtual ~IConnectionDataProvider() = default;
    virtual const std::string& Server() const = 0;
    virtual const std::string& Secret() const = 0;
};

// Builds and runs every game-server command: one form POST per call on this component, whose
// answer goes through a converter to the caller.
class ConnectionBehaviour : public engine::Component {
public:
    // Form names of the player record, filled by AddPlayerToRequest. The bracketed parts are part
    // of the protocol, so a changed name is a changed request.
    static constexpr const char* PlayerIdField = "Player[player_id]";
    static constexpr const char* NickField = "Player[nick]";
    static constexpr const char* TokenField = "Player[and_token]";
    static constexpr const char* IconField = "Player[icon]";
    static constexpr const char* CountryField = "Player[country]";
    static constexpr const char* CrystalsField = "Player[crystals]";
    static constexpr const char* ScoreField = "Player[score]";
    static constexpr const char* DataField = "Player[data]";
    // "{0}" is replaced by the account's running number, starting at 0, and must stay in both
    // names.
    static constexpr const char* SocNetworkField = "Player[soc][{0}][network]";
    static constexpr const char* SocIdField = "Player[soc][{0}][soc_id]";
    // Sent to onFail with code -1 by the commands whose converter needs the manager.
    static constexpr const char* kNoManager = "PlayersManager is not injected";

    // Not owned. Null is tolerated: address and secret then count as empty.
    IConnectionDataProvider* dataProvider = nullptr;
    // Not owned, and null until injected. An update then omits the game data, while fetching
    // players or leagues fails.
    PlayersManager* playersManager = nullptr;

    void CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<std::shared_ptr<LocalPlayer>> onSuccess,
                      FailBlock onFail);
    // Both ids are optional, and an absent one is not the same as an empty one for updateId. A
    // null player goes to onFail.
    void UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::optional<std::string>& recalcId,
                      const std::optional<std::string>& updateId, Block<UpdatePlayerData> onSuccess, FailBlock onFail);
    // onSuccess must be ready for a null player.
    void GetPlayerById(const std::optional<std::string>& playerId, const std::optional<std::string>& currentUserId,
                       Block<std::shared_ptr<IPlayer>> onSuccess, FailBlock onFail);
    // An empty list gives an empty result without a request.
    void GetPlayersByIds(const std::vector<std::string>& playerIds, const std::optional<std::string>& currentUserId,
                         Block<PlayerList> onSuccess, FailBlock onFail);
    void GetPlayersBySocialIds(const std::string& network, const std::vector<std::string>& socialIds,
                               Block<PlayerList> onSuccess, FailBlock onFail);
    void GetLeague(const std::optional<std::string>& currentUserId, Block<std::shared_ptr<LeagueResponse>> onSuccess,
                   FailBlock onFail);
    // privateKey goes only into the hash; id and score are also sent as fields.
    void ActivateLeagues(const std::string& playerId, double score, const std::string& privateKey,
                         Block<NetworkSuccessAnswer> onSuccess, FailBlock onFail);

    std::string GenerateUrl(const std::string& command) const;
    // keyParam is the command's own part of the signed text, already joined in the right order; it
    // is empty for "player/create".
    void AddKeyToRequest(const std::string& keyParam, NetworkRequest& request) const;
    void AddPlayerToRequest(const LocalPlayer& player, NetworkRequest& request) const;
    static void AddDefaultKeys(NetworkRequest& request);
    // The score as the signed text has it: "1234", "12.5".
    static std::string ScoreText(double score);

private:
    std::shared_ptr<NetworkApiRequest> NewRequest(const std::string& command, JsonBlock onAnswer, FailBlock onFail) const;
    void Run(const std::shared_ptr<NetworkApiRequest>& request);
};

// The game server's client: one per process, made by the game-server feature.
class ServerConnection : public IConnectionDataProvider, public IGameServerConnection {
public:
    static constexpr const char* kObjectName = "~~GameServer";

    // Null, changing nothing, when the connection already exists.
    static ServerConnection* Init(const GameServerConfiguration& configuration, const GameServerParams& parameters);
    // Null before Init and after Dispose. The pointer must not be kept across Dispose.
    static ServerConnection* Instance() { return instance_.get(); }
    // Forgets the connection and removes its object.
    static void Dispose();

    // Public because std::make_unique calls it. Init is the way in, since the constructor alone
    // makes no component.
    ServerConnection(const GameServerConfiguration& configuration, const GameServerParams& parameters);

    const std::string& Server() const override { return parameters_.server; }
    const std::string& Secret() const override { return configuration_.secret; }
    // May be null, so the forwarding methods test it on each call.
    ConnectionBehaviour* Behaviour() const { return behaviour_.Get(); }

    void Inject(PlayersManager* playersManager) override;
    // "player/create"; a missing success callback is a programming error (std::invalid_argument).
    void CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<std::shared_ptr<LocalPlayer>> onSuccess,
                      FailBlock onFail);
    // "player/update"; an empty update id is replaced by a new UUID.
    void UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::optional<std::string>& recalcId,
                      const std::optional<std::string>& updateId, Block<UpdatePlayerData> onSuccess, FailBlock onFail);
    void GetPlayerById(const std::optional<std::string>& playerId, Block<std::shared_ptr<IPlayer>> onSuccess,
                       FailBlock onFail, const std::optional<std::string>& currentUserId = std::nullopt) override;
    void GetPlayersByIds(const std::vector<std::string>& playerIds, Block<PlayerList> onSuccess, FailBlock onFail,
                         const std::optional<std::string>& currentUserId = std::nullopt) override;

private:
    // Sole owner of the connection; the pointers given out by Init and Instance do not own it.
    static std::unique_ptr<ServerConnection> instance_;

    GameServerConfiguration configuration_;
    GameServerParams parameters_;
    // A reference and not ownership: the component belongs to its engine object, which Dispose
    // destroys.
    engine::Ref<ConnectionBehaviour> behaviour_;
};

// The framework's way to make the connection.
class ConnectionService : public IGameServerService {
public:
    // Null when a connection already exists, as with ServerConnection::Init. The caller must not
    // delete the result.
    IGameServerConnection* Init(const GameServerConfiguration& configuration, const GameServerParams& parameters) override {
        return ServerConnection::Init(configuration, parameters);
    }
};

}  // namespace GameServer

/*
 * Turns player commands into form requests and hands the converted answers to the caller's
 * callbacks. ServerConnection forwards a call to the ConnectionBehaviour on its engine object,
 * which checks the arguments, wraps the success callback in a converter, fills the request and
 * starts it. The behaviour reads the server address and the secret back through its dataProvider
 * pointer, so Init must come before the commands, and Dispose removes the object before the
 * connection. Inject must supply the PlayersManager before players or leagues can be fetched.
 */
#include "backend/gameserver/ServerConnection.h"

#include <stdexcept>
#include <utility>

#include "backend/gameserver/GameServerConverters.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Security.h"
#include "platform/engine/GameObject.h"

namespace GameServer {

using Korvel::Utils::Security;
using nlohmann::ordered_json;

namespace {

// Reaches onFail with code -1: a null player counts as a failed call, while a missing success
// callback throws.
constexpr const char* kNoPlayer = "Player is 'null'";

// Runs first in the commands that need a success callback, so the exception leaves no half-built
// request behind. UpdatePlayer does not use it.
void RequireSuccess(bool present, const char* text = "onSuccess block is \"null\"") {
    if (!present) throw std::invalid_argument(text);
}

// An absent text becomes JSON null, not "", so the request code can still tell the two apart.
ordered_json Optional(const std::optional<std::string>& text) { return text ? ordered_json(*text) : ordered_json(); }

// Takes the format by value, so the field constant stays untouched, and replaces the first
// three-character "{0}": index 1 turns "Player[soc][{0}][network]" into "Player[soc][1][network]".
// A format without "{0}" makes replace throw std::out_of_range.
std::string Indexed(std::string format, int index) {
    return format.replace(format.find("{0}"), 3, std::to_string(index));
}

// Starting from array() makes an empty list come out as [] and not as null.
ordered_json Texts(const std::vector<std::string>& texts) {
    ordered_json array = ordered_json::array();
    for (const auto& text : texts) array.push_back(text);
    return array;
}

}  // namespace

// ---- ConnectionBehaviour ---------------------------------------------------------------------

std::string ConnectionBehaviour::GenerateUrl(const std::string& command) const {
    // The slash is added here, so commands are written without a leading one and the server
    // address should not end in one. Without a provider the result is just "/player/create".
    return (dataProvider != nullptr ? dataProvider->Server() : std::string()) + "/" + command;
}

// Both signed commands, UpdatePlayer and ActivateLeagues, format the score here, so their signed
// texts agree. The score field itself is passed as a number.
std::string ConnectionBehaviour::ScoreText(double score) { return InvariantNumber::FormatDouble(score); }

// The key is the lower-case MD5 of random text, keyParam and secret in exactly that order: "r1",
// "712.5k" and "s" are hashed as "r1712.5ks". The random text travels along as "rand_key", so a
// receiver that knows the other two parts can repeat the hash; the secret itself is not a field.
void ConnectionBehaviour::AddKeyToRequest(const std::string& keyParam, NetworkRequest& request) const {
    const std::string rand = Security::GetRandKey();
    const std::string secret = dataProvider != nullptr ? dataProvider->Secret() : std::string();
    request.AddRequestValue("rand_key", rand);
    request.AddRequestValue("key", Security::GetMD5Hash(rand + keyParam + secret, Security::MD5Format::lower));
}

// Each request built here gets this field, including those that carry no key.
void ConnectionBehaviour::AddDefaultKeys(NetworkRequest& request) { request.AddRequestValue("os", "and"); }

// Absent properties are still added, as JSON null. The private key is not among the fields; it
// enters only the hash made by AddKeyToRequest.
void ConnectionBehaviour::AddPlayerToRequest(const LocalPlayer& player, NetworkRequest& request) const {
    request.AddRequestValue(PlayerIdField, Optional(player.Id()));
    request.AddRequestValue(NickField, Optional(player.Nick()));
    request.AddRequestValue(TokenField, Optional(player.Token()));
    request.AddRequestValue(IconField, Optional(player.Icon()));
    request.AddRequestValue(CountryField, Optional(player.Country()));
    request.AddRequestValue(CrystalsField, player.HardCurrency());
    request.AddRequestValue(ScoreField, player.Score());
    if (playersManager != nullptr) {
        // GenerateGameData is virtual, so a game may return something other than an object; the
        // data field is then left out.
        ordered_json data = playersManager->GenerateGameData(player);
        if (data.is_object()) request.AddRequestValue(DataField, data);
    }
    // Counts the entries written, not the list positions, so the indices have no gaps: for A,
    // null, B the accounts get 0 and 1.
    int sent = 0;
    for (const auto& network : player.Networks()) {
        if (!network) continue;
        request.AddRequestValue(Indexed(SocNetworkField, sent), Optional(network->Network));
        request.AddRequestValue(Indexed(SocIdField, sent), Optional(network->Id));
        ++sent;
    }
}

// Only builds the request. Starting it is left to Run, so that the command can add its fields in
// between.
std::shared_ptr<NetworkApiRequest> ConnectionBehaviour::NewRequest(const std::string& command, JsonBlock onAnswer,
                                                                   FailBlock onFail) const {
    return std::make_shared<NetworkApiRequest>(GenerateUrl(command), nullptr, std::move(onAnswer), std::move(onFail));
}

// Commands call this last, when all fields are in place.
void ConnectionBehaviour::Run(const std::shared_ptr<NetworkApiRequest>& request) { StartRoutine(request->Start()); }

void ConnectionBehaviour::CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<std::shared_ptr<LocalPlayer>> onSuccess,
                                       FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    if (!player) return DelegateUtils::SafeInvoke(onFail, -1, kNoPlayer);
    auto converter = std::make_shared<LocalPlayerDataConverter>(std::move(onSuccess), std::move(player));
    auto request = NewRequest("player/create", DataConverter<std::shared_ptr<LocalPlayer>>::Callback(converter),
                              std::move(onFail));
    // A new player has neither id nor private key yet, since both come with this answer, so the
    // hash covers only the random text and the secret.
    AddKeyToRequest("", *request);
    AddDefaultKeys(*request);
    Run(request);
}

// The score is copied into UpdatePlayerData now, so the result handed to onSuccess starts from the
// score being sent, even if the player scores again before the answer.
void ConnectionBehaviour::UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::optional<std::string>& recalcId,
                                       const std::optional<std::string>& updateId, Block<UpdatePlayerData> onSuccess,
                                       FailBlock onFail) {
    if (!player) return DelegateUtils::SafeInvoke(onFail, -1, kNoPlayer);
    auto converter = std::make_shared<UpdatePlayerDataConverter>(
        std::move(onSuccess), UpdatePlayerData(player->Score(), recalcId.value_or("")));
    auto request = NewRequest("player/update", DataConverter<UpdatePlayerData>::Callback(converter), std::move(onFail));
    // Signed text is id, score, private key: "7", 12.5 and "k" give "712.5k". An absent id or key
    // counts as empty. The fields below are read from the same player in the same call, so signed
    // and sent score match.
    AddKeyToRequest(player->Id().value_or("") + ScoreText(player->Score()) + player->PrivateKey().value_or(""),
                    *request);
    AddPlayerToRequest(*player, *request);
    AddDefaultKeys(*request);
    request->AddRequestValue("recalc_id", Optional(recalcId));
    // Three cases: no update id leaves the field out, an empty one gets a fresh UUID, and any
    // other text is sent as it is. "recalc_id", by contrast, is added even when absent, as null.
    if (updateId)
        request->AddRequestValue("update_id", updateId->empty() ? Security::NewUuid() : *updateId);
    Run(request);
}

// A list request with one id. Success with a null player is a normal result: it means that no id
// was given, in which case nothing is sent, or that the answer held no player.
void ConnectionBehaviour::GetPlayerById(const std::optional<std::string>& playerId,
                                        const std::optional<std::string>& currentUserId,
                                        Block<std::shared_ptr<IPlayer>> onSuccess, FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    if (!playerId) return DelegateUtils::SafeInvoke(onSuccess, nullptr);
    GetPlayersByIds(
        {*playerId}, currentUserId,
        [onSuccess](PlayerList players) {
            // front() on an empty vector is undefined, so emptiness is tested first.
            DelegateUtils::SafeInvoke(onSuccess, players.empty() ? nullptr : players.front());
        },
        std::move(onFail));
}

void ConnectionBehaviour::GetPlayersByIds(const std::vector<std::string>& playerIds,
                                          const std::optional<std::string>& currentUserId, Block<PlayerList> onSuccess,
                                          FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    // Tested before the manager, so an empty list succeeds even when no PlayersManager has been
    // injected.
    if (playerIds.empty()) return DelegateUtils::SafeInvoke(onSuccess, PlayerList{});
    if (playersManager == nullptr) return DelegateUtils::SafeInvoke(onFail, -1, kNoManager);
    auto converter = std::make_shared<GamePlayerDataListConverter>(std::move(onSuccess), playersManager);
    auto request = NewRequest("player/getByIds", DataConverter<PlayerList>::Callback(converter), std::move(onFail));
    request->AddRequestValue("curuser_id", Optional(currentUserId));
    request->AddRequestValue("player_ids", Texts(playerIds));
    AddDefaultKeys(*request);
    Run(request);
}

// All ids belong to the one network named; accounts of several networks need a call for each.
// "soc_id" carries an array here, while a player update writes one id per indexed field.
void ConnectionBehaviour::GetPlayersBySocialIds(const std::string& network, const std::vector<std::string>& socialIds,
                                                Block<PlayerList> onSuccess, FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    if (socialIds.empty()) return DelegateUtils::SafeInvoke(onSuccess, PlayerList{});
    if (playersManager == nullptr) return DelegateUtils::SafeInvoke(onFail, -1, kNoManager);
    auto converter = std::make_shared<GamePlayerDataListConverter>(std::move(onSuccess), playersManager);
    auto request = NewRequest("player/getBySoc", DataConverter<PlayerList>::Callback(converter), std::move(onFail));
    request->AddRequestValue("network", network);
    request->AddRequestValue("soc_id", Texts(socialIds));
    AddDefaultKeys(*request);
    Run(request);
}

// Unlike GetPlayerById, a missing user id does not end the call: the request goes out with a null
// "player_id".
void ConnectionBehaviour::GetLeague(const std::optional<std::string>& currentUserId,
                                    Block<std::shared_ptr<LeagueResponse>> onSuccess, FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    if (playersManager == nullptr) return DelegateUtils::SafeInvoke(onFail, -1, kNoManager);
    auto converter = std::make_shared<LeagueDataConverter>(std::move(onSuccess), playersManager);
    auto request = NewRequest("player/get-league", DataConverter<std::shared_ptr<LeagueResponse>>::Callback(converter),
                              std::move(onFail));
    request->AddRequestValue("player_id", Optional(currentUserId));
    AddDefaultKeys(*request);
    Run(request);
}

void ConnectionBehaviour::ActivateLeagues(const std::string& playerId, double score, const std::string& privateKey,
                                          Block<NetworkSuccessAnswer> onSuccess, FailBlock onFail) {
    RequireSuccess(static_cast<bool>(onSuccess));
    auto converter = std::make_shared<SuccessResponceConverter>(std::move(onSuccess), "success");
    auto request = NewRequest("player/activate-leagues", DataConverter<NetworkSuccessAnswer>::Callback(converter),
                              std::move(onFail));
    // Same order as in UpdatePlayer: id, score, private key. The score in the text and in the
    // "score" field come from the same argument and must stay equal.
    AddKeyToRequest(playerId + ScoreText(score) + privateKey, *request);
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("score", score);
    AddDefaultKeys(*request);
    Run(request);
}

// ---- ServerConnection ------------------------------------------------------------------------

std::unique_ptr<ServerConnection> ServerConnection::instance_;

// Keeps copies, so later changes to the caller's objects have no effect on requests.
ServerConnection::ServerConnection(const GameServerConfiguration& configuration, const GameServerParams& parameters)
    : configuration_(configuration), parameters_(parameters) {}

// A second call returns null, not the existing connection; use Instance() for that. After Dispose
// it can be called again.
ServerConnection* ServerConnection::Init(const GameServerConfiguration& configuration,
                                         const GameServerParams& parameters) {
    if (instance_) return nullptr;
    instance_ = std::make_unique<ServerConnection>(configuration, parameters);
    auto* object = engine::GameObject::Create(kObjectName);
    engine::DontDestroyOnLoad(object);
    // Inactive while the component is added and wired, so code that runs on activation already
    // finds dataProvider set.
    object->SetActive(false);
    auto* behaviour = object->AddComponent<ConnectionBehaviour>();
    behaviour->dataProvider = instance_.get();
    instance_->behaviour_ = behaviour;
    object->SetActive(true);
    return instance_.get();
}

void ServerConnection::Dispose() {
    if (!instance_) return;
    // The component holds a raw pointer to the connection, so it must be gone before the reset
    // below; a deferred destroy would leave it pointing at freed memory for a while.
    if (auto* behaviour = instance_->Behaviour()) engine::DestroyImmediate(behaviour->GetGameObject());
    instance_.reset();
}

// Only the pointer is stored, so the manager must outlive its use here. A connection made anew by
// Init needs its own Inject.
void ServerConnection::Inject(PlayersManager* playersManager) {
    if (auto* behaviour = Behaviour()) behaviour->playersManager = playersManager;
}

// When there is no component, the call ends quietly: neither callback runs.
void ServerConnection::CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<std::shared_ptr<LocalPlayer>> onSuccess,
                                    FailBlock onFail) {
    if (auto* behaviour = Behaviour()) behaviour->CreatePlayer(std::move(player), std::move(onSuccess), std::move(onFail));
}

void ServerConnection::UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::optional<std::string>& recalcId,
                                    const std::optional<std::string>& updateId, Block<UpdatePlayerData> onSuccess,
                                    FailBlock onFail) {
    if (auto* behaviour = Behaviour())
        behaviour->UpdatePlayer(std::move(player), recalcId, updateId, std::move(onSuccess), std::move(onFail));
}

// The current user id comes last here so that it can have a default; the component takes it
// second.
void ServerConnection::GetPlayerById(const std::optional<std::string>& playerId,
                                     Block<std::shared_ptr<IPlayer>> onSuccess, FailBlock onFail,
                                     const std::optional<std::string>& currentUserId) {
    if (auto* behaviour = Behaviour())
        behaviour->GetPlayerById(playerId, currentUserId, std::move(onSuccess), std::move(onFail));
}

void ServerConnection::GetPlayersByIds(const std::vector<std::string>& playerIds, Block<PlayerList> onSuccess,
                                       FailBlock onFail, const std::optional<std::string>& currentUserId) {
    if (auto* behaviour = Behaviour())
        behaviour->GetPlayersByIds(playerIds, currentUserId, std::move(onSuccess), std::move(onFail));
}

}  // namespace GameServer

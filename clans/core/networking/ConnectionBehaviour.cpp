/*
 * Builds, signs and sends the clans requests. A command checks its arguments, pairs the request
 * with a converter, adds its form fields and usually a key, then hands it to Send, which adds the
 * common fields and the timeout and starts it. A null success block throws, while unusable input
 * goes to the fail block and nothing is sent. The key is a hash over a command-specific input, a
 * random key, sometimes the player key, and the secret; only the hash and the random key become
 * fields. Commands of the same shape share SendTop, SendModeration or YesNoRequest.
 */
#include "clans/core/networking/ConnectionBehaviour.h"

#include <stdexcept>
#include <utility>

#include "foundation/core/Security.h"
#include "foundation/net/NetworkForm.h"

namespace Networking {

using Json = nlohmann::ordered_json;
using Korvel::Utils::Security;

namespace {

// Commands call this before anything else, because the block is later moved into the converter and
// could not be tested there any more. It throws even when the other arguments would have been
// refused.
template <class T>
void RequireSuccessBlock(const Block<T>& onSuccess) {
    if (!onSuccess) throw std::invalid_argument(ConnectionBehaviour::kNullSuccess);
}

// Refusals made here carry the code -1 and come before a request is created, so there is nothing
// to cancel or clean up.
void Refuse(const FailBlock& onFail, const char* message) { DelegateUtils::SafeInvoke(onFail, -1, message); }

// The form text of a number; signing inputs use it too, so both always agree.
std::string NumberText(const Json& number) { return NetworkForm::ValueText(number).value_or(std::string()); }

// Flags travel as the integers 1 and 0: the request layer would write a boolean as "True".
int Flag(bool value) { return value ? 1 : 0; }
const char* FlagText(bool value) { return value ? "1" : "0"; }

// The icon as its compact JSON text; no field without an icon.
Json IconText(const std::shared_ptr<Clans::Icon>& icon) {
    if (!icon) return nullptr;
    return NetworkForm::ValueText(icon->ToJson()).value_or(std::string());
}

// The settings fields shared by clan creation and update.
void AddClanSettings(const Clans::ClanEdit& edit, NetworkApiRequest& request) {
    // The ids are left to the callers, since they differ: creation sends the admin as
    // "clan[player_id]", an update sends "admin_id" and "clan[id]".
    request.AddRequestValue("clan[title]", edit.Title);
    request.AddRequestValue("clan[description]", edit.Description);
    request.AddRequestValue("clan[is_public]", Flag(edit.IsPublic));
    request.AddRequestValue("clan[icon]", IconText(edit.Icon));
    request.AddRequestValue("clan[country]", edit.Country);
    request.AddRequestValue("clan[join_requirement]", edit.JoinRequirement);
}

// A provider with empty texts, for a component whose client is gone.
class NoProvider final : public Clans::IConnectionDataProvider {
public:
    std::string Server() const override { return {}; }
    std::string Secret() const override { return {}; }
    std::string PlayerKey() const override { return {}; }
    std::string ApiVersion() const override { return {}; }
};

// Lets the callers read the texts without testing for null. The fallback is a static object, so
// the returned reference stays valid after the call.
const Clans::IConnectionDataProvider& Provider(const Clans::IConnectionDataProvider* provider) {
    static const NoProvider none;
    return provider != nullptr ? *provider : none;
}

}  // namespace

// The parts are joined without separators and in this fixed order, so the same values in another
// order give another hash. With input "712", random key "r", no player key and secret "s", the
// hashed text is "712rs". The result is MD5 in lower-case hex.
std::string ConnectionBehaviour::Signature(std::string_view input, std::string_view randKey, std::string_view playerKey,
                                           std::string_view secret) {
    std::string text;
    // Reserving the full length first lets the four appends work without growing the buffer again.
    text.reserve(input.size() + randKey.size() + playerKey.size() + secret.size());
    text.append(input).append(randKey).append(playerKey).append(secret);
    return Security::GetMD5Hash(text, Security::MD5Format::lower);
}

// The slash is added here, so commands are written without a leading one: "clan/top" on a server
// text "S" becomes "S/clan/top". Without a provider the result is just "/clan/top".
std::string ConnectionBehaviour::GenerateUrl(const std::string& command) const {
    return Provider(dataProvider).Server() + "/" + command;
}

// Signs without the player key, passing an empty text in its place. The random key is kept in a
// local because the value sent and the value hashed must be the same one. Used by the tops and by
// most of the commands that only read.
void ConnectionBehaviour::AddKeyToRequest(const std::string& keyParam, NetworkApiRequest& request) const {
    const std::string randKey = Security::GetRandKey();
    request.AddRequestValue("rand_key", randKey);
    request.AddRequestValue("key", Signature(keyParam, randKey, {}, Provider(dataProvider).Secret()));
}

// As AddKeyToRequest, but with the player key hashed between the random key and the secret.
// Commands that change something use this one; so do CheckResources and a player's view of their
// own profile.
void ConnectionBehaviour::AddPlayerKeyToRequest(const std::string& keyParam, NetworkApiRequest& request) const {
    const auto& provider = Provider(dataProvider);
    const std::string randKey = Security::GetRandKey();
    request.AddRequestValue("rand_key", randKey);
    request.AddRequestValue("key", Signature(keyParam, randKey, provider.PlayerKey(), provider.Secret()));
}

// Send adds these to every request. They are not part of any signing input, so their values can
// change without touching the keys.
void ConnectionBehaviour::AddDefaultKeys(NetworkApiRequest& request) const {
    request.AddRequestValue("os", "and");
    request.AddRequestValue("app_version", Provider(dataProvider).ApiVersion());
}

// Returns the request unsent, so the caller still has to add its fields and key and pass it to
// Send. The answer key differs between commands: "successful", "sent_successful", "requested",
// "grabbed" or "success", and must be the one that command answers with.
ConnectionBehaviour::RequestPtr ConnectionBehaviour::YesNoRequest(const char* command, const char* answerKey,
                                                                  SuccessBlock onSuccess, FailBlock onFail,
                                                                  const Json& baseData) const {
    return Request<NetworkSuccessAnswer>(command,
                                         std::make_shared<SuccessResponceConverter>(std::move(onSuccess), answerKey),
                                         std::move(onFail), baseData);
}

// The last step of a command. The common fields and the timeout have to be in place before Start,
// and the callers add their own fields and key before coming here.
void ConnectionBehaviour::Send(const RequestPtr& request) {
    AddDefaultKeys(*request);
    request->SetTimeout(timeout_);
    StartRoutine(request->Start());
}

// ---- clans

void ConnectionBehaviour::CreateClan(const Clans::ClanEdit* clanEdit, const Json& gameData, Block<ClanPtr> onSuccess,
                                     FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // A missing edit has its own message here, unlike in UpdateClan, which reports incorrect
    // input.
    if (clanEdit == nullptr) return Refuse(onFail, kClanInfoNotValid);
    auto request = Request<ClanPtr>("clan/create", std::make_shared<ClanCreateConverter>(std::move(onSuccess)),
                                    std::move(onFail), gameData);
    request->AddRequestValue("clan[player_id]", clanEdit->adminId);
    AddClanSettings(*clanEdit, *request);
    // The signing input is the admin id alone, as the new clan has no id yet.
    AddPlayerKeyToRequest(clanEdit->adminId, *request);
    Send(request);
}

void ConnectionBehaviour::UpdateClan(const Clans::ClanEdit* clanEdit, const ClanPtr& clanForUpdate,
                                     Block<ClanPtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (clanEdit == nullptr || !clanForUpdate) return Refuse(onFail, kIncorrectInput);
    // The fail block is copied here because both sides need it: the converter for an answer it
    // refuses, the request for a failure of its own. Making the converter in a statement of its
    // own ensures the copy is taken before the next line moves the block away.
    auto converter = std::make_shared<ClanUpdateConverter>(std::move(onSuccess), onFail, clanForUpdate);
    auto request = Request<ClanPtr>("clan/update", std::move(converter), std::move(onFail));
    request->AddRequestValue("admin_id", clanEdit->adminId);
    // The id comes from the clan being updated and the settings from the edit. The same clan
    // object went to the converter, so a successful answer is read back into it.
    request->AddRequestValue("clan[id]", clanForUpdate->Id());
    AddClanSettings(*clanEdit, *request);
    // Clan id first, then admin id: clan "12" and admin "7" sign "127".
    AddPlayerKeyToRequest(clanForUpdate->Id() + clanEdit->adminId, *request);
    Send(request);
}

void ConnectionBehaviour::DeleteClan(const std::string& clanId, const std::string& playerId, SuccessBlock onSuccess,
                                     FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (clanId.empty() || playerId.empty()) return Refuse(onFail, kIncorrectInput);
    auto request = YesNoRequest("clan/delete", "successful", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("clan_id", clanId);
    request->AddRequestValue("admin_id", playerId);
    // Player id first here, the reverse of UpdateClan: clan "12" and player "7" sign "712". The
    // order belongs to each command and must not be unified.
    AddPlayerKeyToRequest(playerId + clanId, *request);
    Send(request);
}

void ConnectionBehaviour::SwitchPushes(const std::string& playerId, bool enabled, SuccessBlock onSuccess,
                                       FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty()) return Refuse(onFail, kIncorrectInput);
    auto request = YesNoRequest("clan-user/accept-pushes", "sent_successful", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    // Sent as the text "1" or "0", for the same reason as Flag.
    request->AddRequestValue("accept", FlagText(enabled));
    AddPlayerKeyToRequest(playerId, *request);
    Send(request);
}

// ---- tops and search

void ConnectionBehaviour::SendTop(const char* command, const std::string& playerClanId, int page,
                                  const std::string* country, Block<TopResponsePtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // The true flag announces "clans" as an object of clans, the form expected for the tops; the
    // recommendations pass false.
    auto request = Request<TopResponsePtr>(command, std::make_shared<TopResponseConverter>(std::move(onSuccess), true),
                                           std::move(onFail));
    request->AddRequestValue("user_clan_id", playerClanId);
    request->AddRequestValue("page", page);
    // A null pointer, not an empty text, means no country: the world and newcomers' tops pass null
    // and so never add the field.
    if (country != nullptr) request->AddRequestValue("country", *country);
    // The clan id is not checked. For a player without a clan it may be empty, and the hash then
    // covers only the random key and the secret.
    AddKeyToRequest(playerClanId, *request);
    Send(request);
}

void ConnectionBehaviour::GetWorldTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess,
                                      FailBlock onFail) {
    SendTop("clan/top", playerClanId, page, nullptr, std::move(onSuccess), std::move(onFail));
}

void ConnectionBehaviour::GetLocalTop(const std::string& playerClanId, const std::string& country, int page,
                                      Block<TopResponsePtr> onSuccess, FailBlock onFail) {
    // SendTop reads the pointer only while it runs and does not keep it, so pointing at the
    // parameter is enough.
    SendTop("clan/local-top", playerClanId, page, &country, std::move(onSuccess), std::move(onFail));
}

void ConnectionBehaviour::GetNewbiesTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess,
                                        FailBlock onFail) {
    SendTop("clan/newbies-top", playerClanId, page, nullptr, std::move(onSuccess), std::move(onFail));
}

void ConnectionBehaviour::GetRecommendedClans(const std::string& playerId, const std::string& playerClanId,
                                              const std::string& country, double score, Block<TopResponsePtr> onSuccess,
                                              FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    auto request =
        Request<TopResponsePtr>("clan/search-recommend",
                                std::make_shared<TopResponseConverter>(std::move(onSuccess), false), std::move(onFail));
    request->AddRequestValue("country", country);
    request->AddRequestValue("curuser_id", playerId);
    request->AddRequestValue("score", score);
    // Left out for a player without a clan, whereas SendTop adds its clan id field even when the
    // id is empty.
    if (!playerClanId.empty()) request->AddRequestValue("clan_id", playerClanId);
    // Goes out without "rand_key" and "key", as do SearchClan and GetClansByPlayersIds.
    Send(request);
}

void ConnectionBehaviour::SearchClan(const Clans::ClanSearch& search, double score, int page, Block<ClanList> onSuccess,
                                     FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    auto request =
        Request<ClanList>("clan/search", std::make_shared<ClanListConverter>(std::move(onSuccess)), std::move(onFail));
    request->AddRequestValue("search", search.search);
    request->AddRequestValue("country", search.country);
    request->AddRequestValue("public", FlagText(search.publicOnly));
    // The score matters only when the search is limited to clans the player can join; otherwise
    // the argument is not used at all.
    if (search.canJoin) request->AddRequestValue("score", score);
    request->AddRequestValue("page", page);
    Send(request);
}

void ConnectionBehaviour::GetClan(const ClanPtr& clan, Block<ClanPtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (!clan || clan->Id().empty()) return Refuse(onFail, kNoRequiredData);
    // The caller's clan goes to the converter, which refreshes that object instead of making a new
    // one. The id has to be there beforehand, as it is both a field and the signing input.
    auto request = Request<ClanPtr>("clan/view", std::make_shared<GetClanRequestConverter>(std::move(onSuccess), clan),
                                    std::move(onFail));
    request->AddRequestValue("id", clan->Id());
    AddKeyToRequest(clan->Id(), *request);
    Send(request);
}

void ConnectionBehaviour::GetIncomingPlayers(const std::string& moderatorId, const ClanPtr& clan,
                                             Block<ClanUsers> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (moderatorId.empty() || !clan || clan->Id().empty()) return Refuse(onFail, kNoRequiredData);
    // The converter needs the clan to find members it already holds and update them, and its own
    // copy of the fail block because it refuses an answer without "incoming".
    auto converter = std::make_shared<GetJoinRequestsConverter>(std::move(onSuccess), onFail, clan);
    auto request = Request<ClanUsers>("clan/incoming-players", std::move(converter), std::move(onFail));
    request->AddRequestValue("admin_id", moderatorId);
    request->AddRequestValue("clan_id", clan->Id());
    // Clan id before moderator id, although the fields are added the other way round; the order of
    // the fields does not affect the key.
    AddKeyToRequest(clan->Id() + moderatorId, *request);
    Send(request);
}

void ConnectionBehaviour::GetClansByPlayersIds(const std::vector<std::string>& playerIds,
                                               Block<ClanDataUnionPtr> onSuccess, FailBlock onFail,
                                               const ClanDataUnionPtr& dataUnion) {
    RequireSuccessBlock(onSuccess);
    // With nobody to ask about, no request is made: a given union is emptied and success is
    // reported at once. When the caller gave no union, the success block receives a null pointer,
    // so it has to cope with one.
    if (playerIds.empty()) {
        if (dataUnion) dataUnion->Reset();
        DelegateUtils::SafeInvoke(onSuccess, dataUnion);
        return;
    }
    auto converter = std::make_shared<GetClansByPlayersIdsConverter>(std::move(onSuccess), onFail, dataUnion);
    auto request = Request<ClanDataUnionPtr>("clan/get-players-clans", std::move(converter), std::move(onFail));
    // The list is passed as one JSON array value, and turning it into form text is left to the
    // request layer.
    request->AddRequestValue("ids", Json(playerIds));
    Send(request);
}

// ---- feed and resources

void ConnectionBehaviour::GetTimeline(const std::string& playerId, const std::string& clanId, int page,
                                      Block<FeedItems> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || clanId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = Request<FeedItems>(
        "clan/get-timeline", std::make_shared<GetTimelineRequestConverter>(std::move(onSuccess)), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("clan_id", clanId);
    request->AddRequestValue("page", page);
    // Player id before clan id: player "7" in clan "12" signs "712".
    AddKeyToRequest(playerId + clanId, *request);
    Send(request);
}

void ConnectionBehaviour::SendMessage(const std::string& playerId, const std::string& message, SuccessBlock onSuccess,
                                      FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // Only the player id is required; an empty message is passed on as it is.
    if (playerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest("clan-user/send-message", "sent_successful", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("message", message);
    AddPlayerKeyToRequest(playerId, *request);
    Send(request);
}

void ConnectionBehaviour::RequestResource(const std::string& playerId, int resourceType, int64_t resourceId,
                                          double value, SuccessBlock onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest("clan-user/request-resource", "requested", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("resource_type", resourceType);
    request->AddRequestValue("resource_id", resourceId);
    request->AddRequestValue("value", value);
    // The resource and its amount are fields only; the signing input is just the player id.
    AddPlayerKeyToRequest(playerId, *request);
    Send(request);
}

void ConnectionBehaviour::SendResource(const std::string& playerId, const std::string& requestId, int resourceType,
                                       int64_t resourceId, double value, Block<ResourceTransitionPtr> onSuccess,
                                       FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || requestId.empty()) return Refuse(onFail, kNoRequiredData);
    // The request id is copied into the converter, which puts it into the resulting transition. It
    // must not be moved, since the field and the signing input below still need it.
    auto request = Request<ResourceTransitionPtr>(
        "clan-user/give-resource", std::make_shared<SendResourceRequestConverter>(std::move(onSuccess), requestId),
        std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("resource_type", resourceType);
    request->AddRequestValue("resource_id", resourceId);
    request->AddRequestValue("request_id", requestId);
    request->AddRequestValue("value", value);
    // Both ids are signed, in this order: player "7" answering request "31" signs "731".
    AddPlayerKeyToRequest(playerId + requestId, *request);
    Send(request);
}

void ConnectionBehaviour::CheckResources(const std::string& playerId, Block<ResourceRequests> onSuccess,
                                         FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = Request<ResourceRequests>("clan-user/check-resource",
                                             std::make_shared<CheckResourcesRequestConverter>(std::move(onSuccess)),
                                             std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    AddPlayerKeyToRequest(playerId, *request);
    Send(request);
}

void ConnectionBehaviour::GrabIncomingDonations(const std::string& playerId,
                                                const std::vector<std::string>& donationIds, SuccessBlock onSuccess,
                                                FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // An empty donation list is not refused and travels as an empty JSON array.
    if (playerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest("clan-user/grab-resources", "grabbed", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("donations", Json(donationIds));
    AddPlayerKeyToRequest(playerId, *request);
    Send(request);
}

// ---- the player

void ConnectionBehaviour::GetUserMainInfo(const std::string& playerId, bool needTopReward,
                                          Block<PlayerMainInfoPtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = Request<PlayerMainInfoPtr>("clan-user/main-info",
                                              std::make_shared<GetUserMainInfoRequestConverter>(std::move(onSuccess)),
                                              std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("with_top_reward", FlagText(needTopReward));
    AddKeyToRequest(playerId, *request);
    Send(request);
}

void ConnectionBehaviour::UpdateScore(const std::string& playerId, const std::string& clanId, double score,
                                      const Json& gameData, Block<UpdateScoreAnswerPtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || clanId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = Request<UpdateScoreAnswerPtr>("clan-user/update-score",
                                                 std::make_shared<UpdateScoreRequestConverter>(std::move(onSuccess)),
                                                 std::move(onFail), gameData);
    // The score is turned into text once, and that text is both sent and signed. Formatting it
    // separately for the field and for the key could make the two differ, and the key would no
    // longer match the score.
    const std::string scoreText = NumberText(score);
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("clan_id", clanId);
    request->AddRequestValue("score", scoreText);
    // Three parts here: player "7", clan "12" and score text "50" sign "71250".
    AddPlayerKeyToRequest(playerId + clanId + scoreText, *request);
    Send(request);
}

void ConnectionBehaviour::GetClanUser(const std::string& playerId, const std::string& currentPlayerId,
                                      Block<ClanUserAnswerPtr> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || currentPlayerId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = Request<ClanUserAnswerPtr>(
        "clan-user/view", std::make_shared<GetClanUserRequestConverter>(std::move(onSuccess)), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("cur_player_id", currentPlayerId);
    // A player viewing their own profile signs with the player key; viewing somebody else uses the
    // plain key. Both sign the viewed player's id, so the viewer's id is only a field.
    if (playerId == currentPlayerId)
        AddPlayerKeyToRequest(playerId, *request);
    else
        AddKeyToRequest(playerId, *request);
    Send(request);
}

void ConnectionBehaviour::JoinToClan(const std::string& playerId, const std::string& clanId, double score,
                                     const Json& gameData, SuccessBlock onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || clanId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest("clan-user/join-clan", "successful", std::move(onSuccess), std::move(onFail), gameData);
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("clan_id", clanId);
    // Unlike in UpdateScore, the score is not part of the signing input, so it can be passed as a
    // number without fixing its text first.
    request->AddRequestValue("score", score);
    AddPlayerKeyToRequest(playerId + clanId, *request);
    Send(request);
}

void ConnectionBehaviour::LeaveClan(const std::string& playerId, const std::string& clanId, SuccessBlock onSuccess,
                                    FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    if (playerId.empty() || clanId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest("clan-user/leave-clan", "successful", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("clan_id", clanId);
    AddPlayerKeyToRequest(playerId + clanId, *request);
    Send(request);
}

void ConnectionBehaviour::SendModeration(const char* command, const std::string& playerId,
                                         const std::string& moderatorId, const std::string& clanId,
                                         SuccessBlock onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // All three ids must be given, although only two of them are signed.
    if (playerId.empty() || moderatorId.empty() || clanId.empty()) return Refuse(onFail, kNoRequiredData);
    auto request = YesNoRequest(command, "successful", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("admin_id", moderatorId);
    request->AddRequestValue("clan_id", clanId);
    // Kicking, promoting and demoting share this input: clan id, then moderator id. The player
    // acted on is a field only, so moderator "7" of clan "12" signs "127" whoever the player is.
    AddPlayerKeyToRequest(clanId + moderatorId, *request);
    Send(request);
}

void ConnectionBehaviour::KickFromClan(const std::string& playerId, const std::string& moderatorId,
                                       const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    SendModeration("clan-user/kick-user", playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
}

void ConnectionBehaviour::PromoteUser(const std::string& playerId, const std::string& moderatorId,
                                      const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    SendModeration("clan-user/promote-user", playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
}

void ConnectionBehaviour::DemoteUser(const std::string& playerId, const std::string& moderatorId,
                                     const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    SendModeration("clan-user/demote-user", playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
}

// ---- the clan battle

void ConnectionBehaviour::GetBattleInfo(int64_t battleId, const BattlePtr& battle, Block<BattlePtr> onSuccess,
                                        FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // With a battle held, the converter can refuse the answer, so it gets its own copy of the fail
    // block. A null battle is allowed and makes the converter build a new one.
    auto converter = std::make_shared<GetBattleInfoConverter>(std::move(onSuccess), onFail, battle);
    auto request = Request<BattlePtr>("clan-user/battle-info", std::move(converter), std::move(onFail));
    // The number itself becomes the field while its form text is signed; NumberText uses the form
    // layer's own conversion, so the two match.
    const std::string idText = NumberText(battleId);
    request->AddRequestValue("battle_id", battleId);
    AddKeyToRequest(idText, *request);
    Send(request);
}

void ConnectionBehaviour::GetBattleTopUsers(int64_t battleId, const SharedClanUsers& users,
                                            Block<SharedClanUsers> onSuccess, FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // A given list is refilled by the converter, and a null one makes it create a list. This
    // converter does not refuse answers, so it takes no fail block.
    auto request = Request<SharedClanUsers>("clan-user/battle-top-users",
                                            std::make_shared<GetBattleTopUsersConverter>(std::move(onSuccess), users),
                                            std::move(onFail));
    request->AddRequestValue("battle_id", battleId);
    AddKeyToRequest(NumberText(battleId), *request);
    Send(request);
}

void ConnectionBehaviour::GrabBattleReward(const std::string& playerId, int64_t battleId, SuccessBlock onSuccess,
                                           FailBlock onFail) {
    RequireSuccessBlock(onSuccess);
    // The answer key is "success" here, not the "successful" of the clan membership commands.
    auto request = YesNoRequest("clan-user/grab-battle-reward", "success", std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("player_id", playerId);
    request->AddRequestValue("battle_id", battleId);
    // The battle id is joined as text, not added as a number: player "7" and battle 42 sign "742".
    AddPlayerKeyToRequest(playerId + NumberText(battleId), *request);
    Send(request);
}

}  // namespace Networking

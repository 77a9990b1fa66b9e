/*
 * Talks to the referral server for one player: fetches the invite link and the reward list, claims
 * a reward, and keeps the link and the list in a single module object. A call passes the module's
 * argument checks, and for the two loads its cache, then reaches ConnectionBehaviour, which builds
 * and starts the request. A converter turns the JSON reply into a typed value, and the module's
 * lambda updates its state before the caller's block runs. Init has to come first, because it
 * creates the object that carries the connection with its server address and secret.
 */
#include "backend/referrals/ReferalsModule.h"

#include <algorithm>
#include <utility>

#include "backend/clock/TimeModule.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "foundation/core/Security.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/engine/GameObject.h"

namespace Referals {

using Korvel::Utils::Security;
using nlohmann::ordered_json;

namespace {

// An unset id and an empty one count as the same, so callers may dereference the optional once
// this returns false.
bool Missing(const std::optional<std::string>& text) { return !text || text->empty(); }

// Changes ASCII letters only, whatever the locale: "9AfC" becomes "9afc", and other bytes pass
// through.
std::string Lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

void Analytics::AnalyticsExtension::AddInvitedFriendToUserProfile(IAnalyticsAdapter* adapter) {
    // The adapter is null until OnGameConnected supplies one; a reward taken before that is simply
    // not counted.
    if (adapter != nullptr) adapter->AddUserProfileCounter(kInvitedFriends, 1);
}

// ---- converters ------------------------------------------------------------------------------

bool LinkConverter::Convert(std::string& target, const ordered_json& dataNode) {
    target = JSONNodeExtension::GetStringOrDefault(dataNode, "link", "");
    return true;
}

bool RewardInformationConverter::Convert(std::shared_ptr<RewardInformation>& target, const ordered_json& dataNode) {
    target = std::make_shared<RewardInformation>(dataNode);
    return true;
}

// Rebuilds the signature from the parsed reward count, so a count changed on the way no longer
// matches. For a count of 3 the hashed text is the prefix, then "3", then the suffix. The target
// is set only after the match, so a refused answer leaves it untouched.
bool RewardTakeAnswerConverter::Convert(std::shared_ptr<RewardTakeAnswer>& target, const ordered_json& dataNode) {
    auto answer = std::make_shared<RewardTakeAnswer>(dataNode);
    const std::string expected = Security::GetMD5Hash(
        signedPrefix_ + std::to_string(answer->rewardCount) + signedSuffix_, Security::MD5Format::lower);
    const std::string outKey = JSONNodeExtension::GetStringOrDefault(dataNode, "out_key", "");
    // The expected hash is lower-case, so the server may send either case. A missing "out_key"
    // reads as empty text, which can't equal a 32-digit hash, and is refused.
    if (Lower(outKey) != expected) return false;
    target = std::move(answer);
    return true;
}

// ---- ConnectionBehaviour ---------------------------------------------------------------------

void ConnectionBehaviour::AddKeyToRequest(const std::string& keyParam, NetworkRequest& request,
                                          std::optional<std::string> randKey) const {
    const std::string rand = randKey ? std::move(*randKey) : Security::GetRandKey();
    request.AddRequestValue("rand_key", rand);
    // The server has to join the same parts in the same order: random key, parameter, secret. The
    // random key travels beside the hash, while the secret only goes into it.
    request.AddRequestValue("key", Security::GetMD5Hash(rand + keyParam + secret, Security::MD5Format::lower));
}

void ConnectionBehaviour::GetLink(const std::optional<std::string>& playerId, Block<std::string> onSuccess,
                                  FailBlock onFail) {
    if (Missing(playerId)) return DelegateUtils::SafeInvoke(onFail, -1, "Player Id is not valid");
    // onFail is copied here, not moved, because the request below needs it as well.
    auto converter = std::make_shared<LinkConverter>(std::move(onSuccess), onFail);
    auto request = std::make_shared<NetworkGetRequest>(GenerateUrl("player/get-link"), nullptr,
                                                       DataConverter<std::string>::Callback(converter), onFail);
    request->AddRequestValue("player_id", *playerId);
    StartRoutine(request->Start());
}

void ConnectionBehaviour::GetRewardInformation(const std::optional<std::string>& playerId,
                                               Block<std::shared_ptr<RewardInformation>> onSuccess, FailBlock onFail) {
    if (Missing(playerId)) return DelegateUtils::SafeInvoke(onFail, -1, "Player Id is not valid");
    auto converter = std::make_shared<RewardInformationConverter>(std::move(onSuccess), onFail);
    auto request = std::make_shared<NetworkApiRequest>(
        GenerateUrl("player/get-reward-list"), nullptr,
        DataConverter<std::shared_ptr<RewardInformation>>::Callback(converter), onFail);
    request->AddRequestValue("player_id", *playerId);
    AddKeyToRequest(*playerId, *request);
    StartRoutine(request->Start());
}

void ConnectionBehaviour::TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& rewardId,
                                     Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) {
    if (Missing(playerId) || Missing(rewardId)) return DelegateUtils::SafeInvoke(onFail, -1, "Incoming data is not valid");
    // Drawn here and not left to AddKeyToRequest, because the converter needs the same key to
    // check the answer.
    const std::string rand = Security::GetRandKey();
    // The answer is signed over the same random key; its reward count goes between the two parts.
    auto converter =
        std::make_shared<RewardTakeAnswerConverter>(std::move(onSuccess), onFail, rand + answerWord + *playerId, secret);
    auto request = std::make_shared<NetworkApiRequest>(
        GenerateUrl("player/take-reward-for-list"), nullptr,
        DataConverter<std::shared_ptr<RewardTakeAnswer>>::Callback(converter), onFail);
    request->AddRequestValue("player_id", *playerId);
    // The ids go out as an array even for a single reward: id "7" is sent as ["7"].
    request->AddRequestValue("ids", ordered_json::array({*rewardId}));
    // The reward id comes before the player id: reward "7" of player "42" signs "742".
    AddKeyToRequest(*rewardId + *playerId, *request, rand);
    StartRoutine(request->Start());
}

// ---- ReferalsModule --------------------------------------------------------------------------

std::unique_ptr<ReferalsModule> ReferalsModule::instance_;

ReferalsModule* ReferalsModule::Init(const ReferalsParameters& refParams, const std::string& secret,
                                     const std::string& answerWord) {
    // The arguments of a repeated call are ignored; the first settings stay in force.
    if (instance_) {
        GameCore::Logger::Warning(kTag, "'ReferalsModule.Init' called twice.");
        return instance_.get();
    }
    auto module = std::make_unique<ReferalsModule>(refParams);
    auto* object = engine::GameObject::Create(kObjectName);
    engine::DontDestroyOnLoad(object);
    // The object stays inactive while the component is added and filled, so it becomes active only
    // with its address, secret and answer word in place.
    object->SetActive(false);
    auto* connection = object->AddComponent<ConnectionBehaviour>();
    connection->server = refParams.url;
    connection->secret = secret;
    connection->answerWord = answerWord;
    object->SetActive(true);
    module->connection_ = connection;
    instance_ = std::move(module);
    return instance_.get();
}

void ReferalsModule::Dispose() {
    if (!instance_) return;
    // The connection is reached through the module, so its object is destroyed before the module
    // is released.
    if (auto* connection = instance_->Connection()) engine::DestroyImmediate(connection->GetGameObject());
    instance_.reset();
}

int64_t ReferalsModule::TrustedNow() {
    if (auto* chronometer = FeatureStorageUtils::Get<ChronometerFeature>()) return chronometer->ActualTime();
    return TimeModule::ActualTime();
}

double ReferalsModule::CalculateReward(int rewardCount) const {
    // A negative product is raised to zero: at 2.5 per invite, 4 friends give 10, and a count of
    // -1 gives 0 instead of -2.5.
    return std::max(0.0, parameters_.inviteReward * rewardCount);
}

void ReferalsModule::LoadLink(const std::optional<std::string>& playerId, Block<std::string> onSuccess, FailBlock onFail) {
    if (Missing(playerId)) return DelegateUtils::SafeInvoke(onFail, -1, "Incorrect PlayerId");
    // An empty link is not treated as cached, so after a reply without "link" the next call asks
    // the server again.
    if (HasConnectionLink()) return DelegateUtils::SafeInvoke(onSuccess, *connectionLink_);
    auto* connection = Connection();
    if (connection == nullptr) return;
    connection->GetLink(
        playerId,
        [this, onSuccess](std::string link) {
            connectionLink_ = link;
            DelegateUtils::SafeInvoke(onSuccess, link);
        },
        std::move(onFail));
}

void ReferalsModule::LoadRewardInformation(const std::optional<std::string>& playerId,
                                           Block<std::shared_ptr<RewardInformation>> onSuccess, FailBlock onFail) {
    if (Missing(playerId)) return DelegateUtils::SafeInvoke(onFail, -1, "Incorrect PlayerId");
    // With a reload period of 60 and a list loaded at 1000, a call at 1059 gets the cached list
    // and one at 1060 sends a new request.
    if (rewardInformation_ && TrustedNow() - rewardInfoLoadTime_ < parameters_.reloadPeriod)
        return DelegateUtils::SafeInvoke(onSuccess, rewardInformation_);
    auto* connection = Connection();
    if (connection == nullptr) return;
    connection->GetRewardInformation(
        playerId,
        [this, onSuccess](std::shared_ptr<RewardInformation> information) {
            // The period runs from the arrival of the reply, not from the request.
            rewardInfoLoadTime_ = TrustedNow();
            rewardInformation_ = information;
            DelegateUtils::SafeInvoke(onSuccess, information);
        },
        std::move(onFail));
}

// The installation id is passed on as the connection's reward id, so it becomes the one entry of
// "ids" and part of the request key.
void ReferalsModule::TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& installationId,
                                Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) {
    if (Missing(playerId) || Missing(installationId))
        return DelegateUtils::SafeInvoke(onFail, -1, "Incorrect incoming data");
    auto* connection = Connection();
    if (connection == nullptr) return;
    connection->TakeReward(
        playerId, installationId,
        [this, onSuccess](std::shared_ptr<RewardTakeAnswer> answer) {
            // The cached list gets the answer before the caller's block runs, so a block that
            // reads the cache sees it already processed. Without a loaded list there is nothing to
            // update.
            if (rewardInformation_) rewardInformation_->Validate(answer.get());
            DelegateUtils::SafeInvoke(onSuccess, answer);
            Analytics::AnalyticsExtension::AddInvitedFriendToUserProfile(analytics_);
        },
        std::move(onFail));
}

}  // namespace Referals

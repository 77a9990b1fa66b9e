/*
 * Gives the game a plain object through which clan server commands are issued, while the requests
 * themselves run on a component of a hidden engine object. The constructor builds that object and
 * hands itself to the component as data provider, so the component reads the secret and API
 * version back from here when it builds a request. Each command method wraps its arguments in a
 * lambda and passes it to Forward together with the failure callback; the lambda then calls the
 * component's command. Results come back through the caller's callbacks, not through return
 * values. The destructor cuts the provider link before it destroys the engine object.
 */
#include "clans/core/networking/ServerConnection.h"

#include <utility>

#include "platform/engine/GameObject.h"

namespace Networking {

// Takes the settings by value and moves them into the member, so the parameter is spent once the
// body starts and later code must read settings_.
ServerConnection::ServerConnection(Clans::ClanFullSettings settings) : settings_(std::move(settings)) {
    auto* object = engine::GameObject::Create(kObjectName);
    // Keeps the object through scene changes; without this a scene load would take the component
    // and its running request routines with it.
    engine::DontDestroyOnLoad(object);
    // The object stays inactive while the component is added and wired, so it only becomes active
    // once dataProvider is set. Keep the assignment between the two SetActive calls.
    object->SetActive(false);
    auto* behaviour = object->AddComponent<ConnectionBehaviour>();
    behaviour->dataProvider = this;
    behaviour_ = behaviour;
    object->SetActive(true);
}

ServerConnection::~ServerConnection() {
    // The engine object can be gone before this one, so the component is looked up again through
    // behaviour_ and a null result skips the whole cleanup.
    if (auto* behaviour = behaviour_.Get()) {
        // dataProvider is a raw pointer to this object. It is cleared first so that a component
        // outliving this destructor is not left with a dangling pointer.
        behaviour->dataProvider = nullptr;
        // Destroys the whole game object and not just the component, because the constructor
        // created it for this component alone.
        engine::Destroy(behaviour->GetGameObject());
    }
}

// Read from the configuration on each call instead of being cached. With no configuration the
// result is an empty string, which avoids dereferencing null.
std::string ServerConnection::Secret() const {
    return settings_.configuration ? settings_.configuration->Secret() : std::string();
}

std::string ServerConnection::ApiVersion() const {
    return settings_.configuration ? settings_.configuration->ServerApiVersion() : std::string();
}

// The pattern shared by the commands below: the lambda captures by reference, so the callbacks are
// moved only if it actually runs, and onFail is still intact for Forward when it does not. Because
// the captures refer to this method's parameters, the lambda has to run before the method returns
// and must not be stored. Once it has run, onFail is moved from and must not be used again.
// onSuccess is not checked here; the component rejects a null one.
void ServerConnection::CreateClan(const Clans::ClanEdit* clanEdit, const Json& gameData, Block<ClanPtr> onSuccess,
                                  FailBlock onFail) {
    Forward(onFail,
            [&](ConnectionBehaviour& b) { b.CreateClan(clanEdit, gameData, std::move(onSuccess), std::move(onFail)); });
}

// Spelled differently from the component's UpdateClan that it calls, so a search for one name
// misses the other.
void ServerConnection::UdpateClan(const Clans::ClanEdit* clanEdit, const ClanPtr& clanForUpdate,
                                  Block<ClanPtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.UpdateClan(clanEdit, clanForUpdate, std::move(onSuccess), std::move(onFail));
    });
}

// The clan id comes first here, while JoinToClan and LeaveClan take the player id first. Both are
// strings, so the compiler does not notice swapped arguments.
void ServerConnection::DeleteClan(const std::string& clanId, const std::string& playerId, SuccessBlock onSuccess,
                                  FailBlock onFail) {
    Forward(onFail,
            [&](ConnectionBehaviour& b) { b.DeleteClan(clanId, playerId, std::move(onSuccess), std::move(onFail)); });
}

void ServerConnection::SwitchPushes(const std::string& playerId, bool enabled, SuccessBlock onSuccess,
                                    FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.SwitchPushes(playerId, enabled, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetWorldTop(const std::string& playerClanId, int page, Block<TopResponsePtr> onSuccess,
                                   FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetWorldTop(playerClanId, page, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetLocalTop(const std::string& playerClanId, const std::string& country, int page,
                                   Block<TopResponsePtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetLocalTop(playerClanId, country, page, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetRecommendedClans(const std::string& playerId, const std::string& playerClanId,
                                           const std::string& country, double score, Block<TopResponsePtr> onSuccess,
                                           FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetRecommendedClans(playerId, playerClanId, country, score, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::SearchClan(const Clans::ClanSearch& search, double score, int page, Block<ClanList> onSuccess,
                                  FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.SearchClan(search, score, page, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetClan(const ClanPtr& clan, Block<ClanPtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) { b.GetClan(clan, std::move(onSuccess), std::move(onFail)); });
}

void ServerConnection::GetIncomingPlayers(const std::string& moderatorId, const ClanPtr& clan,
                                          Block<ClanUsers> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetIncomingPlayers(moderatorId, clan, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetTimeline(const std::string& playerId, const std::string& clanId, int page,
                                   Block<FeedItems> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetTimeline(playerId, clanId, page, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::SendMessage(const std::string& playerId, const std::string& message, SuccessBlock onSuccess,
                                   FailBlock onFail) {
    Forward(onFail,
            [&](ConnectionBehaviour& b) { b.SendMessage(playerId, message, std::move(onSuccess), std::move(onFail)); });
}

// Type, id and value are all numbers that convert into one another implicitly, so their order has
// to be kept by hand here and in SendResource.
void ServerConnection::RequestResource(const std::string& playerId, int resourceType, int64_t resourceId, double value,
                                       SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.RequestResource(playerId, resourceType, resourceId, value, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::SendResource(const std::string& playerId, const std::string& requestId, int resourceType,
                                    int64_t resourceId, double value, Block<ResourceTransitionPtr> onSuccess,
                                    FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.SendResource(playerId, requestId, resourceType, resourceId, value, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::CheckResources(const std::string& playerId, Block<ResourceRequests> onSuccess,
                                      FailBlock onFail) {
    Forward(onFail,
            [&](ConnectionBehaviour& b) { b.CheckResources(playerId, std::move(onSuccess), std::move(onFail)); });
}

void ServerConnection::GrabIncomingDonations(const std::string& playerId, const std::vector<std::string>& donationIds,
                                             SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GrabIncomingDonations(playerId, donationIds, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetUserMainInfo(const std::string& playerId, bool needTopReward,
                                       Block<PlayerMainInfoPtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetUserMainInfo(playerId, needTopReward, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::UpdateScore(const std::string& playerId, const std::string& clanId, double score,
                                   const Json& gameData, Block<UpdateScoreAnswerPtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.UpdateScore(playerId, clanId, score, gameData, std::move(onSuccess), std::move(onFail));
    });
}

// Both ids are passed on unchanged because the component compares them to choose the signature:
// "7" with "7" is signed with the player key, "7" with "8" with the secret.
void ServerConnection::GetClanUser(const std::string& playerId, const std::string& currentPlayerId,
                                   Block<ClanUserAnswerPtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetClanUser(playerId, currentPlayerId, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::JoinToClan(const std::string& playerId, const std::string& clanId, double score,
                                  const Json& gameData, SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.JoinToClan(playerId, clanId, score, gameData, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::LeaveClan(const std::string& playerId, const std::string& clanId, SuccessBlock onSuccess,
                                 FailBlock onFail) {
    Forward(onFail,
            [&](ConnectionBehaviour& b) { b.LeaveClan(playerId, clanId, std::move(onSuccess), std::move(onFail)); });
}

// The order is target player, moderator, clan, and the same holds for PromoteUser and DemoteUser.
// All three are strings, so a swap compiles and would name the wrong player as the target.
void ServerConnection::KickFromClan(const std::string& playerId, const std::string& moderatorId,
                                    const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.KickFromClan(playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::PromoteUser(const std::string& playerId, const std::string& moderatorId,
                                   const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.PromoteUser(playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::DemoteUser(const std::string& playerId, const std::string& moderatorId,
                                  const std::string& clanId, SuccessBlock onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.DemoteUser(playerId, moderatorId, clanId, std::move(onSuccess), std::move(onFail));
    });
}

// Passes a null battle, which tells the component that there is no existing object to read the
// answer into or to match it against.
void ServerConnection::GetBattleInfo(int64_t battleId, Block<BattlePtr> onSuccess, FailBlock onFail) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetBattleInfo(battleId, nullptr, std::move(onSuccess), std::move(onFail));
    });
}

void ServerConnection::GetBattleInfo(const BattlePtr& battle, Block<BattlePtr> onSuccess, FailBlock onFail) {
    // Checked before Forward because the lambda reads battle->id. A null battle is reported at
    // once with code -1, and nothing is sent.
    if (!battle) {
        DelegateUtils::SafeInvoke(onFail, -1, kIncorrectParameters);
        return;
    }
    Forward(onFail, [&](ConnectionBehaviour& b) {
        // The id is taken from the same battle that receives the answer, so the two cannot
        // disagree: a battle with id 42 asks for 42 and is itself updated.
        b.GetBattleInfo(battle->id, battle, std::move(onSuccess), std::move(onFail));
    });
}

// The list comes last here but second in the component's method, so the arguments are reordered on
// the way through.
void ServerConnection::GetBattleTopUsers(int64_t battleId, Block<SharedClanUsers> onSuccess, FailBlock onFail,
                                         const SharedClanUsers& list) {
    Forward(onFail, [&](ConnectionBehaviour& b) {
        b.GetBattleTopUsers(battleId, list, std::move(onSuccess), std::move(onFail));
    });
}

}  // namespace Networking

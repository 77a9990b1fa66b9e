/*
 * Turns the clans server's answers into model objects, one Convert per kind of answer. The target
 * may already hold an object given by the caller; several converters then refresh it in place, so
 * other holders of the pointer see the new data, while others build a new object. Returning false
 * refuses the answer, and the refusals made here come before the target is changed.
 */
#include "clans/core/networking/ClansConverters.h"

#include "clans/core/JsonRead.h"

namespace Networking {

using Json = nlohmann::ordered_json;
using Clans::JsonRead::At;

bool ClanCreateConverter::Convert(ClanPtr& target, const Json& data) {
    target = std::make_shared<Clans::Clan>(&data);
    return true;
}

bool ClanUpdateConverter::Convert(ClanPtr& target, const Json& data) {
    // Tested first, so a refused update leaves the held clan as it was.
    if (!Clans::JsonRead::Bool(&data, "successful")) return false;
    if (!target) target = std::make_shared<Clans::Clan>();
    target->FromJson(At(&data, "updated_clan"));
    return true;
}

bool GetClanRequestConverter::Convert(ClanPtr& target, const Json& data) {
    if (!target) target = std::make_shared<Clans::Clan>();
    target->FromJson(At(&data, "clan"));
    return true;
}

bool ClanListConverter::Convert(ClanList& target, const Json& data) {
    target.clear();
    Clans::JsonRead::ForEachEntry(At(&data, "clans"),
                                  [&](const Json& entry) { target.push_back(std::make_shared<Clans::Clan>(&entry)); });
    return true;
}

bool TopResponseConverter::Convert(TopResponsePtr& target, const Json& data) {
    target = Clans::TopResponse::Build(&data, clansInDictionary_);
    return true;
}

bool GetJoinRequestsConverter::Convert(ClanUsers& target, const Json& data) {
    const Json* incoming = At(&data, "incoming");
    // Present but empty is accepted and gives an empty list; only a missing "incoming" is refused.
    if (!Clans::JsonRead::Present(incoming)) return false;
    target.clear();
    auto take = [&](const std::string& id, const Json& record) {
        // Without a clan, or for a player it does not know, a new user is made from the record.
        auto user = clan_ ? clan_->GetUser(id) : nullptr;
        if (user)
            user->FromJson(&record);
        else
            user = std::make_shared<Clans::ClanUser>(&record);
        target.push_back(std::move(user));
    };
    if (incoming->is_object()) {
        for (auto it = incoming->begin(); it != incoming->end(); ++it) take(it.key(), it.value());
    } else {
        // An empty map may arrive as an empty array; elements then carry their own id.
        Clans::JsonRead::ForEachElement(incoming, [&](const Json& record) {
            // A record without an id is looked up under an empty one.
            take(Clans::ClanUser::IdFromUserData(&record).value_or(std::string()), record);
        });
    }
    return true;
}

bool GetClansByPlayersIdsConverter::Convert(ClanDataUnionPtr& target, const Json& data) {
    if (target)
        target->ParseJson(&data);
    else
        target = std::make_shared<Clans::PlayersClanDataUnion>(&data);
    return true;
}

bool GetTimelineRequestConverter::Convert(FeedItems& target, const Json& data) {
    target.clear();
    Clans::JsonRead::ForEachElement(At(&data, "timeline"), [&](const Json& entry) { target.emplace_back(&entry); });
    return true;
}

bool CheckResourcesRequestConverter::Convert(ResourceRequests& target, const Json& data) {
    target.clear();
    const Json* requests = At(&data, "requests");
    // No "requests" object means no requests: the list stays empty and the answer still succeeds.
    if (requests == nullptr || !requests->is_object()) return true;
    for (auto it = requests->begin(); it != requests->end(); ++it) target.emplace_back(it.key(), &it.value());
    return true;
}

bool SendResourceRequestConverter::Convert(ResourceTransitionPtr& target, const Json& data) {
    // The id comes from the converter, set when the request was made, not from the answer.
    target = std::make_shared<Clans::ResourceTransition>(requestId_, &data);
    return true;
}

bool GetBattleInfoConverter::Convert(BattlePtr& target, const Json& data) {
    const Json* battle = At(&data, "battle");
    // A held battle decides itself whether the answer fits; a new one is accepted as read.
    if (target) return target->FromJson(battle);
    target = std::make_shared<Clans::Battle>(battle);
    return true;
}

bool GetBattleTopUsersConverter::Convert(SharedClanUsers& target, const Json& data) {
    // Emptied in place, so the caller's own list is the one refilled.
    if (target)
        target->clear();
    else
        target = std::make_shared<ClanUsers>();
    Clans::JsonRead::ForEachElement(
        At(&data, "users"), [&](const Json& entry) { target->push_back(std::make_shared<Clans::ClanUser>(&entry)); });
    return true;
}

}  // namespace Networking

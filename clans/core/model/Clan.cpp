/*
 * Holds one clan's data and member list, both updated in place from server answers. FromJson
 * overwrites the fields it finds, hands the members to ReadMembers and then raises OnUpdated.
 * ReadMembers reuses the ClanUser objects it already has, so pointers held elsewhere see the new
 * data. The list is sorted again whenever entries are added, since GetUserPlace takes the index as
 * the place. Validity is separate from the data: Apply grants it, and time or Invalidate ends it.
 */
#include "clans/core/model/Clan.h"

#include <algorithm>
#include <unordered_map>

#include "clans/core/JsonRead.h"
#include "clans/core/model/AnswerRecords.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

using namespace JSONNodeExtension;
using JsonRead::At;

// The other constructors delegate here, so the view is bound to users_ before they read anything.
Clan::Clan() : usersView_(users_) {}

Clan::Clan(std::string clanId) : Clan() { id_ = std::move(clanId); }

Clan::Clan(const Json* node) : Clan() { FromJson(node); }

void Clan::FromJson(const Json* node) {
    // Each read down to the tag passes the current value as its default, so a partial answer
    // leaves the fields it lacks unchanged.
    id_ = GetStringOrDefault(At(node, "id"), id_);
    title_ = GetStringOrDefault(At(node, "title"), title_);
    description_ = GetStringOrDefault(At(node, "description"), description_);
    amount_ = GetIntOrDefault(At(node, "amount_users"), amount_);
    capacity_ = GetIntOrDefault(At(node, "max_users"), capacity_);
    isPublic_ = GetBoolOrDefault(At(node, "is_public"), isPublic_);
    score_ = GetDoubleOrDefault(At(node, "score"), score_);
    worldPlace_ = GetLongOrDefault(At(node, "place"), worldPlace_);
    oldPlace_ = GetLongOrDefault(At(node, "old_place"), oldPlace_);
    localPlace_ = GetLongOrDefault(At(node, "local_place"), localPlace_);
    createUtcDate_ = GetLongOrDefault(At(node, "created"), createUtcDate_);
    joinRequirement_ = GetDoubleOrDefault(At(node, "join_requirement"), joinRequirement_);
    country_ = GetStringOrDefault(At(node, "country"), country_);
    tag_ = GetStringOrDefault(At(node, "tag"), tag_);
    icon_ = Icon::Build(At(node, "icon"));
    ReadMembers(At(node, "clan_members"));
    OnUpdated.Invoke();
}

void Clan::ReadMembers(const Json* data) {
    // Only a list or an object of entries replaces the members; anything else is no member data.
    if (data == nullptr || !(data->is_array() || data->is_object())) return;
    // Keeps the old objects alive by id after users_ is cleared. Users without an id cannot be
    // matched and are made anew.
    std::unordered_map<std::string, std::shared_ptr<ClanUser>> known;
    for (const auto& user : users_)
        if (user && !user->Id.empty()) known[user->Id] = user;
    users_.clear();
    int requests = 0;
    JsonRead::ForEachEntry(data, [&](const Json& element) {
        const auto id = ClanUser::IdFromUserData(&element);
        std::shared_ptr<ClanUser> user;
        if (id && !id->empty()) {
            auto it = known.find(*id);
            if (it != known.end()) user = it->second;
        }
        if (user) user->FromJson(&element);
        else user = std::make_shared<ClanUser>(&element);
        users_.push_back(user);
        if (ClanRoleUtils::IsJoinRequest(user->Role)) ++requests;
    });
    SortUsers();
    // Done after sorting, because it may raise an event whose listeners should find the finished
    // list.
    SetJoinRequests(requests);
}

void Clan::SortUsers() {
    std::stable_sort(users_.begin(), users_.end(),
                     [](const auto& x, const auto& y) { return ClanUser::SortByScore(x, y) < 0; });
}

void Clan::Apply(int64_t currentTime) {
    lastSyncTime_ = currentTime;
    clanValid_ = true;
}

// After Apply(1000) the clan is valid up to 1120; a check at 1121 clears the flag, and only
// another Apply makes it valid again.
bool Clan::IsValid(int64_t currentTime) {
    if (!clanValid_) return false;
    if (currentTime - lastSyncTime_ <= validTime) return true;
    clanValid_ = false;
    return false;
}

// The result is false in every case, the same answer IsValid gives from now on.
bool Clan::Invalidate() {
    clanValid_ = false;
    return false;
}

void Clan::UpdateScore(const UpdateScoreAnswer* answer) {
    // A refused update keeps the old score, whatever number the answer carries.
    if (answer != nullptr && answer->scoreUpdated) score_ = answer->clanScore;
}

std::shared_ptr<ClanUser> Clan::GetUser(const std::string& userId) const {
    for (const auto& user : users_)
        if (user && user->Id == userId) return user;
    return nullptr;
}

ClanRole Clan::GetUserClanRole(const std::string& userId) const {
    const auto user = GetUser(userId);
    return user ? user->Role : ClanRole::None;
}

int Clan::GetUserPlace(const std::string& userId) const {
    for (size_t i = 0; i < users_.size(); ++i)
        if (users_[i] && users_[i]->Id == userId) return static_cast<int>(i) + 1;
    return -1;
}

void Clan::AddClanUser(const std::shared_ptr<ClanUser>& user) {
    // The user's ClanId must already be this clan's id, so it has to be set before the call.
    if (!user || user->ClanId != id_) return;
    // Looks for the same object, not the same id.
    if (std::find(users_.begin(), users_.end(), user) != users_.end()) return;
    users_.push_back(user);
    SortUsers();
    // Counted from the list instead of raised by one, because the list also holds join requests,
    // which are not members.
    amount_ = static_cast<int>(std::count_if(users_.begin(), users_.end(), [](const auto& u) {
        return u && ClanRoleUtils::IsClanMember(u->Role);
    }));
}

void Clan::RemoveUser(const std::string& playerId) {
    auto it = std::find_if(users_.begin(), users_.end(), [&](const auto& u) { return u && u->Id == playerId; });
    if (it == users_.end()) return;
    users_.erase(it);
    // Removing an entry keeps the order, so no sort is needed, but the entry may have been a join
    // request.
    RecalculateJoinRequests();
}

void Clan::RecalculateJoinRequests() {
    const auto count = std::count_if(users_.begin(), users_.end(),
                                     [](const auto& u) { return u && ClanRoleUtils::IsJoinRequest(u->Role); });
    SetJoinRequests(static_cast<int>(count));
}

void Clan::SetJoinRequests(int value) {
    if (value == joinRequests_) return;
    // Stored before the event is raised, so listeners read the new count.
    joinRequests_ = value;
    OnJoinRequestsCountChanged.Invoke();
}

}  // namespace Clans

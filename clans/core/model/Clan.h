#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/ClanUser.h"
#include "clans/core/model/Icon.h"
#include "foundation/core/Delegates.h"
#include "foundation/core/ImmutableList.h"

namespace Clans {

class UpdateScoreAnswer;

// One clan as the server describes it, with its member list (members and join requests) kept
// sorted by score. Shared and changed in place; not copyable (the Users view points into it).
class Clan {
public:
    using Json = nlohmann::ordered_json;
    static constexpr int64_t validTime = 120;  // seconds a clan stays valid after Apply

    Clan();
    explicit Clan(std::string clanId);
    explicit Clan(const char* clanId) : Clan(std::string(clanId)) {}
    explicit Clan(const Json* node);
    explicit Clan(const Json& node) : Clan(&node) {}
    Clan(const Clan&) = delete;
    Clan& operator=(const Clan&) = delete;

    // Reads every member that is there, then the member list, then raises OnUpdated.
    void FromJson(const Json* node);
    void FromJson(const Json& node) { FromJson(&node); }
    // "clan_members": an array, or an object whose member values are the entries. Known members
    // are updated in place; the list is sorted by score, equal scores keeping answer order.
    void ReadMembers(const Json* data);

    void Apply(int64_t currentTime);
    // Stale after validTime seconds: then the flag is cleared.
    bool IsValid(int64_t currentTime);
    bool Invalidate();
    void UpdateScore(const UpdateScoreAnswer* answer);

    // The first entry with exactly that id, or null.
    std::shared_ptr<ClanUser> GetUser(const std::string& userId) const;
    ClanRole GetUserClanRole(const std::string& userId) const;
    // 1-based place in the sorted list (join requests count); -1 when not listed.
    int GetUserPlace(const std::string& userId) const;
    // For the local player who joined or created this clan.
    void AddClanUser(const std::shared_ptr<ClanUser>& user);
    void RemoveUser(const std::string& playerId);
    void RecalculateJoinRequests();
    // Climbed in the world top since the previous place.
    bool IsRideHigherInTop() const { return OldPlace() != 0 && WorldPlace() != 0 && WorldPlace() < OldPlace(); }

    const std::string& Id() const { return id_; }
    void SetId(std::string value) { id_ = std::move(value); }
    const std::string& Title() const { return title_; }
    void SetTitle(std::string value) { title_ = std::move(value); }
    const std::string& Description() const { return description_; }
    void SetDescription(std::string value) { description_ = std::move(value); }
    bool IsPublic() const { return isPublic_; }
    void SetIsPublic(bool value) { isPublic_ = value; }
    const std::shared_ptr<Clans::Icon>& Icon() const { return icon_; }
    void SetIcon(std::shared_ptr<Clans::Icon> value) { icon_ = std::move(value); }
    int Amount() const { return amount_; }
    void SetAmount(int value) { amount_ = value; }
    int Capacity() const { return capacity_; }
    void SetCapacity(int value) { capacity_ = value; }
    double Score() const { return score_; }
    void SetScore(double value) { score_ = value; }
    int64_t WorldPlace() const { return worldPlace_; }
    void SetWorldPlace(int64_t value) { worldPlace_ = value; }
    int64_t OldPlace() const { return oldPlace_; }
    void SetOldPlace(int64_t value) { oldPlace_ = value; }
    int64_t LocalPlace() const { return localPlace_; }
    void SetLocalPlace(int64_t value) { localPlace_ = value; }
    int64_t CreateUtcDate() const { return createUtcDate_; }
    void SetCreateUtcDate(int64_t value) { createUtcDate_ = value; }
    double JoinRequirement() const { return joinRequirement_; }
    void SetJoinRequirement(double value) { joinRequirement_ = value; }
    const std::string& Country() const { return country_; }
    void SetCountry(std::string value) { country_ = std::move(value); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string value) { tag_ = std::move(value); }
    const ImmutableList<std::shared_ptr<ClanUser>>& Users() const { return usersView_; }
    int JoinRequests() const { return joinRequests_; }
    // A different count is stored and announced.
    void SetJoinRequests(int value);

    Event<> OnUpdated;
    Event<> OnJoinRequestsCountChanged;

    int64_t LastSyncTime() const { return lastSyncTime_; }

private:
    void SortUsers();

    std::vector<std::shared_ptr<ClanUser>> users_;
    ImmutableList<std::shared_ptr<ClanUser>> usersView_;
    int64_t lastSyncTime_ = 0;
    bool clanValid_ = false;
    int joinRequests_ = 0;
    std::string id_;
    std::string title_;
    std::string description_;
    bool isPublic_ = false;
    std::shared_ptr<Clans::Icon> icon_;
    int amount_ = 0;
    int capacity_ = 0;
    double score_ = 0;
    int64_t worldPlace_ = 0;
    int64_t oldPlace_ = 0;
    int64_t localPlace_ = 0;
    int64_t createUtcDate_ = 0;
    double joinRequirement_ = 0;
    std::string country_;
    std::string tag_;
};

}  // namespace Clans

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/model/ClanRole.h"

namespace Clans {

// One entry of a clan's member list (a member or a join request); also the local player's own
// record. Shared: answers naming a known member update that same object.
class ClanUser {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* idKey = "player_id";
    static constexpr const char* clanIdKey = "clan_id";
    static constexpr const char* roleKey = "role";
    static constexpr const char* onlineDateKey = "last_online_date";
    static constexpr const char* joinDateKey = "date_clan_join";
    static constexpr const char* scoreKey = "score";
    static constexpr const char* donationCountKey = "donation_count";
    static constexpr const char* donationsGivenKey = "donations_given";
    static constexpr const char* donationsRequestedKey = "donations_requested";
    static constexpr const char* pushesEnabledKey = "accept_pushes";
    static constexpr const char* battleIdKey = "battle_id";
    static constexpr const char* battleStartScoreKey = "battle_start_score";
    static constexpr const char* battleScoreKey = "battle_score";

    std::string Id;
    std::string ClanId;
    ClanRole Role = ClanRole::None;
    int64_t OnlineDate = 0;  // Unix seconds
    int64_t JoinDate = 0;    // Unix seconds
    double Score = 0;
    uint64_t DonationCount = 0;
    int64_t DonationsGiven = 0;
    int64_t DonationsRequested = 0;
    bool PushesEnabled = false;
    int64_t BattleId = 0;
    double BattleStartScore = 0;
    double BattleScore = 0;

    // An absent or null node keeps every field at zero, empty or false.
    explicit ClanUser(const Json* node) { FromJson(node); }
    explicit ClanUser(const Json& node) : ClanUser(&node) {}

    // Nothing for an absent node. Missing members keep their field, but the battle fields reset
    // (battle id -1, scores 0).
    void FromJson(const Json* node);
    void FromJson(const Json& node) { FromJson(&node); }

    // The text of "player_id"; none for an absent node.
    static std::optional<std::string> IdFromUserData(const Json* node);

    void Promote() { Role = ClanRoleUtils::Promote(Role); }
    void Demote() { Role = ClanRoleUtils::Demote(Role); }

    // Orderings usable by any sort: negative when x goes first. An absent member sorts first.
    static int SortById(const ClanUser* x, const ClanUser* y);
    // Higher score first; equal scores compare equal.
    static int SortByScore(const ClanUser* x, const ClanUser* y);
    // Higher battle score first, then by id.
    static int SortByBattleScore(const ClanUser* x, const ClanUser* y);
    static int SortById(const std::shared_ptr<ClanUser>& x, const std::shared_ptr<ClanUser>& y) { return SortById(x.get(), y.get()); }
    static int SortByScore(const std::shared_ptr<ClanUser>& x, const std::shared_ptr<ClanUser>& y) { return SortByScore(x.get(), y.get()); }
    static int SortByBattleScore(const std::shared_ptr<ClanUser>& x, const std::shared_ptr<ClanUser>& y) { return SortByBattleScore(x.get(), y.get()); }
};

}  // namespace Clans

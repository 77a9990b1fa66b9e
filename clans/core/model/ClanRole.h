#pragma once

#include <algorithm>

namespace Clans {

// A member's role; None is a join request not accepted yet. Stored as int: the server may send
// values outside the named ones.
enum class ClanRole : int { None = 0, Member = 1, Moderator = 2, Administrator = 3 };

// The local player's relation to clans.
enum class UserStatus : int { InClan = 0, Kicked = 1, Left = 2, NoClan = 3, ClanDisbanded = 4 };

struct UserStatusUtils {
    static bool InClan(UserStatus status) { return status == UserStatus::InClan; }
};

struct ClanRoleUtils {
    static bool IsClanMember(ClanRole role) { return static_cast<int>(role) > static_cast<int>(ClanRole::None); }
    static bool IsModerator(ClanRole role) { return static_cast<int>(role) > static_cast<int>(ClanRole::Member); }
    static bool IsAdministrator(ClanRole role) { return role == ClanRole::Administrator; }
    // Promotion stops at Moderator: there is one administrator.
    static ClanRole Promote(ClanRole role) {
        const long long next = static_cast<long long>(role) + 1;  // roles come from the server: any int
        return static_cast<ClanRole>(std::min(next, static_cast<long long>(ClanRole::Moderator)));
    }
    static ClanRole Demote(ClanRole role) {
        const long long previous = static_cast<long long>(role) - 1;
        return static_cast<ClanRole>(std::max(previous, static_cast<long long>(ClanRole::Member)));
    }
    // A join request: role None or below.
    static bool IsJoinRequest(ClanRole role) { return static_cast<int>(role) <= static_cast<int>(ClanRole::None); }
};

}  // namespace Clans

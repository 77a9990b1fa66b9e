/*
 * Merges server JSON into a member record that other holders share, and orders such records for
 * lists. FromJson writes the fields in place, so a partial answer about a known member updates
 * what every holder sees. The comparers first settle null pointers through AbsentFirst and read
 * fields only when both members are present.
 */
#include "clans/core/model/ClanUser.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

using namespace JSONNodeExtension;
using JsonRead::At;

void ClanUser::FromJson(const Json* node) {
    if (!JsonRead::Present(node)) return;
    // The field's present value is passed as the default, which is how a member missing from the
    // node leaves it unchanged.
    Id = GetStringOrDefault(At(node, idKey), Id);
    ClanId = GetStringOrDefault(At(node, clanIdKey), ClanId);
    Role = static_cast<ClanRole>(GetIntOrDefault(At(node, roleKey), static_cast<int>(Role)));
    OnlineDate = GetLongOrDefault(At(node, onlineDateKey), OnlineDate);
    JoinDate = GetLongOrDefault(At(node, joinDateKey), JoinDate);
    Score = GetDoubleOrDefault(At(node, scoreKey), Score);
    DonationCount = GetULongOrDefault(At(node, donationCountKey), DonationCount);
    DonationsGiven = GetLongOrDefault(At(node, donationsGivenKey), DonationsGiven);
    DonationsRequested = GetLongOrDefault(At(node, donationsRequestedKey), DonationsRequested);
    PushesEnabled = GetBoolOrDefault(At(node, pushesEnabledKey), PushesEnabled);
    // These defaults are fixed, so an answer without battle members clears an earlier battle. A
    // record built from such a node gets battle id -1, while one built from an absent node keeps
    // the initial 0.
    BattleId = GetLongOrDefault(At(node, battleIdKey), -1);
    BattleStartScore = GetDoubleOrDefault(At(node, battleStartScoreKey), 0.0);
    BattleScore = GetDoubleOrDefault(At(node, battleScoreKey), 0.0);
}

std::optional<std::string> ClanUser::IdFromUserData(const Json* node) {
    if (!JsonRead::Present(node)) return std::nullopt;
    return JsonRead::Text(node, idKey);
}

namespace {
// Absent before present; 0 when both are absent or both present.
int AbsentFirst(const void* x, const void* y) {
    if (x == nullptr) return y == nullptr ? 0 : -1;
    return y == nullptr ? 1 : 0;
}
int HigherFirst(double x, double y) { return x > y ? -1 : (x < y ? 1 : 0); }
}  // namespace

int ClanUser::SortById(const ClanUser* x, const ClanUser* y) {
    if (x == nullptr || y == nullptr) return AbsentFirst(x, y);
    // string::compare promises only the sign of its result, so it is brought to -1, 0 or 1.
    const int c = x->Id.compare(y->Id);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int ClanUser::SortByScore(const ClanUser* x, const ClanUser* y) {
    if (x == nullptr || y == nullptr) return AbsentFirst(x, y);
    return HigherFirst(x->Score, y->Score);
}

int ClanUser::SortByBattleScore(const ClanUser* x, const ClanUser* y) {
    if (x == nullptr || y == nullptr) return AbsentFirst(x, y);
    const int byScore = HigherFirst(x->BattleScore, y->BattleScore);
    // The id breaks ties, so members with equal battle scores keep the same order whichever sort
    // is used.
    return byScore != 0 ? byScore : SortById(x, y);
}

}  // namespace Clans

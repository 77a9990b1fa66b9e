/*
 * Builds typed records from server answers, with defaults standing in for values that are missing.
 */
#include "clans/core/model/AnswerRecords.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

using JsonRead::At;

// A missing next battle time must read as -1, not 0, because BattleEvent treats a negative time as
// no coming battle.
PlayerMainInfo::PlayerMainInfo(const nlohmann::ordered_json* node)
    : lastEntry(JsonRead::Long(node, "last_entry")),
      unread(JsonRead::Long(node, "unread")),
      donationsAmount(JsonRead::Long(node, "amount_donations")),
      nextBattleTime(JSONNodeExtension::GetLongOrDefault(At(node, "next_battle_time"), -1)),
      haveBattle(JsonRead::Bool(node, "have_battle")) {
    JsonRead::ForEachElement(At(node, "given_resources"), [this](const nlohmann::ordered_json& element) {
        // An unreadable element is added as 0 instead of being skipped, so the later amounts keep
        // their positions.
        givenResources.push_back(JSONNodeExtension::GetLongOrDefault(element, 0));
    });
    if (const auto* top = At(node, "top")) clanTop = ClanTop(top);
    // Copied as raw JSON, so it stays usable after the answer's node is gone.
    if (const auto* found = At(node, "events")) events = *found;
}

ClanUserAnswer::ClanUserAnswer(const nlohmann::ordered_json* node)
    : status(static_cast<UserStatus>(JsonRead::Int(node, "state"))) {
    // The status decides which fields are read; the others keep their defaults, so user stays null
    // unless the player is in a clan.
    switch (status) {
        case UserStatus::InClan:
            user = std::make_shared<ClanUser>(At(node, "clan_user"));
            break;
        case UserStatus::Kicked:
        case UserStatus::ClanDisbanded:
            clanTitle = JsonRead::Text(node, "clan_title");
            kickerId = JsonRead::Text(node, "kicked_by");
            clanIcon = Icon::Build(At(node, "clan_icon"));
            break;
        case UserStatus::Left:
            clanTitle = JsonRead::Text(node, "clan_title");
            break;
        default:
            break;
    }
}

UpdateScoreAnswer::UpdateScoreAnswer(const nlohmann::ordered_json* node)
    : scoreUpdated(JsonRead::Bool(node, "score_updated")), clanScore(JsonRead::Double(node, "clan_score")) {}

}  // namespace Clans

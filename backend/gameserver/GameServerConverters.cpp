/*
 * Turns the game server's JSON answers into model objects. Each Convert returns true, so an
 * incomplete answer still yields a result built from defaults. Lists of players are read by one
 * shared helper that leaves the creation of each player to the PlayersManager; without a manager
 * the lists come out empty.
 */
#include "backend/gameserver/GameServerConverters.h"

#include "foundation/core/JSONNodeExtension.h"

namespace {

using JSONNodeExtension::Member;
using nlohmann::ordered_json;

// Keeps the server's order and gives one player per array element. A missing "players" member or
// one that is not an array gives an empty list.
std::vector<ServerPlayerPtr> Players(PlayersManager& manager, const ordered_json& response) {
    std::vector<ServerPlayerPtr> players;
    const ordered_json* list = Member(response, "players");
    if (list == nullptr || !list->is_array()) return players;
    for (const auto& element : *list) players.push_back(manager.CreateServerPlayer(element));
    return players;
}

}  // namespace

LeagueBoundaries::LeagueBoundaries(const ordered_json& json)
    : LeagueType(JSONNodeExtension::GetIntOrDefault(json, "type", 0)),
      StartBound(JSONNodeExtension::GetIntOrDefault(json, "start_bound", 0)),
      EndBound(JSONNodeExtension::GetIntOrDefault(json, "end_bound", 0)) {}

namespace GameServer {

bool LocalPlayerDataConverter::Convert(std::shared_ptr<LocalPlayer>& target, const ordered_json& dataNode) {
    // The existing player is changed in place, so other holders of the same pointer see the new id
    // and key.
    if (target) target->ParseServerData(dataNode);
    return true;
}

// Both fields of the preset are overwritten; a missing score becomes 0 rather than keeping the
// preset's score.
bool UpdatePlayerDataConverter::Convert(UpdatePlayerData& target, const ordered_json& dataNode) {
    target.RecalcId = JSONNodeExtension::GetStringOrDefault(dataNode, "recalc_id", "");
    target.Score = JSONNodeExtension::GetDoubleOrDefault(dataNode, "score", 0);
    return true;
}

bool GamePlayerDataListConverter::Convert(PlayerList& target, const ordered_json& dataNode) {
    // Clearing comes before the manager check, so that players from an earlier answer cannot
    // remain when there is no manager.
    target.clear();
    if (manager_ == nullptr) return true;
    for (auto& player : Players(*manager_, dataNode)) target.push_back(std::move(player));
    return true;
}

bool LeagueDataConverter::Convert(std::shared_ptr<LeagueResponse>& target, const ordered_json& dataNode) {
    // A new response is filled and swapped in at the end, so the arrays below start empty instead
    // of growing on top of the target's old content.
    auto league = std::make_shared<LeagueResponse>();
    if (manager_ != nullptr) league->PlayersList = Players(*manager_, dataNode);
    league->LeagueNum = JSONNodeExtension::GetLongOrDefault(dataNode, "league_num", 0);
    league->LeagueType = JSONNodeExtension::GetIntOrDefault(dataNode, "league_type", 0);
    if (const ordered_json* flags = Member(dataNode, "flags_delta"); flags != nullptr && flags->is_array()) {
        // An element that is not a number still adds a 0, which keeps the later flags at their
        // positions.
        for (const auto& flag : *flags) league->FlagsDelta.push_back(JSONNodeExtension::GetIntOrDefault(flag, 0));
    }
    if (const ordered_json* bounds = Member(dataNode, "leagues_boundaries"); bounds != nullptr && bounds->is_array()) {
        for (const auto& bound : *bounds) league->leagueBoundaries.emplace_back(bound);
    }
    league->NextRecalcTime = JSONNodeExtension::GetLongOrDefault(dataNode, "next_recalc_time", 0);
    target = std::move(league);
    return true;
}

}  // namespace GameServer

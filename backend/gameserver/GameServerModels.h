/*
 * Plain data holders for the game server's answers, filled by the converters and read through
 * public fields. The numbers start at 0 and the lists empty, which is also what a missing member
 * leaves. Copying a LeagueResponse copies pointers, so both copies share the same players.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/gameserver/PlayerModel.h"

// The answer of "player/update".
class UpdatePlayerData {
public:
    UpdatePlayerData() = default;
    UpdatePlayerData(double score, std::string recalcId) : Score(score), RecalcId(std::move(recalcId)) {}

    double Score = 0;
    std::string RecalcId;
};

class LeagueBoundaries {
public:
    LeagueBoundaries() = default;
    // "type", "start_bound", "end_bound".
    explicit LeagueBoundaries(const nlohmann::ordered_json& json);

    int LeagueType = 0;
    int StartBound = 0;
    int EndBound = 0;
};

// The answer of "player/get-league".
class LeagueResponse {
public:
    std::vector<ServerPlayerPtr> PlayersList;
    int64_t LeagueNum = 0;
    int LeagueType = 0;
    int64_t NextRecalcTime = 0;
    std::vector<int> FlagsDelta;
    std::vector<LeagueBoundaries> leagueBoundaries;
};

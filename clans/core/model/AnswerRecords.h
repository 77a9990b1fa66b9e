#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/ClanModels.h"
#include "clans/core/model/ClanRole.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/Icon.h"

namespace Clans {

// The player main-info answer.
class PlayerMainInfo {
public:
    int64_t lastEntry = 0;
    int64_t unread = 0;  // unread feed entries
    int64_t donationsAmount = 0;
    ClanTop clanTop;
    int64_t nextBattleTime = -1;  // Unix seconds; -1 when not reported
    bool haveBattle = false;
    std::optional<nlohmann::ordered_json> events;  // handed to the clan events
    std::vector<int64_t> givenResources;

    explicit PlayerMainInfo(const nlohmann::ordered_json* node);
    explicit PlayerMainInfo(const nlohmann::ordered_json& node) : PlayerMainInfo(&node) {}
};

// The clan-user view answer: the player's relation to his clan.
class ClanUserAnswer {
public:
    std::shared_ptr<ClanUser> user;  // in a clan
    UserStatus status = UserStatus::InClan;
    std::string clanTitle;              // kicked, left or disbanded
    std::string kickerId;               // kicked or disbanded
    std::shared_ptr<Icon> clanIcon;     // kicked or disbanded

    explicit ClanUserAnswer(const nlohmann::ordered_json* node);
    explicit ClanUserAnswer(const nlohmann::ordered_json& node) : ClanUserAnswer(&node) {}
};

// The score update answer; Clan::UpdateScore applies it.
class UpdateScoreAnswer {
public:
    bool scoreUpdated = false;
    double clanScore = 0;

    explicit UpdateScoreAnswer(const nlohmann::ordered_json* node);
    explicit UpdateScoreAnswer(const nlohmann::ordered_json& node) : UpdateScoreAnswer(&node) {}
};

}  // namespace Clans

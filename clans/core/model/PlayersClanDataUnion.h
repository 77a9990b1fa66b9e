#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/ClanModels.h"

namespace Clans {

// The players-clans answer: which clan each of several players is in.
class PlayersClanDataUnion {
public:
    std::optional<std::vector<Model::ClanData>> clansData;
    std::map<std::string, int> indexByPlayerId;  // into clansData

    explicit PlayersClanDataUnion(const nlohmann::ordered_json* json) { ParseJson(json); }
    explicit PlayersClanDataUnion(const nlohmann::ordered_json& json) : PlayersClanDataUnion(&json) {}
    void ParseJson(const nlohmann::ordered_json* json);
    void Reset();
};

}  // namespace Clans

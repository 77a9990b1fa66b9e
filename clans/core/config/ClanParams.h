#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "clans/core/events/ClanEventsSettings.h"
#include "clans/core/resourceshare/ResourceRecords.h"

namespace Clans {

// The clans parameters file: server address, costs, score-update delays and the sub-objects of
// resource sharing and the clan battle. What is missing reads as empty or 0.
class ClanParams {
public:
    std::string server;
    double updatePlayerCost = 0;
    double createClanCost = 0;
    double updateClanCost = 0;
    float updateRequestDelay = 0;           // seconds
    float updateRequestImportantDelay = 0;  // seconds
    bool resourceRequestButtonShow = false;
    BattleEventDefaults battleEvent;
    WarehouseConfig warehouse;

    ClanParams() = default;
    explicit ClanParams(const nlohmann::ordered_json* json);
    explicit ClanParams(const nlohmann::ordered_json& json) : ClanParams(&json) {}
    // A text that is not JSON gives the empty parameters.
    static ClanParams FromText(std::string_view text);
    // As read from the parameters file: a missing or damaged file (anything but an object) is
    // logged, and the clans run without a server, costs or delays.
    static ClanParams FromSettings(const nlohmann::ordered_json& json);
    static constexpr const char* kUnusableLog = "Clans parameters are missing or damaged: no clans server, costs or delays";
};

}  // namespace Clans

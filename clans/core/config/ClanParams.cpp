/*
 * Reads the clans parameters out of a JSON tree, one initialiser per member. FromText parses and
 * passes the result to FromSettings, which logs an unusable root and then runs the constructor in
 * either case.
 */
#include "clans/core/config/ClanParams.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"
#include "platform/engine/Log.h"

namespace Clans {

using JsonRead::At;

ClanParams::ClanParams(const nlohmann::ordered_json* json)
    : server(JsonRead::Text(json, "server")),
      updatePlayerCost(JsonRead::Double(json, "update_player_cost")),
      createClanCost(JsonRead::Double(json, "create_clan_cost")),
      updateClanCost(JsonRead::Double(json, "update_clan_cost")),
      updateRequestDelay(JSONNodeExtension::GetFloatOrDefault(At(json, "update_request_delay"), 0.0f)),
      updateRequestImportantDelay(JSONNodeExtension::GetFloatOrDefault(At(json, "update_request_important_delay"), 0.0f)),
      resourceRequestButtonShow(JsonRead::Bool(json, "resource_request_button_show")),
      battleEvent(At(At(json, "events"), "battle")),
      warehouse(At(json, "warehouse")) {}

ClanParams ClanParams::FromText(std::string_view text) { return FromSettings(JSONNodeExtension::Parse(text)); }

// The log does not stop the build: an array or a null root still goes to the constructor, so
// callers get an object and need no failure path.
ClanParams ClanParams::FromSettings(const nlohmann::ordered_json& json) {
    if (!json.is_object()) engine::LogError(kUnusableLog);
    return ClanParams(&json);
}

}  // namespace Clans

/*
 * Turns the event parts of the clans JSON into plain values, leaving the member defaults in place
 * when a node is absent.
 */
#include "clans/core/events/ClanEventsSettings.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

ClanEventsSettings ClanEventsSettings::FromJson(const nlohmann::ordered_json* json) {
    ClanEventsSettings settings;
    settings.battleEventEnabled =
        JSONNodeExtension::GetBoolOrDefault(JsonRead::At(json, "battleEventEnabled"), settings.battleEventEnabled);
    return settings;
}

BattleEventDefaults::BattleEventDefaults(const nlohmann::ordered_json* node) {
    if (!JsonRead::Present(node)) return;
    timeToAlert = JSONNodeExtension::GetFloatOrDefault(JsonRead::At(node, "time_to_alert"), 0.0f);
    numberOfPersonalPrizes = JsonRead::Int(node, "pers_prizes_count");
    // Created before the lookup below, so a present node without an "additional_info" object gives
    // an empty map, while an absent node gives no map at all.
    additionalInfo.emplace();
    const auto* info = JsonRead::At(node, "additional_info");
    if (info == nullptr || !info->is_object()) return;
    for (const auto& [key, value] : info->items()) (*additionalInfo)[key] = JSONNodeExtension::GetStringOrDefault(value, "");
}

}  // namespace Clans

/*
 * Reads the players-clans answer into the object, replacing whatever it held, so one object can
 * serve several answers.
 */
#include "clans/core/model/PlayersClanDataUnion.h"

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

void PlayersClanDataUnion::ParseJson(const nlohmann::ordered_json* json) {
    Reset();
    if (!JsonRead::Present(json)) return;
    // From here an engaged but empty list means an answer that named no clans; nullopt stays the
    // sign of no answer.
    clansData.emplace();
    JsonRead::ForEachElement(JsonRead::At(json, "clans"),
                             [this](const nlohmann::ordered_json& entry) { clansData->emplace_back(&entry); });
    const auto* relations = JsonRead::At(json, "relations");
    if (relations == nullptr || !relations->is_object()) return;
    for (const auto& [playerId, index] : relations->items())
        indexByPlayerId[playerId] = JSONNodeExtension::GetIntOrDefault(index, 0);
}

void PlayersClanDataUnion::Reset() {
    clansData.reset();
    indexByPlayerId.clear();
}

}  // namespace Clans

#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Clans {

enum class EventType : int { Undefined = 0, Battle = 1 };

// The clan event switches and card template of the clans configuration.
class ClanEventsSettings {
public:
    bool battleEventEnabled = false;
    engine::Ref<engine::GameObject> battleEventCard;  // the battle card template, set by the screens

    bool BattleEventEnabled() const { return battleEventEnabled; }
    engine::GameObject* BattleEventCard() const { return battleEventCard.Get(); }
    bool IsEventSupported(EventType eventType) const { return eventType == EventType::Battle && battleEventEnabled; }

    // {"battleEventEnabled": bool}; anything else keeps the default.
    static ClanEventsSettings FromJson(const nlohmann::ordered_json* json);
};

// The battle parameters of the clans parameters ("events" -> "battle").
struct BattleEventDefaults {
    float timeToAlert = 0;           // seconds before the next battle the event counts as in process
    int numberOfPersonalPrizes = 0;  // leader-top places 1..N with a personal reward
    std::optional<std::map<std::string, std::string>> additionalInfo;  // for a particular game's screens

    BattleEventDefaults() = default;
    // An absent node gives zeros and no map.
    explicit BattleEventDefaults(const nlohmann::ordered_json* node);
};

}  // namespace Clans

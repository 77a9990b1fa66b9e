/*
 * Maps game moments to token strings and hands them to the active attribution SDK.
 * ConfigureAttribution reads the tokens from the settings, logs what was wrong and stores them in
 * the static tokens_, which the event methods read; an event sent earlier would use the built-in
 * values. Level events first look up a token and then pass a filter that drops levels without one,
 * while the other events go to the SDK unfiltered.
 */
#include "game/core/attribution/AttributionEvents.h"

#include <utility>

#include "platform/engine/Log.h"
#include "platform/sdk/attribution/AttributionSdk.h"

namespace Korvel::Delvmar {

namespace {
// Pairs a settings key with a pointer to the member it fills, so one loop can read all the tokens.
struct Field {
    const char* name;
    std::string AttributionTokens::*member;
};
// A token without a row here would keep its built-in value and never be reported as missing.
constexpr Field kFields[] = {
    {"IT_start", &AttributionTokens::IT_start},         {"IT_finish", &AttributionTokens::IT_finish},
    {"IT_click", &AttributionTokens::IT_click},         {"RW_start", &AttributionTokens::RW_start},
    {"RW_click", &AttributionTokens::RW_click},         {"RW_finish", &AttributionTokens::RW_finish},
    {"revenue_all", &AttributionTokens::revenue_all},   {"unique_pu", &AttributionTokens::unique_pu},
    {"lvl_2player", &AttributionTokens::lvl_2player},   {"lvl_3player", &AttributionTokens::lvl_3player},
    {"lvl_10player", &AttributionTokens::lvl_10player}, {"lvl_15player", &AttributionTokens::lvl_15player},
    {"lvl_2engine", &AttributionTokens::lvl_2engine},   {"lvl_3engine", &AttributionTokens::lvl_3engine},
    {"lvl_6engine", &AttributionTokens::lvl_6engine},   {"lvl_9engine", &AttributionTokens::lvl_9engine},
    {"lvl_15engine", &AttributionTokens::lvl_15engine},
};
}  // namespace

// A section that is not an object gives one problem in total; an object gives one for each bad
// member. The result is usable either way.
AttributionTokens AttributionTokens::From(const nlohmann::ordered_json& section, std::vector<std::string>* problems) {
    AttributionTokens tokens;
    if (!section.is_object()) {
        if (problems != nullptr) problems->push_back("attribution: not an object");
        return tokens;
    }
    for (const Field& field : kFields) {
        const auto it = section.find(field.name);
        // An empty text is accepted and replaces the built-in value.
        if (it != section.end() && it->is_string()) {
            tokens.*field.member = it->get<std::string>();
        } else if (problems != nullptr) {
            problems->push_back(std::string("attribution.") + field.name + ": missing or not a text");
        }
    }
    return tokens;
}

void AttributionEvents::Send(const std::string& token) {
    if (auto* sdk = sdk::attribution::Active()) sdk->Track(token);
}

// An empty token means a level outside the table or an empty setting. The comparison is by
// content, as token is a std::string.
void AttributionEvents::SendLevel(const std::string& token) {
    if (token.empty() || token == kNullToken) return;
    Send(token);
}

void AttributionEvents::InterstitialStartEvent() { Send(tokens_.IT_start); }
void AttributionEvents::InterstitialFinishEvent() { Send(tokens_.IT_finish); }
void AttributionEvents::InterstitialClickEvent() { Send(tokens_.IT_click); }
void AttributionEvents::RewardedStartEvent() { Send(tokens_.RW_start); }
void AttributionEvents::RewarderFinishEvent() { Send(tokens_.RW_finish); }
void AttributionEvents::RewardedClickEvent() { Send(tokens_.RW_click); }
void AttributionEvents::UniquePlayerEvent() { Send(tokens_.unique_pu); }

// Goes past Send because the amount and currency must travel with the token.
void AttributionEvents::RevenueAllEvent(double amount, const std::string& currency) {
    if (auto* sdk = sdk::attribution::Active()) sdk->Track(tokens_.revenue_all, amount, currency);
}

// With the built-in tokens level 3 gives "lv3ply"; level 4 gives an empty text, which SendLevel
// drops.
std::string AttributionEvents::PlayerLvlToken(int32_t lvl) {
    switch (lvl) {
        case 2: return tokens_.lvl_2player;
        case 3: return tokens_.lvl_3player;
        case 10: return tokens_.lvl_10player;
        case 15: return tokens_.lvl_15player;
        default: return {};
    }
}

std::string AttributionEvents::EngineLvlToken(int32_t lvl) {
    switch (lvl) {
        case 2: return tokens_.lvl_2engine;
        case 3: return tokens_.lvl_3engine;
        case 6: return tokens_.lvl_6engine;
        case 9: return tokens_.lvl_9engine;
        case 15: return tokens_.lvl_15engine;
        default: return {};
    }
}

void ConfigureAttribution(const nlohmann::ordered_json& gameSettings) {
    const auto it = gameSettings.find("attribution");  // end() for a value that is not an object
    std::vector<std::string> problems;
    // A missing section is passed as a JSON null, so From takes its not-an-object path: one
    // warning, and all the built-in tokens stay.
    AttributionTokens tokens =
        it != gameSettings.end() ? AttributionTokens::From(*it, &problems) : AttributionTokens::From(nullptr, &problems);
    for (const auto& problem : problems) engine::LogWarning("Settings game." + problem + "; its placeholder applies");
    AttributionEvents::Configure(std::move(tokens));
}

void AttributionEvents::PlayerLvlEvent(int32_t lvl) { SendLevel(PlayerLvlToken(lvl)); }
void AttributionEvents::EngineLvlEvent(int32_t lvl) { SendLevel(EngineLvlToken(lvl)); }

}  // namespace Korvel::Delvmar

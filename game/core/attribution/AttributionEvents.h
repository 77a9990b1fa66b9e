#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvel::Delvmar {

// The seventeen event tokens the attribution service issued for the app. The built-in values are
// six-character placeholders; a level token "null" sends nothing.
struct AttributionTokens {
    std::string IT_start = "itstrt";
    std::string IT_finish = "itfnsh";
    std::string IT_click = "itclck";
    std::string RW_start = "rwstrt";
    std::string RW_click = "rwclck";
    std::string RW_finish = "rwfnsh";
    std::string revenue_all = "revall";
    std::string unique_pu = "uniqpu";
    std::string lvl_2player = "lv2ply";
    std::string lvl_3player = "lv3ply";
    std::string lvl_10player = "lv10pl";
    std::string lvl_15player = "lv15pl";
    std::string lvl_2engine = "lv2eng";
    std::string lvl_3engine = "lv3eng";
    std::string lvl_6engine = "lv6eng";
    std::string lvl_9engine = "lv9eng";
    std::string lvl_15engine = "lv15en";

    // The settings section "game.attribution": every string member by its field name; a missing
    // or non-text member keeps its placeholder and is named in problems.
    static AttributionTokens From(const nlohmann::ordered_json& section, std::vector<std::string>* problems = nullptr);
    bool operator==(const AttributionTokens&) const = default;
};

// The game's moments that matter for user acquisition, sent to the active attribution SDK (none
// set: nothing is sent). Main thread only.
class AttributionEvents {
public:
    AttributionEvents() = delete;
    static constexpr const char* kNullToken = "null";

    // The tokens are set once from the settings, before the first event.
    static void Configure(AttributionTokens tokens) { tokens_ = std::move(tokens); }
    static const AttributionTokens& Tokens() { return tokens_; }
    static void ResetForTests() { tokens_ = AttributionTokens{}; }

    static void InterstitialStartEvent();
    static void InterstitialFinishEvent();
    static void InterstitialClickEvent();
    static void RewardedStartEvent();
    static void RewarderFinishEvent();
    static void RewardedClickEvent();
    static void RevenueAllEvent(double amount, const std::string& currency);
    static void UniquePlayerEvent();
    // Location (counted from 1) reached: 2, 3, 10, 15 send; other levels nothing.
    static void PlayerLvlEvent(int32_t lvl);
    // Engine level reached: 2, 3, 6, 9, 15 send; other levels nothing.
    static void EngineLvlEvent(int32_t lvl);

    // The token a level picks; empty outside the table.
    static std::string PlayerLvlToken(int32_t lvl);
    static std::string EngineLvlToken(int32_t lvl);

private:
    static void Send(const std::string& token);
    static void SendLevel(const std::string& token);
    static inline AttributionTokens tokens_;
};

// The tokens from the game's settings (section "attribution" of game); what is missing keeps its
// placeholder, with one warning per missing token.
void ConfigureAttribution(const nlohmann::ordered_json& gameSettings);

}  // namespace Korvel::Delvmar

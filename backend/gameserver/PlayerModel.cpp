/*
 * Keeps the local player's record with its weekly score, saves and restores it, and builds server
 * players from JSON. The weekly score rests on a window of daily totals: daysScore_[i] is the
 * total score on the i-th day after firstDayTimestamp_, and daysCount_ is the index of the last
 * day, not the number of days. UpdateWeeklyScore has to run after the score changes, or
 * WeeklyScore still works with the old total.
 */
#include "backend/gameserver/PlayerModel.h"

#include <charconv>
#include <cmath>

#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/JSONNodeExtension.h"

namespace {

using JSONNodeExtension::GetStringOrDefault;
using JSONNodeExtension::Member;
using nlohmann::ordered_json;

// Doubles in the shortest text that reads back to the same value.
std::string DoubleText(double value) {
    // std::to_chars would write "inf" or "nan" here, so such values are saved as 0. The shortest
    // form of any finite double fits well within the buffer.
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// A stored number: a decimal text (or a JSON number); anything else reads as 0.
double StoredDouble(const ordered_json& value) {
    if (value.is_string()) return InvariantNumber::ParseDouble(value.get<std::string>()).value_or(0);
    return JSONNodeExtension::GetDoubleOrDefault(value, 0);
}

int64_t StoredLong(const ordered_json& value) {
    if (value.is_string()) {
        const auto text = value.get<std::string>();
        // Whole numbers are tried first because a double is exact only up to 2^53 and would alter
        // larger ones. Other numeric text, such as one with a fraction, goes through a double and
        // is clamped to the range.
        if (auto whole = InvariantNumber::ParseInt64(text)) return *whole;
        return InvariantNumber::SaturateToInt64(InvariantNumber::ParseDouble(text).value_or(0));
    }
    return JSONNodeExtension::GetLongOrDefault(value, 0);
}

// Reads the member into `out` unless it is missing or null.
template <class T, class Read>
void Restore(const ordered_json& json, const char* key, T& out, Read read) {
    const ordered_json* value = Member(json, key);
    if (value != nullptr && !value->is_null()) out = read(*value);
}

std::optional<std::string> TextOf(const ordered_json& value) { return GetStringOrDefault(value, std::string_view()); }

}  // namespace

SocialNetworkData::SocialNetworkData(const ordered_json& json)
    : Network(GetStringOrDefault(json, "network", std::nullopt)), Id(GetStringOrDefault(json, "soc_id", std::nullopt)) {}

ordered_json SocialNetworkData::ToJson() const {
    ordered_json json = ordered_json::object();
    // Unset fields are written as null, so both keys are present in each record.
    json["network"] = Network ? ordered_json(*Network) : ordered_json();
    json["soc_id"] = Id ? ordered_json(*Id) : ordered_json();
    return json;
}

LocalPlayer::LocalPlayer(const ordered_json& json) {
    if (!json.is_null() && !json.is_discarded()) LocalPlayer::FromJson(json);
}

// The newest total minus the oldest: with totals 100, 130 and 180 and daysCount_ 2 the result is
// 80. A window of a single day gives 0, as its only slot is the baseline.
double LocalPlayer::WeeklyScore() const {
    return daysCount_ > 0 && daysCount_ < kWindowDays ? daysScore_[daysCount_] - daysScore_[0] : 0;
}

// Starts a one-day window with the current score as its baseline, so WeeklyScore is 0 afterwards.
// Callers pass the start of a day, because UpdateWeeklyScore compares this value with day starts.
void LocalPlayer::ResetWeeklyScore(int64_t timestamp) {
    firstDayTimestamp_ = timestamp;
    lastDayTimestamp_ = timestamp;
    daysCount_ = 0;
    daysScore_.fill(0);
    daysScore_[0] = score_;
}

void LocalPlayer::UpdateWeeklyScore(int64_t currentTimestamp) {
    const int64_t today = DateUtils::GetDayStartTimestamp(currentTimestamp);
    // A negative first day means that no window exists yet.
    if (firstDayTimestamp_ < 0 || daysCount_ < 0) return ResetWeeklyScore(today);
    // Within the same day only the last slot follows the score; the window does not move.
    if (today == lastDayTimestamp_) {
        daysScore_[daysCount_] = score_;
        return;
    }
    // A day before the window (the time went back further than the window holds) has no slot.
    if (today < firstDayTimestamp_) return ResetWeeklyScore(today);
    // m is the slot that today falls into. If the time went back inside the window, m is below
    // daysCount_, and the slots after it drop out of use when daysCount_ is set to m.
    int64_t m = daysCount_ + DateUtils::GetDaysCount(lastDayTimestamp_, today);
    if (m >= kWindowDays) {
        // Today lies past the last slot, so the oldest days are dropped. For example, with 8
        // slots, daysCount_ 6 and a gap of 3 days, m is 9 and shift 2: slots 2 to 6 move to 0 to
        // 4, daysCount_ becomes 4, the first day moves on by 2 and m becomes 7.
        const int64_t shift = m - (kWindowDays - 1);
        // After a gap this long no recorded day would remain to serve as a baseline.
        if (shift > daysCount_ || shift >= kWindowDays) return ResetWeeklyScore(today);
        for (int64_t i = 0; i + shift <= daysCount_; ++i) daysScore_[i] = daysScore_[i + shift];
        daysCount_ -= static_cast<int>(shift);
        firstDayTimestamp_ = DateUtils::AddDays(firstDayTimestamp_, static_cast<int>(shift));
        m = kWindowDays - 1;
    }
    // Days without an update take over the last known total. In the example above slots 5 and 6
    // copy slot 4, and slot 7 gets today's score.
    for (int64_t i = daysCount_ + 1; i < m; ++i) daysScore_[i] = daysScore_[daysCount_];
    daysScore_[m] = score_;
    daysCount_ = static_cast<int>(m);
    lastDayTimestamp_ = today;
}

// Unlike Restore, this replaces both values even when a member is missing, in which case the
// default takes its place.
void LocalPlayer::ParseServerData(const ordered_json& json) {
    id_ = GetStringOrDefault(json, PlayersManager::PlayerIdKey, "");
    privateKey_ = GetStringOrDefault(json, "privk", "");
}

ordered_json LocalPlayer::ToJson() const {
    ordered_json json = ordered_json::object();
    json["lp_pid"] = id_.value_or("");
    json["lp_score"] = DoubleText(score_);
    json["lp_nick"] = nick_.value_or("");
    json["lp_country"] = country_.value_or("");
    json["lp_icon"] = icon_.value_or("");
    json["lp_privk"] = privateKey_.value_or("");
    json["lp_league"] = std::to_string(league_);
    json["lp_league_place"] = std::to_string(leaguePlace_);
    json["lp_register"] = std::to_string(registerDate_);
    ordered_json networks = ordered_json::array();
    for (const auto& network : networks_)
        if (network) networks.push_back(network->ToJson());
    json["lp_networks"] = std::move(networks);
    // daysCount_ is not saved; FromJson works it out again from these two timestamps, so they must
    // always describe the same window as the scores.
    json["lp_first_day_ts"] = std::to_string(firstDayTimestamp_);
    json["lp_last_day_ts"] = std::to_string(lastDayTimestamp_);
    ordered_json days = ordered_json::array();
    for (double day : daysScore_) days.push_back(DoubleText(day));
    json["lp_days_score"] = std::move(days);
    return json;
}

void LocalPlayer::FromJson(const ordered_json& json) {
    if (!json.is_object()) return;
    Restore(json, "lp_pid", id_, TextOf);
    Restore(json, "lp_score", score_, StoredDouble);
    Restore(json, "lp_nick", nick_, TextOf);
    Restore(json, "lp_country", country_, TextOf);
    Restore(json, "lp_icon", icon_, TextOf);
    Restore(json, "lp_privk", privateKey_, TextOf);
    Restore(json, "lp_league", league_, StoredLong);
    // The trip through a double loses nothing here, since every 32-bit integer is exact in it;
    // larger values are clamped.
    Restore(json, "lp_league_place", leaguePlace_,
            [](const ordered_json& v) { return InvariantNumber::SaturateToInt32(static_cast<double>(StoredLong(v))); });
    Restore(json, "lp_register", registerDate_, StoredLong);
    if (const ordered_json* networks = Member(json, "lp_networks"); networks != nullptr && networks->is_array()) {
        for (const auto& network : *networks) networks_.push_back(std::make_shared<SocialNetworkData>(network));
    }
    Restore(json, "lp_first_day_ts", firstDayTimestamp_, StoredLong);
    Restore(json, "lp_last_day_ts", lastDayTimestamp_, StoredLong);
    // Must come after both timestamps are read. The same day twice gives 0, which is a window of
    // one slot.
    const int64_t days = DateUtils::GetDaysCount(firstDayTimestamp_, lastDayTimestamp_);
    // A record whose days do not form a window (never written so) reads as one without a window.
    if (firstDayTimestamp_ < 0 || lastDayTimestamp_ < 0 || days < 0 || days >= kWindowDays) {
        // The -1 makes the next UpdateWeeklyScore start a new window; until then WeeklyScore gives
        // 0.
        firstDayTimestamp_ = -1;
        lastDayTimestamp_ = -1;
        daysCount_ = 0;
    } else {
        daysCount_ = static_cast<int>(days);
    }
    if (const ordered_json* scores = Member(json, "lp_days_score"); scores != nullptr && scores->is_array()) {
        // Entries beyond the window are ignored, and a shorter list leaves the remaining slots as
        // they were.
        for (size_t i = 0; i < scores->size() && i < daysScore_.size(); ++i) daysScore_[i] = StoredDouble((*scores)[i]);
    }
}

// CreateInstance may supply the game's own player type; a null result falls back to the plain
// ServerPlayer. The common members are read from the top level and the game's own from the nested
// DataKey member.
ServerPlayerPtr PlayersManager::CreateServerPlayer(const ordered_json& data) {
    auto player = CreateInstance();
    if (!player) player = std::make_shared<ServerPlayer>();
    UpdateDataInServerPlayer(*player, data);
    UpdateGameDataInServerPlayer(*player, Member(data, DataKey));
    return player;
}

// Only members that are present and not null are written, so a partial answer leaves the other
// fields unchanged.
void PlayersManager::UpdateDataInServerPlayer(ServerPlayer& player, const ordered_json& data) {
    Restore(data, PlayerIdKey, player.id, TextOf);
    Restore(data, NickKey, player.nick, TextOf);
    Restore(data, CountryKey, player.country, TextOf);
    Restore(data, IconKey, player.icon, TextOf);
    Restore(data, LeagueKey, player.league, [](const ordered_json& v) { return JSONNodeExtension::GetLongOrDefault(v, 0); });
    Restore(data, TimeKey, player.registerDate,
            [](const ordered_json& v) { return JSONNodeExtension::GetLongOrDefault(v, 0); });
    Restore(data, ScoreKey, player.score, [](const ordered_json& v) { return JSONNodeExtension::GetDoubleOrDefault(v, 0); });
}

void PlayersManager::UpdateGameDataInServerPlayer(ServerPlayer& player, const ordered_json* gameData) {
    if (gameData == nullptr) return;
    Restore(*gameData, WeeklyScoreKey, player.weeklyScore,
            [](const ordered_json& v) { return JSONNodeExtension::GetDoubleOrDefault(v, 0); });
    Restore(*gameData, SubscriptionIdKey, player.subscriptionId, TextOf);
}

// Writes the keys that UpdateGameDataInServerPlayer reads. Without a subscription id its key is
// left out, and the reading side then keeps the value it has.
ordered_json PlayersManager::GenerateGameData(const LocalPlayer& player) {
    ordered_json data = ordered_json::object();
    data[WeeklyScoreKey] = player.WeeklyScore();
    if (auto id = player.SubscriptionId()) data[SubscriptionIdKey] = *id;
    return data;
}

/*
 * Checks how a player's score history turns into a weekly score, how that history survives the
 * JSON record, and which game data is built from it. The window tests set a score, hand
 * UpdateWeeklyScore a timestamp, and compare the seven slots, the day counts and the weekly gain
 * after that step. The record tests pass a player through ToJson and back, or feed in broken
 * records, and then often update once more to see that a window can start again. Day arithmetic is
 * done in whole days around one fixed day start.
 */
#include "backend/gameserver/PlayerModel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;
using Slots = std::array<double, 7>;

constexpr int64_t kDay = 86400;
constexpr int64_t kD = 20000 * kDay;  // a day start

// One update and the state expected after it. daysCount is the distance from the window's first
// day to its last, so it is also the index of the current day's slot: 0 for a single day, 6 for a
// full window.
struct Step {
    int64_t day;  // days after D
    double score;
    Slots slots;
    int daysCount;
    int64_t firstDay;  // days after D
    // The slot at daysCount minus slot 0: on day 4 of the first run, 400 - 150 = 250.
    double weekly;
};

void Expect(const LocalPlayer& player, const Step& s, const std::string& name) {
    EXPECT_EQ(player.DaysScore(), s.slots) << name;
    EXPECT_EQ(player.DaysCount(), s.daysCount) << name;
    EXPECT_EQ(player.FirstDayTimestamp(), kD + s.firstDay * kDay) << name;
    EXPECT_EQ(player.LastDayTimestamp(), player.FirstDayTimestamp() + s.daysCount * kDay) << name;
    EXPECT_EQ(player.WeeklyScore(), s.weekly) << name;
}

// The player carries its window from row to row, so a row's expectation depends on the rows before
// it. The score must be set before the update, because the update stores the score the player has
// at that moment.
void RunSteps(LocalPlayer& player, const std::vector<Step>& steps, const std::string& name) {
    for (size_t i = 0; i < steps.size(); ++i) {
        player.SetScore(steps[i].score);
        player.UpdateWeeklyScore(kD + steps[i].day * kDay + 3600 * 13);  // any time of that day
        Expect(player, steps[i], name + " step " + std::to_string(i));
    }
}

// Skipped days take the last known score: days 2 and 3 repeat the 200 of day 1. On day 8 the
// window must move by 8 - 6 = 2 days, so the slots of days 0 and 1 drop out, days 5 to 7 are
// filled with 400, and the gain is 500 - 200 = 300.
TEST(LocalPlayer, TheWeeklyWindowKeepsTheLastSevenDays) {
    LocalPlayer player;
    EXPECT_EQ(player.WeeklyScore(), 0);
    RunSteps(player,
        {
            {0, 100, {100, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
            {0, 150, {150, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
            {1, 200, {150, 200, 0, 0, 0, 0, 0}, 1, 0, 50},
            {4, 400, {150, 200, 200, 200, 400, 0, 0}, 4, 0, 250},
            {8, 500, {200, 200, 400, 400, 400, 400, 500}, 6, 2, 300},
            // The time went back inside the window: the window ends on that day.
            {5, 450, {200, 200, 400, 450, 400, 400, 500}, 3, 2, 250},
            // Before the window's first day: no slot, the window restarts on that day.
            {-3, 90, {90, 0, 0, 0, 0, 0, 0}, 0, -3, 0},
        },
        "D..D+8");

    LocalPlayer two;
    RunSteps(two,
        {
            {0, 10, {10, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
            {2, 30, {10, 10, 30, 0, 0, 0, 0}, 2, 0, 20},
            {12, 70, {70, 0, 0, 0, 0, 0, 0}, 0, 12, 0},  // shift 6 > daysCount 2: restart
        },
        "shift 6");

    // The last known day just stays inside: its 50 moves to slot 0 and fills the gap up to day 9,
    // so the gain is 90 - 50 = 40.
    LocalPlayer four;
    RunSteps(four,
        {
            {0, 10, {10, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
            {4, 50, {10, 10, 10, 10, 50, 0, 0}, 4, 0, 40},
            {10, 90, {50, 50, 50, 50, 50, 50, 90}, 6, 4, 40},  // shift 4 = daysCount
        },
        "shift 4");
}

TEST(LocalPlayer, TheSavedRecordComesBackWithItsWindow) {
    LocalPlayer player;
    player.SetId("42");
    player.SetNick("Nick");
    player.SetPrivateKey("pk");
    player.SetScore(0.1 + 0.2);  // needs all 17 digits to read back
    // Puts the long fraction into slot 0. The next score replaces it as the current score, so
    // after reading back it is found in the slots alone.
    player.UpdateWeeklyScore(kD);
    player.SetScore(1234.5);
    player.UpdateWeeklyScore(kD + 3 * kDay);
    player.AddNetwork(std::make_shared<SocialNetworkData>(std::string("vk"), std::string("v1")));
    // A null entry is accepted here and leaves no trace in the written lp_networks.
    player.AddNetwork(nullptr);

    const ordered_json record = player.ToJson();
    std::vector<std::string> keys;
    // ordered_json keeps insertion order, so this compares the order of the members as well as
    // their names.
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"lp_pid", "lp_score", "lp_nick", "lp_country", "lp_icon", "lp_privk",
                                              "lp_league", "lp_league_place", "lp_register", "lp_networks",
                                              "lp_first_day_ts", "lp_last_day_ts", "lp_days_score"}));
    EXPECT_EQ(record["lp_country"], "");
    EXPECT_EQ(record["lp_score"], "1234.5");
    EXPECT_EQ(record["lp_networks"], ordered_json::parse(R"([{"network":"vk","soc_id":"v1"}])"));
    EXPECT_EQ(record["lp_first_day_ts"], std::to_string(kD));

    LocalPlayer back(record);
    EXPECT_EQ(back.ToJson(), record);
    EXPECT_EQ(back.DaysCount(), 3);
    EXPECT_EQ(back.DaysScore(), player.DaysScore());
    EXPECT_EQ(back.DaysScore()[0], 0.1 + 0.2);
    EXPECT_EQ(back.WeeklyScore(), player.WeeklyScore());
    EXPECT_EQ(back.Id(), "42");

    // Written before any update: no window, and the next update starts one.
    LocalPlayer fresh(LocalPlayer().ToJson());
    EXPECT_EQ(fresh.DaysCount(), 0);
    EXPECT_EQ(fresh.WeeklyScore(), 0);
    fresh.SetScore(5);
    fresh.UpdateWeeklyScore(kD + 100);
    EXPECT_EQ(fresh.FirstDayTimestamp(), kD);
    EXPECT_EQ(fresh.DaysScore()[0], 5);
}

// A window may span 0 to 6 days between first and last. These pairs break that or lack an end, and
// the whole window is then dropped, with -1 as the first day.
TEST(LocalPlayer, ARecordWhoseDaysFormNoWindowReadsAsOneWithoutAWindow) {
    const struct {
        const char* name;
        int64_t first;
        int64_t last;
    } cases[] = {
        {"first missing", -1, kD},
        {"last missing", kD, -1},
        {"last before first", kD, kD - kDay},
        {"seven days apart", kD, kD + 7 * kDay},
        {"far apart", kD, kD + 4000 * kDay},
    };
    for (const auto& c : cases) {
        ordered_json record = LocalPlayer().ToJson();
        record["lp_first_day_ts"] = std::to_string(c.first);
        record["lp_last_day_ts"] = std::to_string(c.last);
        // One value more than there are slots. After the update the slots hold 9 and zeros, so
        // none of these values leaks into the new window.
        record["lp_days_score"] = {"1", "2", "3", "4", "5", "6", "7", "8"};
        LocalPlayer player(record);
        EXPECT_EQ(player.FirstDayTimestamp(), -1) << c.name;
        EXPECT_EQ(player.WeeklyScore(), 0) << c.name;
        player.SetScore(9);
        player.UpdateWeeklyScore(kD + 2 * kDay);
        EXPECT_EQ(player.DaysCount(), 0) << c.name;
        EXPECT_EQ(player.FirstDayTimestamp(), kD + 2 * kDay) << c.name;
        EXPECT_EQ(player.DaysScore(), (Slots{9, 0, 0, 0, 0, 0, 0})) << c.name;
    }
}

TEST(LocalPlayer, DamagedAndMissingMembersReadSafely) {
    LocalPlayer player;
    player.SetNick("keep");
    // Text with trailing letters counts as 0, not 12, and a null nick leaves the old one in place.
    // "3.9" is cut to 3, and a bad slot does not stop the next one from being read. The null
    // network keeps its place in the list, so "fb" is at index 1.
    player.FromJson(ordered_json{{"lp_score", "12abc"}, {"lp_nick", nullptr}, {"lp_league", "3.9"},
                                 {"lp_days_score", {"x", 2}}, {"lp_networks", {nullptr, {{"network", "fb"}}}}});
    EXPECT_EQ(player.Score(), 0);
    EXPECT_EQ(player.Nick(), "keep");
    EXPECT_EQ(player.DaysScore()[0], 0);
    EXPECT_EQ(player.DaysScore()[1], 2);
    ASSERT_EQ(player.Networks().Count(), 2);
    EXPECT_EQ(player.Networks()[1]->Network, "fb");
    EXPECT_EQ(player.Networks()[1]->Id, std::nullopt);
    EXPECT_EQ(player.ToJson()["lp_league"], "3");
    LocalPlayer none(ordered_json(nullptr));
    EXPECT_EQ(none.Id(), std::nullopt);
    // A null record gives -1, unlike the 0 of a record that was written without a window.
    EXPECT_EQ(none.DaysCount(), -1);
}

TEST(PlayersManager, GameDataLeavesOutAMissingSubscription) {
    struct Players : PlayersManager {
        ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }
    } players;
    LocalPlayer player;
    EXPECT_EQ(players.GenerateGameData(player), ordered_json::parse(R"({"core_weekly_score":0.0})"));
    player.SetSubscriptionId("s");
    EXPECT_EQ(players.GenerateGameData(player)["subscription_id"], "s");

    // The numeric id turns into text, and a null "data" leaves the weekly score at 0.
    auto server = players.CreateServerPlayer(ordered_json{{"player_id", 5}, {"league", 2}, {"data", nullptr}});
    EXPECT_EQ(server->Id(), "5");
    EXPECT_EQ(server->League(), 2);
    EXPECT_EQ(server->WeeklyScore(), 0);
}

}  // namespace

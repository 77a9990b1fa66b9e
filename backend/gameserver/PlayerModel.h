#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/ImmutableList.h"
#include "framework/core/BackendModels.h"

// The player records of the game server as this client sees them.

// A linked social network account.
class SocialNetworkData {
public:
    static constexpr const char* fb = "fb";
    static constexpr const char* vk = "vk";

    SocialNetworkData(std::optional<std::string> network, std::optional<std::string> id)
        : Network(std::move(network)), Id(std::move(id)) {}
    // "network" and "soc_id".
    explicit SocialNetworkData(const nlohmann::ordered_json& json);
    nlohmann::ordered_json ToJson() const;

    std::optional<std::string> Network;
    std::optional<std::string> Id;
};

using SocialNetworkPtr = std::shared_ptr<SocialNetworkData>;

// This device's own player: what the client sends, the private key that signs updates, and a
// window of the last seven days' scores from which the weekly score comes.
class LocalPlayer : public IPlayer {
public:
    static constexpr int kWindowDays = 7;

    LocalPlayer() = default;
    // A new record, then the saved record when the node is present.
    explicit LocalPlayer(const nlohmann::ordered_json& json);

    std::optional<std::string> Id() const override { return id_; }
    std::optional<std::string> Nick() const override { return nick_; }
    std::optional<std::string> Country() const override { return country_; }
    std::optional<std::string> Icon() const override { return icon_; }
    double Score() const override { return score_; }
    int64_t RegisterDate() const override { return registerDate_; }
    // The score gained since the window's first day.
    double WeeklyScore() const override;
    std::optional<std::string> SubscriptionId() const override { return subscriptionId_; }
    virtual void FromJson(const nlohmann::ordered_json& json);
    virtual nlohmann::ordered_json ToJson() const;

    void SetId(std::optional<std::string> value) { id_ = std::move(value); }
    void SetNick(std::optional<std::string> value) { nick_ = std::move(value); }
    void SetCountry(std::optional<std::string> value) { country_ = std::move(value); }
    void SetIcon(std::optional<std::string> value) { icon_ = std::move(value); }
    void SetSubscriptionId(std::optional<std::string> value) { subscriptionId_ = std::move(value); }
    void SetScore(double value) { score_ = value; }
    const std::optional<std::string>& Token() const { return token_; }
    double HardCurrency() const { return hardCurrency_; }
    void SetHardCurrency(double value) { hardCurrency_ = value; }
    const std::optional<std::string>& PrivateKey() const { return privateKey_; }
    void SetPrivateKey(std::optional<std::string> value) { privateKey_ = std::move(value); }
    ImmutableList<SocialNetworkPtr> Networks() const { return ImmutableList<SocialNetworkPtr>(networks_); }
    // Links an account (a null entry is kept as an empty entry).
    void AddNetwork(SocialNetworkPtr network) { networks_.push_back(std::move(network)); }

    // Records the current score for the day of the timestamp.
    void UpdateWeeklyScore(int64_t currentTimestamp);
    // Starts a new window on that day.
    void ResetWeeklyScore(int64_t timestamp);
    // The answer of "player/create": "player_id" and "privk".
    void ParseServerData(const nlohmann::ordered_json& json);

    int64_t FirstDayTimestamp() const { return firstDayTimestamp_; }
    int64_t LastDayTimestamp() const { return lastDayTimestamp_; }
    int DaysCount() const { return daysCount_; }
    const std::array<double, kWindowDays>& DaysScore() const { return daysScore_; }

private:
    std::optional<std::string> id_;
    std::optional<std::string> nick_;
    std::optional<std::string> country_;
    std::optional<std::string> icon_;
    std::optional<std::string> token_;
    double score_ = 0;
    double hardCurrency_ = 0;
    std::optional<std::string> privateKey_;
    std::optional<std::string> subscriptionId_;
    int64_t league_ = 0;
    int leaguePlace_ = 0;
    int64_t registerDate_ = 0;
    int64_t firstDayTimestamp_ = -1;
    int64_t lastDayTimestamp_ = -1;
    int daysCount_ = -1;
    std::array<double, kWindowDays> daysScore_{};
    std::vector<SocialNetworkPtr> networks_;
};

// Another player, as a server answer reports it.
class ServerPlayer : public IPlayer {
public:
    std::optional<std::string> Id() const override { return id; }
    std::optional<std::string> Nick() const override { return nick; }
    std::optional<std::string> Country() const override { return country; }
    std::optional<std::string> Icon() const override { return icon; }
    double Score() const override { return score; }
    int64_t RegisterDate() const override { return registerDate; }
    double WeeklyScore() const override { return weeklyScore; }
    std::optional<std::string> SubscriptionId() const override { return subscriptionId; }
    virtual int64_t League() const { return league; }

    std::optional<std::string> id;
    std::optional<std::string> nick;
    std::optional<std::string> country;
    std::optional<std::string> icon;
    double score = 0;
    int64_t league = 0;
    int64_t registerDate = 0;
    double weeklyScore = 0;
    std::optional<std::string> subscriptionId;
};

using ServerPlayerPtr = std::shared_ptr<ServerPlayer>;

// How server answers become player records and what game data travels with an update; the
// game derives from it.
class PlayersManager {
public:
    static constexpr const char* PlayerIdKey = "player_id";
    static constexpr const char* NickKey = "nick";
    static constexpr const char* CountryKey = "country";
    static constexpr const char* IconKey = "icon";
    static constexpr const char* LeagueKey = "league";
    static constexpr const char* TimeKey = "time";
    static constexpr const char* ScoreKey = "score";
    static constexpr const char* DataKey = "data";
    static constexpr const char* WeeklyScoreKey = "core_weekly_score";
    static constexpr const char* SubscriptionIdKey = "subscription_id";

    virtual ~PlayersManager() = default;

    // One player object of an answer.
    ServerPlayerPtr CreateServerPlayer(const nlohmann::ordered_json& data);

    // Missing or null members leave the property as it was.
    virtual void UpdateDataInServerPlayer(ServerPlayer& player, const nlohmann::ordered_json& data);
    virtual void UpdateGameDataInServerPlayer(ServerPlayer& player, const nlohmann::ordered_json* gameData);
    virtual ServerPlayerPtr CreateInstance() = 0;
    // {"core_weekly_score": n, "subscription_id": text (left out when none)}.
    virtual nlohmann::ordered_json GenerateGameData(const LocalPlayer& player);
};

/*
 * Answers the calls of the game adapter interface with neutral values, so a test can derive from
 * it and override just what it needs. Questions return empty or zero values, and resource
 * operations return false. Requests with a failure callback report -1 before they return, so no
 * frame has to pass. Nothing is stored, so a call cannot influence a later one.
 */
#pragma once

#include "framework/core/GameInterfaces.h"

// A game adapter for framework tests: no player yet, no resources, no currency.
class GameAdapterDouble : public IGameAdapter {
public:
    // An empty object rather than null, so a caller can add keys or look them up at once.
    nlohmann::ordered_json GenerateAdditionalScoreData() override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json GenerateAdditionalDataForCreateClan() override { return nlohmann::ordered_json::object(); }
    std::vector<GameResource> CreateResourceList() override { return {}; }
    // Succeeds inside the call with a default-constructed result; an empty callback is accepted.
    void GetInGameResourceDependInfo(int, int64_t, int, std::function<void(const ResourceDependInfo&)> onSuccess) override {
        if (onSuccess) onSuccess(ResourceDependInfo{});
    }
    bool IsAvailableResource(const GameResource&) override { return false; }
    bool IsAvailableResource(int, int64_t) override { return false; }
    double GetRequestingAmountOfResources(const GameResource&) override { return 0; }
    bool CanSpendResource(int, int64_t, double) override { return false; }
    bool AddResource(int, int64_t, double) override { return false; }
    bool SpendResource(int, int64_t, double) override { return false; }
    // No value means that there is no player, which differs from a player with an empty id.
    std::optional<std::string> PlayerId() const override { return std::nullopt; }
    std::string Icon() const override { return {}; }
    std::string Nickname() const override { return {}; }
    std::string Country() const override { return {}; }
    std::string ConfigVersion() const override { return "0"; }
    std::string PlayerKey() const override { return {}; }
    std::string CurrencyAmount() const override { return "0"; }
    int64_t StartGameDate() const override { return 0; }
    double Score() const override { return 0; }
    double WeeklyScore() const override { return 0; }
    std::string SubscriptionId() const override { return {}; }
    double CoinsPerSecond() const override { return 0; }
    // The success callback is dropped: it is neither kept nor called, and the failure is reported
    // before the call returns.
    void RegisterPlayer(const std::string&, const std::string&, const std::string&, GameSuccess,
                        GameFail onFail) override {
        if (onFail) onFail(-1, "There is no game in this build.");
    }
    void UpdatePlayer(const std::string&, const std::string&, const std::string&, GameSuccess,
                      GameFail onFail) override {
        if (onFail) onFail(-1, "There is no game in this build.");
    }
    // Refuses the preparation, so a caller that waits for success does not go on to
    // SpendHardCurrency, which has no way to report a failure.
    void PrepareForSpendHardCurrency(double, GameSuccess, GameFail onFail) override {
        if (onFail) onFail(-1, "There is no game in this build.");
    }
    void AddHardCurrency(double) override {}
    void SpendHardCurrency(double, PlaceOfSpendResources) override {}
    bool AddSoftCurrency(double) override { return false; }
    // The cast drops the fraction, so 12.9 becomes \"12\" and -0.5 becomes \"0\". The amount has
    // to fit into 64 bits, because the cast is undefined beyond that.
    std::string AmountToPrettyString(double amount) override { return std::to_string(static_cast<int64_t>(amount)); }
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/ImmutableList.h"

// Records of the game server and the referral server that the framework's callers (the clans)
// read; the backend clients build them from the servers' answers.

// A player record of the game server, read-only.
class IPlayer {
public:
    virtual ~IPlayer() = default;
    virtual std::optional<std::string> Id() const = 0;
    virtual std::optional<std::string> Nick() const = 0;
    virtual std::optional<std::string> Country() const = 0;
    virtual std::optional<std::string> Icon() const = 0;  // a JSON text the clans build
    virtual double Score() const = 0;
    virtual int64_t RegisterDate() const = 0;  // Unix seconds
    virtual double WeeklyScore() const = 0;
    virtual std::optional<std::string> SubscriptionId() const = 0;
};

using PlayerList = std::vector<std::shared_ptr<IPlayer>>;

// One install that came through the player's invite link.
class RewardedItem {
public:
    RewardedItem() = default;
    // Each member takes its default when missing or JSON null.
    explicit RewardedItem(const nlohmann::ordered_json& json);

    const std::optional<std::string>& InstallerId() const { return installerId_; }
    int64_t InstallTimestamp() const { return installTimestamp_; }
    const std::optional<std::string>& InstallationId() const { return installationId_; }
    bool RewardTaken() const { return rewardTaken_; }

    void Take() { rewardTaken_ = true; }
    // Takes the other's state when it names the same install (two missing ids count as equal).
    void Validate(const RewardedItem* other);

private:
    std::optional<std::string> installerId_;
    int64_t installTimestamp_ = 0;
    std::optional<std::string> installationId_;
    bool rewardTaken_ = false;
};

using RewardedItemPtr = std::shared_ptr<RewardedItem>;

// The answer of a reward take: how many rewards the server granted and for which installs.
class RewardTakeAnswer {
public:
    RewardTakeAnswer() = default;
    explicit RewardTakeAnswer(const nlohmann::ordered_json& json);

    int rewardCount = 0;
    ImmutableList<RewardedItemPtr> rewards() const { return ImmutableList<RewardedItemPtr>(rewards_); }

private:
    std::vector<RewardedItemPtr> rewards_;
};

// The rewarded installs and the link clicks of the player's invite link.
class RewardInformation {
public:
    RewardInformation() = default;
    explicit RewardInformation(const nlohmann::ordered_json& json);

    ImmutableList<RewardedItemPtr> rewardedItems() const { return ImmutableList<RewardedItemPtr>(rewardedItems_); }
    ImmutableList<int64_t> clickTimestamps() const { return ImmutableList<int64_t>(clickTimestamps_); }
    int NotTakenCount() const { return notTakenCount_; }

    // Merges a take's answer into the list.
    void Validate(const RewardTakeAnswer* answer);

private:
    void CountNotTaken();

    std::vector<RewardedItemPtr> rewardedItems_;
    std::vector<int64_t> clickTimestamps_;
    int notTakenCount_ = 0;
};

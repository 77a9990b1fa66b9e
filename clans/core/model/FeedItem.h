#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Clans {

class ResourceTransition;

// Kinds of clan feed entries; the server may send others (the number is kept).
enum class FeedItemType : int {
    SavePlace = 301,
    UserKicked = 302,
    JoinRequest = 303,
    JoinConfirmed = 304,
    ResourceRequest = 305,
    ClanInTop = 308,
    UserPromoted = 309,
    UserDemoted = 310,
    Message = 311,
    UserLeft = 312,
    UserAccepted = 313,
    AdministrationMessage = 314,
    NewLeader = 315,
    RatingRise = 316,
    PhotoMessage = 317,
};

struct FeedItemTypeUtils {
    static bool IsAnyMessage(FeedItemType type) { return type == FeedItemType::Message; }
};

// One entry of a new-leaders list.
struct PlayerScore {
    std::string id;
    double score = 0;
    PlayerScore(std::string playerId, double playerScore) : id(std::move(playerId)), score(playerScore) {}
};

// The payload of a feed entry.
class FeedInfo {
public:
    std::string message;
    std::string moderatorId;  // who acted
    std::string requestId;    // resource request
    int resourceType = 0;
    int64_t resourceId = 0;
    double value = 0;  // requested amount
    int64_t place = 0;
    int64_t daysRemain = 0;
    std::optional<std::vector<PlayerScore>> playerScores;  // only from an array

    FeedInfo() = default;
    explicit FeedInfo(const nlohmann::ordered_json* node);

    double CurrentValue() const { return currentValue_; }  // collected so far
    void SetCurrentValue(double value) { currentValue_ = value; }
    // Takes the collected total of a donation to this very request.
    void ApplyTransition(const ResourceTransition* transition);

private:
    double currentValue_ = 0;
};

// One entry of the clan chat feed.
class FeedItem {
public:
    int64_t id = 0;
    std::string playerId;  // whom the entry is about
    int64_t date = 0;      // Unix seconds
    FeedItemType feedType = FeedItemType::SavePlace;
    FeedInfo info;

    explicit FeedItem(const nlohmann::ordered_json* node);
    explicit FeedItem(const nlohmann::ordered_json& node) : FeedItem(&node) {}
};

}  // namespace Clans

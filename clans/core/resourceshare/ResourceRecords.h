#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace Clans {

// A donation received for one of the local player's requests; the same keys in the server's
// answer and in the saved state. Donations are told apart by identity, not by value.
class IncomingDonation {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* donationIdKey = "donation_id";
    static constexpr const char* playerIdKey = "player_id";
    static constexpr const char* valueKey = "value";
    static constexpr const char* resourceTypeKey = "resource_type";
    static constexpr const char* resourceIdKey = "resource_id";
    static constexpr const char* grabTimeKey = "grab_time";

    std::string id;
    std::string playerId;  // the donor
    double value = 0;
    int resourceType = 0;
    int64_t resourceId = 0;
    int64_t grabTime = 0;  // Unix seconds this client claimed it; 0 in the server's answer

    explicit IncomingDonation(const Json* node);
    explicit IncomingDonation(const Json& node) : IncomingDonation(&node) {}
    IncomingDonation(const IncomingDonation* prototype, int64_t grabTimeValue);

    Json ToJson() const;
    // Earlier grab first; absent entries last.
    static int GrabTimeCompare(const IncomingDonation* x, const IncomingDonation* y);
};

// Failure codes a donation reports: found on the device (negative) or the clans server's refusal.
enum class GiveResourceRequestError : int {
    notEnoughResource = -2,
    other = -1,
    nonExistentRequest = 9,
    expiredRequest = 12,
    donationLimit = 13,
};

// What the local player has given to one request of another member.
class OutcomingDonation {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* requestIdKey = "req_id";
    static constexpr const char* countKey = "count";
    static constexpr const char* requestTimeKey = "request_time";

    std::string requestId;
    int Count = 0;            // donations made, or the limit after a refusal
    int64_t RequestTime = 0;  // the last donation or refusal

    OutcomingDonation(std::string request, int count, int64_t requestTime)
        : requestId(std::move(request)), Count(count), RequestTime(requestTime) {}
    explicit OutcomingDonation(std::string request) : OutcomingDonation(std::move(request), 0, 0) {}
    explicit OutcomingDonation(const Json* node);

    void Set(int count, int64_t requestTime) {
        Count = count;
        RequestTime = requestTime;
    }
    Json ToJson() const;
};

// The resource-share parameters ("warehouse" of the clans parameters); 0 for what is missing.
struct WarehouseConfig {
    int64_t blockRequestInterval = 0;
    double resourceRequestCommonMultiplier = 0;
    double resourceRequestRewardCPSMultiplier = 0;
    int resourceDonationMaxCount = 0;
    int64_t donateInfoLifeTime = 0;
    int64_t incomeDonationOldTime = 0;
    int64_t incomeDonationForgetTime = 0;
    int64_t invalidateInterval = 0;

    WarehouseConfig() = default;
    explicit WarehouseConfig(const nlohmann::ordered_json* node);
};

// One of the local player's open resource requests; `id` is its key in the answer's "requests".
class ClanResourceRequest {
public:
    std::string id;
    std::string requestId;
    std::string requesterId;
    std::string clanId;
    int64_t resourceId = 0;
    double currentValue = 0;
    double value = 0;
    int64_t expireDate = 0;
    std::vector<std::shared_ptr<IncomingDonation>> donations;

    ClanResourceRequest(std::string key, const nlohmann::ordered_json* node);
    ClanResourceRequest(std::string key, const nlohmann::ordered_json& node) : ClanResourceRequest(std::move(key), &node) {}
};

// The answer of a donation to a request.
class ResourceTransition {
public:
    std::string requestId;
    double resourceCollected = 0;  // the request's total after this donation
    int transitionPart = 0;

    ResourceTransition(std::string request, const nlohmann::ordered_json* node);
    ResourceTransition(std::string request, const nlohmann::ordered_json& node) : ResourceTransition(std::move(request), &node) {}
};

}  // namespace Clans

#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/model/FeedItem.h"
#include "clans/core/resourceshare/ResourceRecords.h"
#include "foundation/core/Delegates.h"
#include "foundation/core/ImmutableList.h"
#include "framework/core/GameInterfaces.h"
#include "platform/engine/Ref.h"

class ClanCore;

namespace Clans {

namespace ResourceShare {

// The game's shareable resources, in the game's order, taken once.
class ResourceCache {
public:
    explicit ResourceCache(IGameAdapter& game) : resources_(game.CreateResourceList()) {}
    const std::vector<GameResource>& resources() const { return resources_; }

private:
    std::vector<GameResource> resources_;
};

}  // namespace ResourceShare

using IncomingDonationPtr = std::shared_ptr<IncomingDonation>;

// What the clans screens read of resource sharing.
class IWarehouseState {
public:
    virtual ~IWarehouseState() = default;
    virtual const WarehouseConfig& Config() const = 0;
    virtual bool HasIncomingDonations() const = 0;
    virtual int64_t RequestBlockingTime() const = 0;
    // In arrival order; later changes show through.
    virtual ImmutableList<IncomingDonationPtr> IncomingDonations() const = 0;
};

// The resource-share state and its saved form {"rqst_blck_tm", "out_dnts", "in_dnts"}.
class WarehouseState : public IWarehouseState {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* requestBlockingTimeKey = "rqst_blck_tm";
    static constexpr const char* incomingDonationsKey = "in_dnts";
    static constexpr const char* outcomingDonationsKey = "out_dnts";
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    WarehouseState(WarehouseConfig config, std::function<int64_t()> actualTime);

    const WarehouseConfig& Config() const override { return config_; }
    bool HasIncomingDonations() const override { return !incomingDonations_.empty(); }
    int64_t RequestBlockingTime() const override { return requestBlockingTime_; }
    ImmutableList<IncomingDonationPtr> IncomingDonations() const override {
        return ImmutableList<IncomingDonationPtr>(incomingDonations_);
    }
    // A check with the server is due.
    virtual bool IsNeedValidate() const { return invalidateTime_ < Now(); }

    Json ToJson() const;
    // Null or not an object: nothing is read. Old records are dropped afterwards in any case.
    void FromJson(const Json* json);
    // Drops incoming donations held longer than the forget time (none when it is 0 or less).
    void CheckIncomeDonationsForRemoving();
    // Drops outgoing records whose life has ended.
    void CheckOutcomeDonationsForRemoving();
    // Stores copies claimed now, after dropping the old ones.
    void IncomeDonationsGrabbed(const std::vector<IncomingDonationPtr>& donations);

    int64_t ClearIncomingTime() const { return clearIncomingTime_; }
    int64_t InvalidateTime() const { return invalidateTime_; }

private:
    friend class Warehouse;
    int64_t Now() const { return actualTime_ ? actualTime_() : 0; }
    void AppendIncoming(IncomingDonationPtr donation);
    void LowerClearIncomingTime(int64_t grabTime);

    std::function<int64_t()> actualTime_;
    IAnalyticsAdapter* analytics_ = nullptr;  // set when the game connects
    std::unique_ptr<ResourceShare::ResourceCache> resourceCache_;
    int64_t clearIncomingTime_ = kNever;
    int64_t invalidateTime_ = 0;
    std::vector<IncomingDonationPtr> incomingDonations_;
    std::unordered_set<const IncomingDonation*> incomingDonationsSet_;
    std::map<std::string, OutcomingDonation> requestIdToOutcomingDonation_;
    WarehouseConfig config_;
    int64_t requestBlockingTime_ = 0;
};

// Resource sharing between clan members: requests with a cooldown, donations limited per request,
// and the donations to the player's own requests claimed from the server and handed to the game.
class Warehouse {
public:
    using Json = nlohmann::ordered_json;
    static constexpr int maxIncomeDonationGrab = 90;

    // saveProvider: the save document's writer for the immediate save after a claim (may answer null).
    Warehouse(ClanCore& core, WarehouseConfig config, std::function<ISaveProvider*()> saveProvider);
    Warehouse(const Warehouse&) = delete;
    Warehouse& operator=(const Warehouse&) = delete;

    const IWarehouseState& State() const { return state_; }

    // The first connection with a game builds the resource cache and keeps the analytics.
    void OnGameConnected();
    Json ToJson() const { return state_.ToJson(); }
    void FromJson(const Json* json) { state_.FromJson(json); }
    // Validates when due; otherwise onFail(-1) at once.
    void TryToValidateWithServer(Block<> onSuccess, FailBlock onFail);

    bool IsRequestAvailableByTime() const;
    bool IsRequestAvailableByTime(int64_t actualTime) const { return actualTime >= state_.requestBlockingTime_; }
    double GetRequestingAmountOfResources(const GameResource& resource) const;
    std::vector<GameResource> GenerateAvailableResourcesList() const;
    // Null when the cache has none.
    const GameResource* GetResourceWithTypeById(int type, int64_t id) const;
    bool IsAvailableResource(int type, int64_t id) const;
    void RequestResource(const GameResource* resource, double amount, Block<> onSuccess, FailBlock onFail);
    bool CanDonate(const std::string& requestId) const;
    // 0 without info or without a donation limit; otherwise at least 1.
    double CalculateGiveDonationAmount(const FeedInfo* info) const;
    // Fails with a GiveResourceRequestError code or the server's code.
    void SendResource(const FeedItem* feedItem, Block<std::shared_ptr<ResourceTransition>> onSuccess, FailBlock onFail,
                      Block<double> onCurrencyAdded);
    // One validation at a time: a call while one runs waits for its outcome.
    void ValidateWithServer(Block<> onSuccess, FailBlock onFail);
    void ValidateIcncomingDonations();
    bool HasIncomingDonation(const IncomingDonation* donation) const;
    // Refused donations stay for a later try.
    void SendAllIncomingDonationsToGame();
    // Made (0, 0) and stored when missing.
    OutcomingDonation& GetOutcomingDonation(const std::string& requestId);
    bool IsValidating() const { return static_cast<bool>(validation_); }

    Event<> OnResourceRequested;
    Event<> OnValidate;
    Event<> OnIncomingDonationsEmpty;

private:
    struct Validation {
        int requestsCount = 0;  // grab batches not answered yet
        bool allGrabbed = true;
        std::vector<std::pair<Block<>, FailBlock>> callers;
    };
    IGameAdapter* Game() const;
    int64_t Now() const { return state_.Now(); }
    void Grab(const std::shared_ptr<Validation>& validation, std::vector<IncomingDonationPtr> donations);
    void GrabAnswered(const std::shared_ptr<Validation>& validation, const std::vector<IncomingDonationPtr>& batch,
                      bool grabbed);
    void Finish(const std::shared_ptr<Validation>& validation, bool success);
    void Save() const;

    ClanCore& core_;
    std::function<ISaveProvider*()> saveProvider_;
    WarehouseState state_;
    std::shared_ptr<Validation> validation_;
    engine::Lifetime lifetime_;  // last: answers after the warehouse went are dropped
};

}  // namespace Clans

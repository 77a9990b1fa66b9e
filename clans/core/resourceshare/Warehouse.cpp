/*
 * Runs the local player's side of resource sharing: asking for resources, giving to other members'
 * requests and collecting what was given. Collected donations travel from ValidateWithServer,
 * which fetches the open requests, through Grab, which claims their donations in batches, to
 * GrabAnswered, which stores the claimed ones in the state and saves.
 * SendAllIncomingDonationsToGame later moves them into the game. The state pairs the donation list
 * with a set of raw pointers to the same objects, and both must change together. OnGameConnected
 * has to run with a game before resources can be listed or looked up.
 */
#include "clans/core/resourceshare/Warehouse.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "clans/core/ClanCore.h"
#include "clans/core/JsonRead.h"
#include "clans/core/analytics/AnalyticsExtension.h"
#include "foundation/core/InvariantNumber.h"
#include "platform/engine/Log.h"

namespace Clans {

namespace {

// Saved and configured times come from outside: sums and ages saturate instead of wrapping.
int64_t Plus(int64_t a, int64_t b) {
    int64_t result = 0;
    if (!__builtin_add_overflow(a, b, &result)) return result;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed: the maximum plus 5 stays the maximum.
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t Minus(int64_t a, int64_t b) {
    int64_t result = 0;
    if (!__builtin_sub_overflow(a, b, &result)) return result;
    // The signs are reversed here: taking away a negative b can only overflow upwards, so 5 minus
    // the minimum gives the maximum.
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

void Refuse(const FailBlock& onFail, int64_t code = static_cast<int64_t>(GiveResourceRequestError::other)) {
    DelegateUtils::SafeInvoke(onFail, code, std::string());
}

// Zero passes; NaN and both infinities fail the first test.
bool UsableDonationValue(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace

// ---- the state

WarehouseState::WarehouseState(WarehouseConfig config, std::function<int64_t()> actualTime)
    : actualTime_(std::move(actualTime)), config_(config) {}

// The map keys are not written separately, because each record carries its request id and FromJson
// rebuilds the key from it. The clear time is not saved either; it is worked out again from the
// grab times.
WarehouseState::Json WarehouseState::ToJson() const {
    Json outgoing = Json::array();
    for (const auto& [id, record] : requestIdToOutcomingDonation_) outgoing.push_back(record.ToJson());
    Json incoming = Json::array();
    for (const auto& donation : incomingDonations_) incoming.push_back(donation->ToJson());
    Json json = Json::object();
    json[requestBlockingTimeKey] = requestBlockingTime_;
    json[outcomingDonationsKey] = std::move(outgoing);
    json[incomingDonationsKey] = std::move(incoming);
    return json;
}

// A null or non-object value leaves the present state as it is. The two clean-ups at the end run
// in either case, so entries that grew too old since the save are dropped on loading.
void WarehouseState::FromJson(const Json* json) {
    if (json != nullptr && json->is_object()) {
        requestBlockingTime_ = JsonRead::Long(json, requestBlockingTimeKey);
        requestIdToOutcomingDonation_.clear();
        JsonRead::ForEachElement(JsonRead::At(json, outcomingDonationsKey), [this](const Json& element) {
            OutcomingDonation record(&element);
            // A record without a request can never be matched: it is an empty entry.
            if (!element.is_object() || record.requestId.empty()) return;
            // The key gets its own copy because the record is moved from in the next call. If two
            // saved records name the same request, the later one wins.
            const std::string id = record.requestId;
            requestIdToOutcomingDonation_.insert_or_assign(id, std::move(record));
        });
        incomingDonations_.clear();
        // The set points at objects owned by the list, so it must be emptied along with it.
        incomingDonationsSet_.clear();
        JsonRead::ForEachElement(JsonRead::At(json, incomingDonationsKey), [this](const Json& element) {
            if (!element.is_object()) return;  // carries nothing
            auto donation = std::make_shared<IncomingDonation>(&element);
            // Has to come before the append, which takes the pointer away and leaves donation
            // null.
            LowerClearIncomingTime(donation->grabTime);
            AppendIncoming(std::move(donation));
        });
    }
    CheckIncomeDonationsForRemoving();
    CheckOutcomeDonationsForRemoving();
}

// The raw pointer is taken before the move. The list keeps the object alive; the set just makes
// the lookup by address quick.
void WarehouseState::AppendIncoming(IncomingDonationPtr donation) {
    incomingDonationsSet_.insert(donation.get());
    incomingDonations_.push_back(std::move(donation));
}

void WarehouseState::LowerClearIncomingTime(int64_t grabTime) {
    // Without a forget time nothing is ever old enough to drop.
    if (config_.incomeDonationForgetTime <= 0) return;
    // Keeps the earliest moment at which a stored donation may be due for removal. With a forget
    // time of 100, grabs at 50 and 80 give 150 and 180, and 150 stays.
    clearIncomingTime_ = std::min(clearIncomingTime_, Plus(grabTime, config_.incomeDonationForgetTime));
}

void WarehouseState::CheckIncomeDonationsForRemoving() {
    if (config_.incomeDonationForgetTime > 0) {
        const int64_t now = Now();
        const int64_t forget = config_.incomeDonationForgetTime;
        std::erase_if(incomingDonations_, [&](const IncomingDonationPtr& donation) {
            // An age equal to the forget time still counts as fresh: with 100 configured and a
            // grab at 50, the donation stays at 150 and goes at 151.
            if (Minus(now, donation->grabTime) <= forget) return false;
            incomingDonationsSet_.erase(donation.get());
            return true;
        });
    }
    // When entries remain, the clear time is not raised. It may then lie too early, which costs an
    // extra scan but drops nothing too soon.
    if (incomingDonations_.empty()) clearIncomingTime_ = kNever;
}

void WarehouseState::CheckOutcomeDonationsForRemoving() {
    const int64_t now = Now();
    std::erase_if(requestIdToOutcomingDonation_, [&](const auto& entry) {
        // With a life time of 3600, a record from 1000 is kept through 4600 and dropped at 4601.
        // Its count goes with it, so CanDonate then treats the request as one never given to.
        return entry.first.empty() || Plus(entry.second.RequestTime, config_.donateInfoLifeTime) < now;
    });
}

// Old entries are cleaned out even when the new list is empty. The new ones share one time stamp,
// so lowering the clear time once covers them together.
void WarehouseState::IncomeDonationsGrabbed(const std::vector<IncomingDonationPtr>& donations) {
    CheckIncomeDonationsForRemoving();
    if (donations.empty()) return;
    const int64_t now = Now();
    LowerClearIncomingTime(now);
    // Stamped copies are stored, not the objects passed in, so HasIncomingDonation does not
    // recognise the pointers from the server's answer.
    for (const auto& donation : donations)
        if (donation) AppendIncoming(std::make_shared<IncomingDonation>(donation.get(), now));
}

// ---- the warehouse

Warehouse::Warehouse(ClanCore& core, WarehouseConfig config, std::function<ISaveProvider*()> saveProvider)
    : core_(core), saveProvider_(std::move(saveProvider)), state_(config, [&core] { return core.ActualTime(); }) {}

IGameAdapter* Warehouse::Game() const { return core_.State().Game(); }

void Warehouse::OnGameConnected() {
    // The cache is built once and then kept, because GetResourceWithTypeById hands out pointers
    // into it.
    if (state_.resourceCache_) return;
    IGameAdapter* game = Game();
    if (game == nullptr) return;  // the next connection with a game builds it
    state_.resourceCache_ = std::make_unique<ResourceShare::ResourceCache>(*game);
    state_.analytics_ = core_.State().Analytics();
}

// If no validation is due, the caller gets a failure with code -1, not silence.
void Warehouse::TryToValidateWithServer(Block<> onSuccess, FailBlock onFail) {
    if (state_.IsNeedValidate()) ValidateWithServer(std::move(onSuccess), std::move(onFail));
    else Refuse(onFail);
}

bool Warehouse::IsRequestAvailableByTime() const { return IsRequestAvailableByTime(Now()); }

double Warehouse::GetRequestingAmountOfResources(const GameResource& resource) const {
    IGameAdapter* game = Game();
    return game != nullptr ? game->GetRequestingAmountOfResources(resource) : 0;
}

std::vector<GameResource> Warehouse::GenerateAvailableResourcesList() const {
    std::vector<GameResource> result;
    IGameAdapter* game = Game();
    if (game == nullptr || !state_.resourceCache_) return result;
    for (const auto& resource : state_.resourceCache_->resources())
        if (game->IsAvailableResource(resource)) result.push_back(resource);
    return result;
}

// The result points into the resource cache, belongs to it and is null until the cache exists.
const GameResource* Warehouse::GetResourceWithTypeById(int type, int64_t id) const {
    if (!state_.resourceCache_) return nullptr;
    for (const auto& resource : state_.resourceCache_->resources())
        if (resource.resourceType == type && resource.resourceId == id) return &resource;
    return nullptr;
}

bool Warehouse::IsAvailableResource(int type, int64_t id) const {
    IGameAdapter* game = Game();
    return game != nullptr && game->IsAvailableResource(type, id);
}

void Warehouse::RequestResource(const GameResource* resource, double amount, Block<> onSuccess, FailBlock onFail) {
    // Taken before sending, so the blocking period counts from the request and not from the
    // answer. Asked at 1000 and answered at 1010 with an interval of 600, the block ends at 1600.
    const int64_t requestTime = Now();
    // Not a number counts as negative.
    if (resource == nullptr || !(amount >= 0)) return Refuse(onFail);
    if (!IsRequestAvailableByTime(requestTime)) return Refuse(onFail);
    core_.RequestResource(
        resource->resourceType, resource->resourceId, amount,
        engine::Guarded(lifetime_,
                        [this, requestTime, onSuccess, onFail](NetworkSuccessAnswer answer) {
                            // An answer can arrive and still say no; then no blocking time is set
                            // and the player may ask again.
                            if (!answer.success) return Refuse(onFail);
                            state_.requestBlockingTime_ = Plus(requestTime, state_.config_.blockRequestInterval);
                            Analytics::AnalyticsExtension::AddClanResourceRequestToUserProfile(state_.analytics_);
                            // Raised after the blocking time is stored, so listeners that check
                            // availability see the new state.
                            OnResourceRequested.Invoke();
                            DelegateUtils::SafeInvoke(onSuccess);
                        }),
        onFail);
}

bool Warehouse::CanDonate(const std::string& requestId) const {
    const int limit = state_.config_.resourceDonationMaxCount;
    if (limit <= 0) return false;  // no limit configured: no donation at all
    // No record means nothing given yet. After a refusal by the server the stored count is the
    // limit itself, so this turns false without the donations having been made.
    auto it = state_.requestIdToOutcomingDonation_.find(requestId);
    return it == state_.requestIdToOutcomingDonation_.end() || it->second.Count < limit;
}

double Warehouse::CalculateGiveDonationAmount(const FeedInfo* info) const {
    const int limit = state_.config_.resourceDonationMaxCount;
    if (info == nullptr || limit <= 0) return 0;
    // The scaled request is split evenly over the allowed donations and rounded down. A value of
    // 1000 with multiplier 0.5 and limit 7 gives 500 / 7, so 71.
    const double share = std::floor(info->value * state_.config_.resourceRequestCommonMultiplier / limit);
    // Small requests would round down to 0: value 5 with the same settings gives 0.36, which is
    // lifted to 1.
    return std::max(share, 1.0);
}

void Warehouse::SendResource(const FeedItem* feedItem, Block<std::shared_ptr<ResourceTransition>> onSuccess,
                             FailBlock onFail, Block<double> onCurrencyAdded) {
    if (feedItem == nullptr || !CanDonate(feedItem->info.requestId)) return Refuse(onFail);
    // The callbacks work on this copy, so the feed item need not live until the answer comes.
    const FeedInfo info = feedItem->info;
    const double amount = CalculateGiveDonationAmount(&info);
    IGameAdapter* game = Game();
    if (game == nullptr) return Refuse(onFail);
    // Checked before sending, so that a gift the player cannot pay for is not announced to the
    // server. The stock may change while the answer is on its way, hence the second test at
    // SpendResource.
    if (!game->CanSpendResource(info.resourceType, info.resourceId, amount))
        return Refuse(onFail, static_cast<int64_t>(GiveResourceRequestError::notEnoughResource));
    core_.SendResource(
        info.requestId, info.resourceType, info.resourceId, amount,
        engine::Guarded(lifetime_,
                        [this, info, amount, onSuccess, onFail,
                         onCurrencyAdded](std::shared_ptr<ResourceTransition> transition) {
                            if (!transition) return Refuse(onFail);
                            OutcomingDonation& record = GetOutcomingDonation(info.requestId);
                            // Counted as soon as the server confirms, before the stock is touched:
                            // the server has already booked the donation, whatever the game then
                            // says.
                            record.Set(record.Count + 1, Now());
                            // The gift is paid from the game's stock first: no stock, no reward.
                            IGameAdapter* current = Game();
                            if (current == nullptr || !current->SpendResource(info.resourceType, info.resourceId, amount)) {
                                engine::LogError(fmt::format("SendResource: {}; the game did not spend {}", info.requestId,
                                                             InvariantNumber::FormatDouble(amount)));
                                return Refuse(onFail, static_cast<int64_t>(GiveResourceRequestError::notEnoughResource));
                            }
                            // Example: 50 coins per second with a multiplier of 30 give 1500.
                            const double reward = current->CoinsPerSecond() * state_.config_.resourceRequestRewardCPSMultiplier;
                            // If the game does not take the reward, only the currency callback is
                            // left out; the donation still ends in onSuccess.
                            if (current->AddSoftCurrency(reward)) DelegateUtils::SafeInvoke(onCurrencyAdded, reward);
                            DelegateUtils::SafeInvoke(onSuccess, transition);
                        }),
        engine::Guarded(lifetime_, [this, requestId = info.requestId, onFail](int64_t code, const std::string& message) {
            // The server refused: this player is done with the request. A time-out (0) or a device
            // failure (negative) may be tried again.
            if (code > 0) GetOutcomingDonation(requestId).Set(state_.config_.resourceDonationMaxCount, Now());
            DelegateUtils::SafeInvoke(onFail, code, message);
        }));
}

void Warehouse::ValidateWithServer(Block<> onSuccess, FailBlock onFail) {
    // One validation runs at a time. Later callers join it and get its result, so the same
    // donations are not claimed twice in parallel.
    if (validation_) {
        validation_->callers.emplace_back(std::move(onSuccess), std::move(onFail));
        return;
    }
    auto validation = std::make_shared<Validation>();
    validation->callers.emplace_back(std::move(onSuccess), std::move(onFail));
    // Stored before the server is called, so an answer that comes back during that call already
    // finds it, and Finish can clear it.
    validation_ = validation;
    // Moved ahead at the start. A failure sets it back to 0, and a success sets it again, counted
    // from the end of the validation.
    state_.invalidateTime_ = Plus(Now(), state_.config_.invalidateInterval);
    core_.CheckIncomingDonations(
        engine::Guarded(lifetime_,
                        [this, validation](std::vector<ClanResourceRequest> requests) {
                            std::vector<IncomingDonationPtr> donations;
                            for (const auto& request : requests)
                                for (const auto& donation : request.donations) {
                                    if (!donation) continue;
                                    // A negative or non-finite amount would take from the game, or
                                    // break its numbers: such a donation is not taken.
                                    if (!UsableDonationValue(donation->value)) {
                                        engine::LogError(fmt::format("Validate: donation {} refused, its value is {}", donation->id,
                                                                     InvariantNumber::FormatDouble(donation->value)));
                                        continue;
                                    }
                                    donations.push_back(donation);
                                }
                            Grab(validation, std::move(donations));
                        }),
        engine::Guarded(lifetime_, [this, validation](int64_t code, const std::string& message) {
            engine::LogInfo(fmt::format("Validate: {}; {}", code, message));
            state_.invalidateTime_ = 0;
            Finish(validation, false);
        }));
}

void Warehouse::Grab(const std::shared_ptr<Validation>& validation, std::vector<IncomingDonationPtr> donations) {
    // Nothing to claim counts as success, and the sending loop below would never reach Finish
    // without a batch.
    if (donations.empty()) {
        state_.invalidateTime_ = Plus(Now(), state_.config_.invalidateInterval);
        return Finish(validation, true);
    }
    std::vector<std::vector<IncomingDonationPtr>> batches;
    // The last batch takes what is left: with a maximum of 20, 45 donations make batches of 20, 20
    // and 5.
    for (size_t start = 0; start < donations.size(); start += maxIncomeDonationGrab) {
        const size_t end = std::min(donations.size(), start + maxIncomeDonationGrab);
        batches.emplace_back(donations.begin() + static_cast<std::ptrdiff_t>(start),
                             donations.begin() + static_cast<std::ptrdiff_t>(end));
    }
    // Set in full before the first batch is sent. Counted up inside the loop, it could drop to
    // zero on an early answer and finish the validation while batches were still unsent.
    validation->requestsCount = static_cast<int>(batches.size());
    for (auto& batch : batches) {
        std::vector<std::string> ids;
        // The ids must be collected before the batch is moved into the callback.
        for (const auto& donation : batch) ids.push_back(donation->id);
        core_.GrabIncomingDonations(
            ids, engine::Guarded(lifetime_, [this, validation, batch = std::move(batch)](NetworkSuccessAnswer answer) {
                GrabAnswered(validation, batch, answer.success);
            }));
    }
}

void Warehouse::GrabAnswered(const std::shared_ptr<Validation>& validation,
                             const std::vector<IncomingDonationPtr>& batch, bool grabbed) {
    // Each batch has to answer exactly once, whether it was taken or not. If one stayed silent,
    // the count would not reach zero, and validation_ would keep queueing callers without an end.
    --validation->requestsCount;
    if (grabbed) {
        // What the server handed over is kept at once, whatever the other batches answer.
        state_.IncomeDonationsGrabbed(batch);
        Save();
    } else {
        validation->allGrabbed = false;
        state_.invalidateTime_ = 0;
    }
    if (validation->requestsCount > 0) return;
    // After a failed batch the time stays 0, even when a later batch succeeds.
    if (validation->allGrabbed) state_.invalidateTime_ = Plus(Now(), state_.config_.invalidateInterval);
    Finish(validation, validation->allGrabbed);
}

void Warehouse::Finish(const std::shared_ptr<Validation>& validation, bool success) {
    // Cleared before the callbacks run, so a callback that validates again starts a new round and
    // does not join the finished one.
    if (validation_ == validation) validation_.reset();
    const auto callers = std::move(validation->callers);
    validation->callers.clear();
    for (const auto& [onSuccess, onFail] : callers) {
        if (success) DelegateUtils::SafeInvoke(onSuccess);
        else Refuse(onFail);
    }
    // Raised once per validation, after the waiting callers, however many there were.
    if (success) OnValidate.Invoke();
}

void Warehouse::Save() const {
    // The provider is asked for at each save. Without one the save is skipped, and the donations
    // are held in memory alone.
    ISaveProvider* provider = saveProvider_ ? saveProvider_() : nullptr;
    if (provider != nullptr) provider->Save(std::nullopt, true);
}

void Warehouse::ValidateIcncomingDonations() {
    // Spares the scan of the list until the earliest donation can be due.
    if (Now() >= state_.clearIncomingTime_) state_.CheckIncomeDonationsForRemoving();
}

bool Warehouse::HasIncomingDonation(const IncomingDonation* donation) const {
    // Looks for the address, so an equal copy of a stored donation is not found.
    return donation != nullptr && state_.incomingDonationsSet_.count(donation) > 0;
}

void Warehouse::SendAllIncomingDonationsToGame() {
    // Leaving here keeps OnIncomingDonationsEmpty from firing for a list that was empty
    // beforehand.
    if (state_.incomingDonations_.empty()) return;
    IGameAdapter* game = Game();
    std::erase_if(state_.incomingDonations_, [&](const IncomingDonationPtr& donation) {
        if (!UsableDonationValue(donation->value)) {
            // Only a damaged save holds one: it is dropped, the others still go to the game.
            engine::LogError(fmt::format("SendAllIncomingDonationsToGame: donation {} dropped, its value is {}", donation->id,
                                         InvariantNumber::FormatDouble(donation->value)));
            state_.incomingDonationsSet_.erase(donation.get());
            return true;
        }
        // Without a game, or when the game declines, the donation stays in both list and set for
        // the next attempt.
        if (game == nullptr || !game->AddResource(donation->resourceType, donation->resourceId, donation->value))
            return false;
        state_.incomingDonationsSet_.erase(donation.get());
        return true;
    });
    // The event comes last, when list, set and clear time already agree.
    if (state_.incomingDonations_.empty()) {
        state_.clearIncomingTime_ = WarehouseState::kNever;
        OnIncomingDonationsEmpty.Invoke();
    }
}

OutcomingDonation& Warehouse::GetOutcomingDonation(const std::string& requestId) {
    auto& records = state_.requestIdToOutcomingDonation_;
    auto it = records.find(requestId);
    // A new record starts with count 0 and time 0. The caller should call Set on it right away,
    // since the clean-up measures age from that time and may erase the record behind the returned
    // reference.
    if (it == records.end()) it = records.emplace(requestId, OutcomingDonation(requestId)).first;
    return it->second;
}

}  // namespace Clans

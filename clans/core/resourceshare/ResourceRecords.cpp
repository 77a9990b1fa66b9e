/*
 * Fills the resource-share records from JSON nodes and writes the two donation kinds back. The
 * constructors read field by field through JsonRead, and the donation records use the same key
 * constants in both directions, so what ToJson writes is found again when the saved state is
 * loaded.
 */
#include "clans/core/resourceshare/ResourceRecords.h"

#include "clans/core/JsonRead.h"

namespace Clans {

IncomingDonation::IncomingDonation(const Json* node)
    : id(JsonRead::Text(node, donationIdKey)),
      playerId(JsonRead::Text(node, playerIdKey)),
      value(JsonRead::Double(node, valueKey)),
      resourceType(JsonRead::Int(node, resourceTypeKey)),
      resourceId(JsonRead::Long(node, resourceIdKey)),
      grabTime(JsonRead::Long(node, grabTimeKey)) {}

// Delegates with a null node to get a blank record, so a null prototype yields one that carries
// nothing but the grab time.
IncomingDonation::IncomingDonation(const IncomingDonation* prototype, int64_t grabTimeValue)
    : IncomingDonation(nullptr) {
    if (prototype != nullptr) *this = *prototype;
    // Must follow the copy, which would put the prototype's own time back.
    grabTime = grabTimeValue;
}

IncomingDonation::Json IncomingDonation::ToJson() const {
    return Json{{donationIdKey, id},           {playerIdKey, playerId},     {valueKey, value},
                {resourceTypeKey, resourceType}, {resourceIdKey, resourceId}, {grabTimeKey, grabTime}};
}

int IncomingDonation::GrabTimeCompare(const IncomingDonation* x, const IncomingDonation* y) {
    if (x == nullptr || y == nullptr) return x == y ? 0 : (x == nullptr ? 1 : -1);
    // Compared, not subtracted: the difference of two 64-bit times can overflow and need not fit
    // an int. Times 100 and 250 give -1.
    return x->grabTime < y->grabTime ? -1 : (x->grabTime > y->grabTime ? 1 : 0);
}

OutcomingDonation::OutcomingDonation(const Json* node)
    : requestId(JsonRead::Text(node, requestIdKey)),
      Count(JsonRead::Int(node, countKey)),
      RequestTime(JsonRead::Long(node, requestTimeKey)) {}

OutcomingDonation::Json OutcomingDonation::ToJson() const {
    return Json{{requestIdKey, requestId}, {countKey, Count}, {requestTimeKey, RequestTime}};
}

WarehouseConfig::WarehouseConfig(const nlohmann::ordered_json* node)
    : blockRequestInterval(JsonRead::Long(node, "block_request_interval")),
      resourceRequestCommonMultiplier(JsonRead::Double(node, "resource_request_common_multiplier")),
      resourceRequestRewardCPSMultiplier(JsonRead::Double(node, "resource_request_reward_cps_multiplier")),
      resourceDonationMaxCount(JsonRead::Int(node, "resource_donation_max_count")),
      donateInfoLifeTime(JsonRead::Long(node, "max_donate_info_life_time")),
      incomeDonationOldTime(JsonRead::Long(node, "income_donation_old_time")),
      incomeDonationForgetTime(JsonRead::Long(node, "income_donation_forget_time")),
      invalidateInterval(JsonRead::Long(node, "invalidate_interval")) {}

ClanResourceRequest::ClanResourceRequest(std::string key, const nlohmann::ordered_json* node)
    : id(std::move(key)),
      requestId(JsonRead::Text(node, "request_id")),
      requesterId(JsonRead::Text(node, "requester_id")),
      clanId(JsonRead::Text(node, "clan_id")),
      resourceId(JsonRead::Long(node, "resource_id")),
      currentValue(JsonRead::Double(node, "cur_value")),
      value(JsonRead::Double(node, "value")),
      expireDate(JsonRead::Long(node, "expires_in")) {
    // The elements belong to the JSON tree. Each donation copies its fields out, so the request
    // can outlive the parsed answer.
    JsonRead::ForEachElement(JsonRead::At(node, "donations"), [this](const nlohmann::ordered_json& element) {
        donations.push_back(std::make_shared<IncomingDonation>(&element));
    });
}

// The request id comes from the caller; the node supplies just the collected total and the part.
ResourceTransition::ResourceTransition(std::string request, const nlohmann::ordered_json* node)
    : requestId(std::move(request)),
      resourceCollected(JsonRead::Double(node, "resource_collected")),
      transitionPart(JsonRead::Int(node, "part")) {}

}  // namespace Clans

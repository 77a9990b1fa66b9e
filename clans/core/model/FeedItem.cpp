/*
 * Turns one feed entry's JSON into a FeedItem with its nested payload, and later moves a resource
 * request's collected total forward. FeedItem passes the "info" member on to FeedInfo, which reads
 * the same set of members whatever the entry type is. ApplyTransition may be offered to any
 * payload, since it compares request ids first.
 */
#include "clans/core/model/FeedItem.h"

#include "clans/core/JsonRead.h"
#include "clans/core/resourceshare/ResourceRecords.h"

namespace Clans {

using JsonRead::At;

FeedInfo::FeedInfo(const nlohmann::ordered_json* node)
    : message(JsonRead::Text(node, "message")),
      moderatorId(JsonRead::Text(node, "admin_id")),
      requestId(JsonRead::Text(node, "request_id")),
      resourceType(JsonRead::Int(node, "resource_type")),
      resourceId(JsonRead::Long(node, "resource_id")),
      value(JsonRead::Double(node, "value")),
      currentValue_(JsonRead::Double(node, "cur_value")) {
    place = JsonRead::Long(node, "place");
    daysRemain = JsonRead::Long(node, "days_remain");
    const auto* top = At(node, "player_top");
    // Without an array playerScores stays unset; an empty array gives a list that is present but
    // has no entries.
    if (top == nullptr || !top->is_array()) return;
    playerScores.emplace();
    for (const auto& entry : *top)
        playerScores->emplace_back(JsonRead::Text(&entry, "player_id"), JsonRead::Double(&entry, "score"));
}

void FeedInfo::ApplyTransition(const ResourceTransition* transition) {
    // The collected total replaces the old value and is not added to it, so applying the same
    // transition twice changes nothing more.
    if (transition != nullptr && transition->requestId == requestId) currentValue_ = transition->resourceCollected;
}

FeedItem::FeedItem(const nlohmann::ordered_json* node)
    : id(JsonRead::Long(node, "id")),
      playerId(JsonRead::Text(node, "player_id")),
      date(JsonRead::Long(node, "date")),
      feedType(static_cast<FeedItemType>(JsonRead::Int(node, "type"))),
      info(At(node, "info")) {}

}  // namespace Clans

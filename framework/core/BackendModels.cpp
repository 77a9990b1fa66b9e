/*
 * Reads reward records from server JSON and merges the answer to a reward take into the player's
 * list. Missing members fall back to defaults, so parsing yields usable records from partial data.
 * RewardInformation matches installs by id, lets each item merge itself, then recounts the rewards
 * not yet taken.
 */
#include "framework/core/BackendModels.h"

#include <map>

#include "foundation/core/JSONNodeExtension.h"

namespace {

using JSONNodeExtension::GetBoolOrDefault;
using JSONNodeExtension::GetLongOrDefault;
using JSONNodeExtension::GetStringOrDefault;
using nlohmann::ordered_json;

// A missing or non-array member gives an empty list.
std::vector<RewardedItemPtr> Items(const ordered_json& json, const char* key) {
    std::vector<RewardedItemPtr> items;
    const ordered_json* list = JSONNodeExtension::Member(json, key);
    if (list == nullptr || !list->is_array()) return items;
    for (const auto& element : *list) items.push_back(std::make_shared<RewardedItem>(element));
    return items;
}

}  // namespace

RewardedItem::RewardedItem(const ordered_json& json)
    : installerId_(GetStringOrDefault(json, "installer_id", std::nullopt)),
      installTimestamp_(GetLongOrDefault(json, "install_timestamp", 0)),
      installationId_(GetStringOrDefault(json, "installation_id", std::nullopt)),
      rewardTaken_(GetBoolOrDefault(json, "status", false)) {}

// An absent installer id or a timestamp of 0 keeps the current value, but the taken flag is always
// copied: a missing "status" arrives as false.
void RewardedItem::Validate(const RewardedItem* other) {
    if (other == nullptr || other->installationId_ != installationId_) return;
    if (other->installerId_) installerId_ = other->installerId_;
    if (other->installTimestamp_ > 0) installTimestamp_ = other->installTimestamp_;
    rewardTaken_ = other->rewardTaken_;
}

RewardTakeAnswer::RewardTakeAnswer(const ordered_json& json)
    : rewardCount(JSONNodeExtension::GetIntOrDefault(json, "reward_count", 0)), rewards_(Items(json, "rewards")) {}

RewardInformation::RewardInformation(const ordered_json& json) : rewardedItems_(Items(json, "rewarded_list")) {
    const ordered_json* clicks = JSONNodeExtension::Member(json, "clicked_list");
    if (clicks != nullptr && clicks->is_array()) {
        // A click without a timestamp is stored as 0, so the list keeps one entry per click.
        for (const auto& click : *clicks) clickTimestamps_.push_back(GetLongOrDefault(click, "click_timestamp", 0));
    }
    CountNotTaken();
}

void RewardInformation::Validate(const RewardTakeAnswer* answer) {
    // A count of 0 means nothing was granted, so any listed rewards are ignored.
    if (answer == nullptr || answer->rewardCount == 0) return;
    std::map<std::string, const RewardedItem*> byId;
    for (const auto& reward : answer->rewards()) {
        // The map borrows pointers owned by the answer. For a repeated id the last entry wins.
        if (reward && reward->InstallationId()) byId[*reward->InstallationId()] = reward.get();
    }
    for (const auto& item : rewardedItems_) {
        // Items without an id are skipped here, since RewardedItem::Validate would treat two
        // missing ids as a match.
        if (!item->InstallationId()) continue;
        auto found = byId.find(*item->InstallationId());
        if (found != byId.end()) item->Validate(found->second);
    }
    CountNotTaken();
}

// Recounted from zero: three items with one taken give 2. Calling Take() on an item does not
// update this count.
void RewardInformation::CountNotTaken() {
    notTakenCount_ = 0;
    for (const auto& item : rewardedItems_)
        if (!item->RewardTaken()) ++notTakenCount_;
}

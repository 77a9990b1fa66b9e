/*
 * Keeps the local player's clan, tells listeners about its changes, and writes and restores the
 * saved part of the state. Setting a clan moves one join-request handler from the old clan to the
 * new one, and that handler calls the screen's callback only for moderators and administrators.
 * The events core and the warehouse can come and go: their saved objects stay here meanwhile, so
 * saving works with or without them.
 */
#include "clans/core/State.h"

#include <fmt/format.h>

#include "clans/core/model/PlayerProfiles.h"
#include "platform/engine/Log.h"

namespace Clans {

State::State() = default;

State::~State() {
    // The clan is shared and may outlive this object, while its handler holds this.
    if (clan_) clan_->OnJoinRequestsCountChanged.Remove(joinRequestsToken_);
}

// The status alone is not enough, as it starts as InClan without user or clan.
bool State::IsUserInClan() const { return userStatus_ == Clans::UserStatus::InClan && user_ && clan_; }

// Compares ids, so another object of the same clan matches too.
bool State::IsUserClan(const Clans::Clan* clan) const { return clan != nullptr && clan_ && clan->Id() == clan_->Id(); }

bool State::IsUserClan(const std::string& clanId) const { return clan_ && clanId == clan_->Id(); }

bool State::IsCurrentUser(const ClanUser* user) const { return user != nullptr && user_ && user->Id == user_->Id; }

void State::SetClan(std::shared_ptr<Clans::Clan> value) {
    // Removing first keeps a clan that is set again from holding two handlers.
    if (clan_) clan_->OnJoinRequestsCountChanged.Remove(joinRequestsToken_);
    joinRequestsToken_ = 0;
    clan_ = std::move(value);
    if (clan_) {
        engine::LogInfo(fmt::format("JoinRequests: {}", clan_->JoinRequests()));
        joinRequestsToken_ = clan_->OnJoinRequestsCountChanged.Add([this] { JoinRequestsChanged(); });
        // Gets through only if the user and the status were set before the clan.
        JoinRequestsChanged();
    }
    OnClanChanged.Invoke(clan_);
}

void State::JoinRequestsChanged() {
    if (userStatus_ != Clans::UserStatus::InClan || !user_ || !clan_) return;
    const ClanRole role = user_->Role;
    if (role == ClanRole::Moderator || role == ClanRole::Administrator) DelegateUtils::SafeInvoke(OnJoinRequestsCountChanged);
}

void State::SetUnreadedMessageCount(int64_t value) {
    if (value == unreadedMessageCount_) return;
    unreadedMessageCount_ = value;
    DelegateUtils::SafeInvoke(OnNewMessagesCountChanged);
}

// Defined here because the header only declares the cache type, and deleting the old cache needs
// the full one.
void State::SetProfileCache(std::unique_ptr<PlayerProfileCache> value) { profileCache_ = std::move(value); }

void State::SetClanCache(std::unique_ptr<Clans::ClanCache> value) { clanCache_ = std::move(value); }

State::Json State::ToJSon() const {
    Json json = Json::object();
    json[registeredKey] = registered_;
    // A living core gives its current data; otherwise the object last read or left behind is
    // written back.
    json[eventsCoreKey] = eventsCore_ ? eventsCore_->ToJson() : eventsCoreSave_;
    json[warehouseKey] = warehouse_ ? warehouse_->ToJson() : warehouseSave_;
    return json;
}

void State::FromJson(const Json& json) {
    if (!json.is_object()) return;
    auto registered = json.find(registeredKey);
    // A missing or non-boolean value reads as false.
    registered_ = registered != json.end() && registered->is_boolean() && registered->get<bool>();
    // The inner objects go back as they came; anything else is an empty object.
    auto events = json.find(eventsCoreKey);
    eventsCoreSave_ = events != json.end() && events->is_object() ? *events : Json::object();
    if (eventsCore_) eventsCore_->FromJson(&eventsCoreSave_);
    auto warehouse = json.find(warehouseKey);
    const bool warehouseRead = warehouse != json.end() && warehouse->is_object();
    warehouseSave_ = warehouseRead ? *warehouse : Json::object();
    // Without a saved object the warehouse gets null, whereas the events core gets an empty
    // object.
    if (warehouse_) warehouse_->FromJson(warehouseRead ? &warehouseSave_ : nullptr);
}

void State::SetWarehouse(std::unique_ptr<Clans::Warehouse> value) {
    // Must come before the move, which destroys the old warehouse.
    if (warehouse_) warehouseSave_ = warehouse_->ToJson();
    warehouse_ = std::move(value);
    if (warehouse_) warehouse_->FromJson(&warehouseSave_);
}

}  // namespace Clans

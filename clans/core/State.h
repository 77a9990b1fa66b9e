#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "clans/core/PlayerClanState.h"
#include "clans/core/events/EventsCore.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanRole.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/Icon.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "foundation/core/Delegates.h"
#include "framework/core/GameInterfaces.h"

namespace Clans {

class PlayerProfileCache;
class ClanCache;

// The local player's clans state as everyone but ClanCore sees it.
class IState : public UI::IPlayerClanState {
public:
    virtual bool Registered() const = 0;
    virtual bool Initialized() const = 0;
    virtual bool Validated() const = 0;
    virtual Clans::UserStatus UserStatus() const = 0;
    // The local player's member record, or none.
    virtual const std::shared_ptr<ClanUser>& User() const = 0;
    // Who removed the player from his last clan (his own id when he disbanded it).
    virtual const std::string& KickerId() const = 0;
    virtual const std::string& ClanTitle() const = 0;
    virtual const std::shared_ptr<Icon>& ClanIcon() const = 0;
    virtual int64_t LastFeedItemId() const = 0;
    // In a clan, with a member record and a current clan.
    virtual bool IsUserInClan() const = 0;
    virtual IGameAdapter* Game() const = 0;
    virtual IAnalyticsAdapter* Analytics() const = 0;
    virtual PlayerProfileCache* ProfileCache() const = 0;
    virtual Clans::ClanCache* ClanCache() const = 0;
    // The resource sharing; null only while the clans are being built or torn down.
    virtual Clans::Warehouse* Warehouse() const = 0;
    virtual bool IsUserClan(const Clans::Clan* clan) const = 0;
    virtual bool IsUserClan(const std::string& clanId) const = 0;
    virtual bool IsCurrentUser(const ClanUser* user) const = 0;
    virtual uint64_t AddOnUserPerformImportantAction(Block<> handler) = 0;
    virtual void RemoveOnUserPerformImportantAction(uint64_t token) = 0;
};

// The single clans state; ClanCore is its only writer. "rgstrd" is saved; the clan events'
// and the resource share's objects ride along; everything else comes from each validation.
class State final : public IState {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* registeredKey = "rgstrd";
    static constexpr const char* eventsCoreKey = "evntsCr";
    static constexpr const char* warehouseKey = "wrhs";

    State();
    ~State() override;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // IPlayerClanState
    std::shared_ptr<Clans::Clan> Clan() const override { return clan_; }
    uint64_t AddOnClanChanged(ClanChanged handler) override { return OnClanChanged.Add(std::move(handler)); }
    void RemoveOnClanChanged(uint64_t token) override { OnClanChanged.Remove(token); }

    // IState
    bool Registered() const override { return registered_; }
    bool Initialized() const override { return initialized_; }
    bool Validated() const override { return validated_; }
    Clans::UserStatus UserStatus() const override { return userStatus_; }
    const std::shared_ptr<ClanUser>& User() const override { return user_; }
    const std::string& KickerId() const override { return kickerId_; }
    const std::string& ClanTitle() const override { return clanTitle_; }
    const std::shared_ptr<Icon>& ClanIcon() const override { return clanIcon_; }
    int64_t LastFeedItemId() const override { return lastFeedItemId_; }
    bool IsUserInClan() const override;
    IGameAdapter* Game() const override { return game_; }
    IAnalyticsAdapter* Analytics() const override { return analytics_; }
    PlayerProfileCache* ProfileCache() const override { return profileCache_.get(); }
    Clans::ClanCache* ClanCache() const override { return clanCache_.get(); }
    Clans::Warehouse* Warehouse() const override { return warehouse_.get(); }
    bool IsUserClan(const Clans::Clan* clan) const override;
    bool IsUserClan(const std::string& clanId) const override;
    bool IsCurrentUser(const ClanUser* user) const override;
    uint64_t AddOnUserPerformImportantAction(Block<> handler) override {
        return OnUserPerformImportantAction.Add(std::move(handler));
    }
    void RemoveOnUserPerformImportantAction(uint64_t token) override { OnUserPerformImportantAction.Remove(token); }

    // Writers (ClanCore).
    void SetRegistered(bool value) { registered_ = value; }
    void SetInitialized(bool value) { initialized_ = value; }
    void SetValidated(bool value) { validated_ = value; }
    void SetUserStatus(Clans::UserStatus value) { userStatus_ = value; }
    void SetUser(std::shared_ptr<ClanUser> value) { user_ = std::move(value); }
    void SetKickerId(std::string value) { kickerId_ = std::move(value); }
    void SetClanTitle(std::string value) { clanTitle_ = std::move(value); }
    void SetClanIcon(std::shared_ptr<Icon> value) { clanIcon_ = std::move(value); }
    void SetLastFeedItemId(int64_t value) { lastFeedItemId_ = value; }
    // Moves the join-request handler to the new clan, runs it once, then raises OnClanChanged
    // (also for none and for the same clan again).
    void SetClan(std::shared_ptr<Clans::Clan> value);
    // A different count is stored and announced through OnNewMessagesCountChanged.
    void SetUnreadedMessageCount(int64_t value);
    int64_t UnreadedMessageCount() const { return unreadedMessageCount_; }
    void SetEvents(Json value) { events_ = std::move(value); }
    const Json& Events() const { return events_; }
    void SetGame(IGameAdapter* value) { game_ = value; }
    void SetAnalytics(IAnalyticsAdapter* value) { analytics_ = value; }
    void SetProfileCache(std::unique_ptr<PlayerProfileCache> value);
    void SetClanCache(std::unique_ptr<Clans::ClanCache> value);
    int64_t LastUpdateTime() const { return lastUpdateTime_; }
    void SetLastUpdateTime(int64_t value) { lastUpdateTime_ = value; }
    void UserPerformImportantAction() { OnUserPerformImportantAction.Invoke(); }
    // The clan events, saved under "evntsCr".
    // Their saved object moves with them: a core set later restores it, one let go leaves it.
    void SetEventsCore(std::unique_ptr<Clans::EventsCore> value) {
        if (eventsCore_) eventsCoreSave_ = eventsCore_->ToJson();
        eventsCore_ = std::move(value);
        if (eventsCore_) eventsCore_->FromJson(&eventsCoreSave_);
    }
    Clans::EventsCore* EventsCore() const { return eventsCore_.get(); }
    // The resource sharing, saved under "wrhs"; its saved object moves with it likewise.
    void SetWarehouse(std::unique_ptr<Clans::Warehouse> value);

    // The saved form: {"rgstrd", "evntsCr", "wrhs"} in this order.
    Json ToJSon() const;
    // A value that is not an object changes nothing.
    void FromJson(const Json& json);

    Event<std::shared_ptr<Clans::Clan>> OnClanChanged;
    Event<> OnUserPerformImportantAction;
    // Plain callbacks, set by the screens that show the counts.
    Block<> OnNewMessagesCountChanged;
    Block<> OnJoinRequestsCountChanged;

private:
    void JoinRequestsChanged();

    std::shared_ptr<Clans::Clan> clan_;
    uint64_t joinRequestsToken_ = 0;
    int64_t unreadedMessageCount_ = 0;
    int64_t lastUpdateTime_ = 0;  // not saved
    bool registered_ = false;
    bool initialized_ = false;
    bool validated_ = false;
    Clans::UserStatus userStatus_ = Clans::UserStatus::InClan;
    std::shared_ptr<ClanUser> user_;
    std::string kickerId_;
    std::string clanTitle_;
    std::shared_ptr<Icon> clanIcon_;
    int64_t lastFeedItemId_ = 0;
    Json events_;
    // Without the clan events (or the resource share) their saved objects are kept as read.
    Json eventsCoreSave_ = Json::object();
    std::unique_ptr<Clans::EventsCore> eventsCore_;
    Json warehouseSave_ = Json::object();
    std::unique_ptr<Clans::Warehouse> warehouse_;
    IGameAdapter* game_ = nullptr;
    IAnalyticsAdapter* analytics_ = nullptr;
    std::unique_ptr<PlayerProfileCache> profileCache_;
    std::unique_ptr<Clans::ClanCache> clanCache_;
};

}  // namespace Clans

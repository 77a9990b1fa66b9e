#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/events/Battle.h"
#include "clans/core/events/ClanEventsSettings.h"
#include "clans/core/model/ClanUser.h"
#include "foundation/core/Delegates.h"

class ClanCore;
namespace Networking {
class ServerConnection;
}

namespace Clans {

// A timed clan event that the clans screen may show as a card.
class ClanEvent {
public:
    virtual ~ClanEvent() = default;

    Event<ClanEvent*> OnEventStateChanged;
    Event<ClanEvent*> OnInvalidate;
    bool IsExecuted() const { return isExecuted_; }

    virtual Clans::EventType EventType() const = 0;
    // Worth showing now.
    virtual bool EventInProccess() const = 0;
    virtual void StopEvent();
    virtual void ExecuteEvent() = 0;

    void InvokeEventStateChanged() { OnEventStateChanged.Invoke(this); }
    // A screen asks for fresh data.
    void Invalidate() { OnInvalidate.Invoke(this); }
    void CheckEventStatus();

protected:
    bool isExecuted_ = false;
};

// The battle reward markers, saved as decimal texts; a missing or bad text reads 0.
struct BattleRewardMarkers {
    using Json = nlohmann::ordered_json;
    static constexpr const char* lastTakenRewardBattleIdKey = "rwrd_id";
    static constexpr const char* lastTakenTopRewardIdKey = "rwrd_top_key";
    static constexpr const char* lastTopPositionInAnalyticsKey = "lst_top_anltcs_key";

    int64_t lastTakenRewardBattleId = 0;
    int64_t lastTakenTopRewardId = 0;
    int64_t lastTopPositionIdInAnalytics = 0;

    Json ToJson() const;
    // Nothing changes unless json is an object.
    void FromJson(const Json* json);
};

// The clan battle of the player's clan, kept in step with the server at most once per validTime
// unless forced; its leader top is loaded after each battle answer.
class BattleEvent final : public ClanEvent {
public:
    using Json = nlohmann::ordered_json;
    static constexpr int64_t validTime = 120;

    BattleEvent(ClanCore& core, BattleEventDefaults defaults, Networking::ServerConnection& connection);

    Clans::EventType EventType() const override { return EventType::Battle; }
    bool EventInProccess() const override;
    void StopEvent() override;
    void ExecuteEvent() override { SynchronizeBattle(false); }

    void UpdateBattleData(int64_t battleId, int64_t nextBattleTime, bool haveBattle);
    void SynchronizeBattle(bool force);
    bool IsBattleRewardTaken(int64_t battleId) const { return battleId <= markers_.lastTakenRewardBattleId; }
    bool IsTopRewardTaken(int64_t battleId) const { return battleId <= markers_.lastTakenTopRewardId; }
    bool IsTopRewardPlace(int place) const { return place >= 1 && place <= defaults_.numberOfPersonalPrizes; }
    int TakeRewardPosition() const;
    bool CanTakeTopReward() const;

    Json ToJson() const { return markers_.ToJson(); }
    void FromJson(const Json* json) { markers_.FromJson(json); }

    // Raised at the end of every synchronisation, successful or not.
    Event<> OnSynchronizeFinished;

    const std::shared_ptr<Clans::Battle>& Battle() const { return battle_; }
    int64_t NextBattleTime() const { return nextBattleTime_; }
    bool HaveBattle() const { return haveBattle_; }
    bool IsSynchronizeSuccess() const { return !synchronizeFailed_; }
    const std::vector<std::shared_ptr<ClanUser>>& LeaderTop() const { return leaderTop_; }
    const BattleEventDefaults& Defaults() const { return defaults_; }

private:
    void OnBattleSynchronized(const std::shared_ptr<Clans::Battle>& battle);
    void OnTopUsersLoaded(std::vector<std::shared_ptr<ClanUser>> list);
    void OnSynchronizeFailed();
    void RunWaitingForcedSync();
    int64_t Now() const;

    ClanCore& core_;
    BattleEventDefaults defaults_;
    Networking::ServerConnection& connection_;
    int64_t battleId_ = 0;
    int64_t nextBattleTime_ = -1;
    std::shared_ptr<Clans::Battle> battle_;
    bool needNotify_ = false;
    bool onSynchronize_ = false;
    bool forcedSyncWaiting_ = false;  // a forced synchronisation asked for while one ran
    bool synchronizeFailed_ = false;
    int64_t lastSynchronizationTime_ = 0;
    BattleRewardMarkers markers_;
    std::vector<std::shared_ptr<ClanUser>> leaderTop_;
    bool haveBattle_ = false;
};

// The owner of the clan events (the battle); announces their changes while they are enabled.
class EventsCore {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* battleEventKey = "bttlEvnt";

    EventsCore(ClanCore& core, const ClanFullSettings& fullSettings, Networking::ServerConnection& connection);
    EventsCore(const EventsCore&) = delete;
    EventsCore& operator=(const EventsCore&) = delete;

    Clans::BattleEvent& BattleEvent() { return battleEvent_; }
    const Clans::BattleEvent& BattleEvent() const { return battleEvent_; }
    const ClanEventsSettings& EventSettings() const;

    void UpdateBattleData(int64_t battleId, int64_t nextBattleTime, bool haveBattle) {
        battleEvent_.UpdateBattleData(battleId, nextBattleTime, haveBattle);
    }
    void OnClanLeaved() { battleEvent_.UpdateBattleData(-1, -1, false); }
    ClanEvent* GetEventWithCard();
    engine::GameObject* GetCardPrefabForEvent(const ClanEvent* e) const;
    bool IsEventSupported(Clans::EventType eventType) const;

    Event<Clans::EventType> OnEventStateChanged;

    Json ToJson() const;
    void FromJson(const Json* json);

private:
    void EventStateChanged(ClanEvent* e);
    void ValidateBattleInfo();

    ClanCore& core_;
    ClanFullSettings fullSettings_;
    Clans::BattleEvent battleEvent_;
};

}  // namespace Clans

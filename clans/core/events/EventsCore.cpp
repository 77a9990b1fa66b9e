/*
 * Keeps the clan battle in step with the server and announces its changes. UpdateBattleData stores
 * what the server reported and forces a synchronisation, which asks for the battle, then for its
 * leader top, and ends in OnTopUsersLoaded or OnSynchronizeFailed. The onSynchronize_ flag lets
 * one such chain run at a time, and a forced request that arrives meanwhile is run at its end.
 * Changes reach EventsCore through the event's delegates, and it passes them on only while the
 * battle event is enabled.
 */
#include "clans/core/events/EventsCore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "clans/core/ClanCore.h"
#include "clans/core/networking/ServerConnection.h"

namespace Clans {

void ClanEvent::StopEvent() {
    isExecuted_ = false;
    InvokeEventStateChanged();
}

void ClanEvent::CheckEventStatus() {
    const bool inProcess = EventInProccess();
    if (inProcess == isExecuted_) return;
    // Set before ExecuteEvent, which can raise a state change that leads back here; the repeated
    // call then finds nothing new and returns.
    isExecuted_ = inProcess;
    if (inProcess) ExecuteEvent();
}

BattleEvent::BattleEvent(ClanCore& core, BattleEventDefaults defaults, Networking::ServerConnection& connection)
    : core_(core), defaults_(std::move(defaults)), connection_(connection) {}

int64_t BattleEvent::Now() const { return core_.ActualTime(); }

// In process while a battle runs, after it ends while a reward is still open, or shortly before
// the next one.
bool BattleEvent::EventInProccess() const {
    const int64_t now = Now();
    if (battle_ && battle_->StartDate <= now && now <= battle_->EndDate) return true;
    // An ended battle stays in process until its rewards are taken: battle 7 with a last taken
    // reward of 6 still counts, and with 7 it counts only if a top reward is open.
    if (battle_ && now >= battle_->EndDate &&
        (markers_.lastTakenRewardBattleId < battle_->id || CanTakeTopReward()))
        return true;
    if (nextBattleTime_ < 0) return false;
    // Once the announced start has passed, the event counts only until the server reports that
    // there is a battle.
    if (nextBattleTime_ <= now) return !haveBattle_;
    // With timeToAlert 3600 and the next battle at 10000, this turns true at 6400.
    return static_cast<float>(nextBattleTime_ - now) <= defaults_.timeToAlert;
}

void BattleEvent::StopEvent() {
    isExecuted_ = false;
    // Dropped before the event is raised, so listeners that ask EventInProccess get an answer
    // based on the next battle time alone.
    battle_.reset();
    InvokeEventStateChanged();
}

// Gives a 1-based place, so index 0 is place 1. Both "no user" and "not listed" give -1, which
// IsTopRewardPlace rejects.
int BattleEvent::TakeRewardPosition() const {
    const auto& user = core_.State().User();
    if (!user) return -1;
    for (size_t i = 0; i < leaderTop_.size(); ++i)
        if (leaderTop_[i] && leaderTop_[i]->Id == user->Id) return static_cast<int>(i) + 1;
    return -1;
}

bool BattleEvent::CanTakeTopReward() const {
    return battle_ && battle_->id > markers_.lastTakenTopRewardId && IsTopRewardPlace(TakeRewardPosition());
}

void BattleEvent::UpdateBattleData(int64_t battleId, int64_t nextBattleTime, bool haveBattle) {
    // A repeated report is ignored only when its battle is already loaded; without one, the same
    // data synchronises again, so a failed load gets another try.
    if (battleId == battleId_ && nextBattleTime == nextBattleTime_ && haveBattle == haveBattle_ && battle_ &&
        battle_->id == battleId)
        return;
    battleId_ = battleId;
    nextBattleTime_ = nextBattleTime;
    haveBattle_ = haveBattle;
    SynchronizeBattle(true);
}

void BattleEvent::SynchronizeBattle(bool force) {
    if (onSynchronize_) {
        // Forced means new data: it runs once the running one has ended.
        if (force) forcedSyncWaiting_ = true;
        return;
    }
    // With the last answer at 1000, an unforced call returns at 1119 and goes on at 1120. A failed
    // battle request leaves that time unchanged, so it does not delay the next try.
    if (!force && Now() < lastSynchronizationTime_ + validTime) return;
    onSynchronize_ = true;
    // onSynchronize_ is already set here, because StopEvent raises a state change that may call
    // SynchronizeBattle again; that call must not start a second request.
    if (battle_ && battle_->id != battleId_) StopEvent();
    // With no battle and no next time, as after leaving a clan (-1, -1), there is nothing to
    // request and the chain finishes with a null battle.
    if (battleId_ <= 0 && nextBattleTime_ <= 0) return OnBattleSynchronized(nullptr);
    auto onFail = [this](int64_t, const std::string&) { OnSynchronizeFailed(); };
    auto onSuccess = [this](std::shared_ptr<Clans::Battle> battle) { OnBattleSynchronized(battle); };
    if (battle_) connection_.GetBattleInfo(battle_, onSuccess, onFail);
    else connection_.GetBattleInfo(battleId_, onSuccess, onFail);
}

void BattleEvent::OnBattleSynchronized(const std::shared_ptr<Clans::Battle>& battle) {
    // Compares pointers, so an answer that returns the same object announces nothing. The flag
    // survives a failed leader top load and is announced by the next load that succeeds.
    needNotify_ = needNotify_ || battle != battle_;
    battle_ = battle;
    const int64_t now = Now();
    lastSynchronizationTime_ = now;
    // Data loaded at or after EndDate is marked as final.
    if (battle_ && now >= battle_->EndDate) battle_->FinalBattleDataWasLoaded = true;
    if (battleId_ < 0) return OnTopUsersLoaded({});
    connection_.GetBattleTopUsers(
        battleId_, [this](Networking::SharedClanUsers list) { OnTopUsersLoaded(list ? *list : Networking::ClanUsers()); },
        [this](int64_t, const std::string&) { OnSynchronizeFailed(); },
        std::make_shared<Networking::ClanUsers>(leaderTop_));
}

void BattleEvent::OnTopUsersLoaded(std::vector<std::shared_ptr<ClanUser>> list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& x, const auto& y) {
        return ClanUser::SortByBattleScore(x, y) < 0;
    });
    leaderTop_ = std::move(list);
    // The flags are cleared before any event is raised, so a listener may start a new
    // synchronisation from its handler.
    onSynchronize_ = false;
    synchronizeFailed_ = false;
    const bool notify = needNotify_;
    needNotify_ = false;
    auto* cache = core_.State().ProfileCache();
    if (cache != nullptr && !leaderTop_.empty()) cache->LoadPlayersAsync(leaderTop_, nullptr, nullptr);
    if (notify) InvokeEventStateChanged();
    OnSynchronizeFinished.Invoke();
    RunWaitingForcedSync();
}

void BattleEvent::OnSynchronizeFailed() {
    onSynchronize_ = false;
    synchronizeFailed_ = true;
    OnSynchronizeFinished.Invoke();
    RunWaitingForcedSync();
}

void BattleEvent::RunWaitingForcedSync() {
    // A listener of OnSynchronizeFinished may already have started another run; the request then
    // waits for that one to end. However many forced calls came in, one run serves them all.
    if (!forcedSyncWaiting_ || onSynchronize_) return;
    forcedSyncWaiting_ = false;
    SynchronizeBattle(true);
}

namespace {

int64_t ReadMarker(const nlohmann::ordered_json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end()) return 0;
    // Written as text; a save that holds whole numbers reads the same.
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        // A value above the signed range is capped, as the plain cast would turn it negative.
        return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (!std::isfinite(value) || value != std::floor(value)) return 0;
        // This is 2^63, the first double past the int64_t range; casting it or anything larger is
        // undefined, so 1e19 gives INT64_MAX.
        if (value >= 9.2233720368547758e18) return INT64_MAX;
        if (value <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<int64_t>(value);
    }
    if (!it->is_string()) return 0;
    const std::string& text = it->get_ref<const std::string&>();
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number in range: "12" gives 12, while "12x" and an overflowing
    // number give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

BattleRewardMarkers::Json BattleRewardMarkers::ToJson() const {
    Json json = Json::object();
    json[lastTakenRewardBattleIdKey] = std::to_string(lastTakenRewardBattleId);
    json[lastTakenTopRewardIdKey] = std::to_string(lastTakenTopRewardId);
    json[lastTopPositionInAnalyticsKey] = std::to_string(lastTopPositionIdInAnalytics);
    return json;
}

void BattleRewardMarkers::FromJson(const Json* json) {
    if (json == nullptr || !json->is_object()) return;
    lastTakenRewardBattleId = ReadMarker(*json, lastTakenRewardBattleIdKey);
    lastTakenTopRewardId = ReadMarker(*json, lastTakenTopRewardIdKey);
    lastTopPositionIdInAnalytics = ReadMarker(*json, lastTopPositionInAnalyticsKey);
}

EventsCore::EventsCore(ClanCore& core, const ClanFullSettings& fullSettings, Networking::ServerConnection& connection)
    : core_(core), fullSettings_(fullSettings), battleEvent_(core, fullSettings.parameters.battleEvent, connection) {
    battleEvent_.OnEventStateChanged.Add([this](ClanEvent* e) { EventStateChanged(e); });
    battleEvent_.OnInvalidate.Add([this](ClanEvent*) { ValidateBattleInfo(); });
}

const ClanEventsSettings& EventsCore::EventSettings() const {
    static const ClanEventsSettings none;
    // The static default has the battle event switched off and outlives the call, so a reference
    // can be returned without a configuration.
    return fullSettings_.configuration ? fullSettings_.configuration->clanEvents : none;
}

void EventsCore::EventStateChanged(ClanEvent* e) {
    if (e == nullptr || e->EventType() != EventType::Battle || !EventSettings().BattleEventEnabled()) return;
    OnEventStateChanged.Invoke(e->EventType());
    // Listeners are told first. The unforced synchronisation this may start returns at once while
    // one is running or the last answer is fresh.
    if (e->EventInProccess()) e->CheckEventStatus();
}

void EventsCore::ValidateBattleInfo() { core_.Validate(nullptr, nullptr); }

ClanEvent* EventsCore::GetEventWithCard() {
    if (!EventSettings().BattleEventEnabled() || !battleEvent_.EventInProccess() ||
        EventSettings().BattleEventCard() == nullptr)
        return nullptr;
    return &battleEvent_;
}

engine::GameObject* EventsCore::GetCardPrefabForEvent(const ClanEvent* e) const {
    return e != nullptr && e->EventType() == EventType::Battle ? EventSettings().BattleEventCard() : nullptr;
}

bool EventsCore::IsEventSupported(Clans::EventType eventType) const {
    return EventSettings().IsEventSupported(eventType);
}

EventsCore::Json EventsCore::ToJson() const {
    Json json = Json::object();
    json[battleEventKey] = battleEvent_.ToJson();
    return json;
}

void EventsCore::FromJson(const Json* json) {
    if (json == nullptr || !json->is_object()) return;
    auto it = json->find(battleEventKey);
    // A missing key passes null, which leaves the current markers as they are.
    battleEvent_.FromJson(it != json->end() ? &*it : nullptr);
}

}  // namespace Clans

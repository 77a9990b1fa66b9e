/*
 * Keeps the game's time: a server time plus the seconds counted since, and session, total and
 * played counters that are saved and restored. ChronometerBehaviour drives it, its ticks adding
 * whole seconds and its request outcomes setting `valid` and raising an event. The static
 * functions work on the single instance that Init makes. After a load the time away is added to
 * the total once, and CheckOffline compares that total with the start of the offline span to
 * decide whether start-up may go on.
 */
#include "backend/clock/TimeModule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "backend/clock/ChronometerBehaviour.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/JSONNodeExtension.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/android/AndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

using nlohmann::ordered_json;

std::unique_ptr<TimeModule> TimeModule::instance_;

namespace {

// A local static exists from its first use, whatever the order of static initialisation. An empty
// function means the system clock.
std::function<int64_t()>& DeviceUtcSource() {
    static std::function<int64_t()> source;
    return source;
}

// A stored counter: a decimal text; anything else reads as 0.
int64_t StoredNumber(const ordered_json& value) {
    if (value.is_string()) return InvariantNumber::ParseInt64(value.get<std::string>()).value_or(0);
    return JSONNodeExtension::GetLongOrDefault(value, 0);
}

std::string Text(int64_t value) { return InvariantNumber::FormatInt(value); }

// The counters come from a saved record and may hold any value: sums saturate instead of wrapping.
int64_t Plus(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of `b` tells which
    // end was passed: the maximum plus 5 stays the maximum.
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}
int64_t Minus(int64_t a, int64_t b) {
    int64_t difference = 0;
    // Here the sign works the other way round: taking away a negative number can only overflow
    // upwards.
    if (__builtin_sub_overflow(a, b, &difference))
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return difference;
}

}  // namespace

TimeModule::TimeModule(const TimeModuleParams& params) : moduleParams(params) {}

void TimeModule::Init(const TimeModuleParams& timeParams) {
    if (instance_) {
        engine::LogWarning(kSecondInitWarning);
        return;
    }
    // The clock exists before its component: the component registers with it when created.
    instance_ = std::make_unique<TimeModule>(timeParams);
    auto* object = engine::GameObject::Create(kObjectName);
    engine::DontDestroyOnLoad(object);
    // Kept inactive while the component is added, so that Awake runs only after the parameters are
    // in. Otherwise Awake would take the defaults and RegisterParams would refuse the real ones.
    object->SetActive(false);
    object->AddComponent<ChronometerBehaviour>()->RegisterParams(timeParams);
    object->SetActive(true);
}

void TimeModule::Dispose() { instance_.reset(); }

void TimeModule::SetDeviceUtcSource(std::function<int64_t()> source) { DeviceUtcSource() = std::move(source); }

int64_t TimeModule::DeviceUtcNow() {
    if (const auto& source = DeviceUtcSource()) return source();
    return DateUtils::UnixTimestamp(std::chrono::system_clock::now());
}

// Switches between the server's time and the device's clock as validity changes, so successive
// values may jump either way.
int64_t TimeModule::ActualTime() { return IsValid() ? instance_->CalculateActualTime() : DeviceUtcNow(); }

// Not a plain read: the first call after a load adds the time away to the total.
int64_t TimeModule::TotalTime() {
    if (!instance_) return 0;
    instance_->CalculateTotalTime();
    return instance_->totalTime;
}

// Uses the clock difference when the time is confirmed and the record holds a confirmed save
// moment, and the uptime difference otherwise. A stored 0 means that nothing was recorded. Saved
// at uptime 900, an uptime of 1000 gives 100 seconds away, while 50, after a restart, gives 50.
int64_t TimeModule::TimeFromLastSave() {
    if (!instance_) return 0;
    if (IsValid() && instance_->lastSaveTime != 0) {
        // A save "in the future" (the server's time went back) is no time away.
        const int64_t away = Minus(ActualTime(), instance_->lastSaveTime);
        return away > 0 ? away : 0;
    }
    if (instance_->lastSaveTimeSinceSystemStartup == 0) return 0;
    const int64_t uptime = TimeSinceSystemStartup();
    const int64_t away = Minus(uptime, instance_->lastSaveTimeSinceSystemStartup);
    // Negative: the device restarted since the save; its uptime is the time since. Equal: the
    // save was less than a second ago, not a restart.
    return away >= 0 ? away : uptime;
}

// Whole seconds, so 1999 ms reads as 1. Without a bridge or a reading it gives 0, which
// TimeFromLastSave takes for no record if it was saved.
int64_t TimeModule::TimeSinceSystemStartup() {
    auto* bridge = android::Active();
    if (bridge == nullptr) return 0;
    const auto uptime = bridge->ElapsedRealtimeMillis();
    if (!uptime.Ok()) {
        engine::LogWarning("TimeModule: the device uptime is not available: " + uptime.outcome.message);
        return 0;
    }
    return uptime.value / 1000;
}

// Returns the token for RemoveChronometerUpdate, or 0 when there is no clock and the handler was
// not added.
uint64_t TimeModule::AddChronometerUpdate(ChronometerEventHandler handler) {
    if (!instance_) {
        PrintInitFirstMessage();
        return 0;
    }
    return instance_->onChronometerUpdate.Add(std::move(handler));
}

void TimeModule::RemoveChronometerUpdate(uint64_t token) {
    if (!instance_) {
        PrintInitFirstMessage();
        return;
    }
    instance_->onChronometerUpdate.Remove(token);
}

void TimeModule::Validate() {
    if (!instance_) {
        PrintInitFirstMessage();
        return;
    }
    instance_->ValidateTime();
}

// Hands the pause input over once; a second request gets null. From then on the component ignores
// the engine's own pauses, so the holder has to report both pause and resume. The handler does
// nothing once the component is gone.
std::function<void(bool)> TimeModule::RequestPauseHandler() {
    if (!instance_) {
        PrintInitFirstMessage();
        return nullptr;
    }
    auto* behaviour = instance_->Chronometer();
    if (behaviour == nullptr || behaviour->PauseFromExternal()) return nullptr;
    behaviour->SetPauseFromExternal(true);
    engine::Ref<ChronometerBehaviour> target(behaviour);
    return [target](bool paused) {
        if (auto* live = target.Get()) live->OnExternalPause(paused);
    };
}

void TimeModule::PrintInitFirstMessage() { engine::LogWarning(kInitFirstWarning); }

// Saving also changes the clock: both save moments in memory are replaced, and TimeFromLastSave
// measures from them afterwards.
ordered_json TimeModule::ToJson() {
    ordered_json json = ordered_json::object();
    json["ldsnsnntn"] = Text(oldSessionsOnlineTime);
    json["ssntm"] = Text(sessionTime);
    // Only a confirmed time is a save moment; the in-memory value follows the record, so a later
    // confirmation in this process measures the time away by the uptime.
    lastSaveTime = valid ? CalculateActualTime() : 0;
    lastSaveTimeSinceSystemStartup = TimeSinceSystemStartup();
    // Without a connection or a confirmed time the null marker is written. FromJson turns it into
    // 0, which sends TimeFromLastSave to the uptime.
    json["ltsvtm"] = engine::Application::InternetReachable() && valid ? Text(lastSaveTime) : kSaveNull;
    json["ltsvtmsss"] = Text(TimeSinceSystemStartup());
    json["tt"] = Text(totalTime);
    // Written as a number, unlike its neighbours; StoredNumber reads both forms.
    json["stofft"] = startOfflineTime;
    json["pltm"] = Text(playedTime);
    return json;
}

void TimeModule::FromJson(const ordered_json& json) {
    if (!json.is_object()) return;
    // The default applies to a missing or null member only; text that is no number reads as 0.
    auto read = [&json](const char* key, int64_t absent) {
        const auto* value = JSONNodeExtension::Member(json, key);
        return value != nullptr && !value->is_null() ? StoredNumber(*value) : absent;
    };
    totalTime = read("tt", 0);
    // A record from before the played time was kept starts it at the total of that time.
    playedTime = std::max<int64_t>(read("pltm", totalTime), 0);
    oldSessionsOnlineTime = read("ldsnsnntn", 0);
    const auto* saved = JSONNodeExtension::Member(json, "ltsvtm");
    const bool savedNull = saved != nullptr && saved->is_string() &&
                           saved->get<std::string>().find(kSaveNull) != std::string::npos;
    lastSaveTime = savedNull ? 0 : read("ltsvtm", 0);
    lastSaveTimeSinceSystemStartup = read("ltsvtmsss", 0);
    sessionTime = read("ssntm", sessionTime);
    // Cleared only after both save moments are read, because the calculation uses them. A stored
    // total of 1000 with 60 seconds away becomes 1060.
    totalTimeCalculated = false;
    CalculateTotalTime();
    const auto* start = JSONNodeExtension::Member(json, "stofft");
    // Without a stored start the offline span begins at the total just calculated, so it starts
    // out empty.
    startOfflineTime = start != nullptr && !start->is_null() ? StoredNumber(*start) : TotalTime();
}

int64_t TimeModule::CalculateActualTime() const { return Plus(serverTime, spendedTime); }

int64_t TimeModule::CalculateOnlineTime() const { return Plus(oldSessionsOnlineTime, sessionTime); }

// The flag keeps the time away from being added again on each query; FromJson clears it for a new
// record.
void TimeModule::CalculateTotalTime() {
    if (totalTimeCalculated) return;
    totalTimeCalculated = true;
    totalTime = Plus(totalTime, TimeFromLastSave());
}

// Lets start-up go on or holds it back. A confirmed time restarts the offline span. Otherwise the
// span is compared with the limit: from a start of 1000 with a limit of 500, a total of 1499
// passes and 1500 is held. A start of -1 or a limit of 0 turns the gate off.
void TimeModule::CheckOffline(Block<> onSuccess) {
    if (valid) {
        startOfflineTime = TotalTime();
        checkOfflineOnSuccess = nullptr;
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    const int64_t maxOffline = moduleParams.maxOfflineTime;
    if (startOfflineTime != -1 && maxOffline != 0 && Minus(TotalTime(), startOfflineTime) >= maxOffline) {
        // Drops the earlier subscription, so repeated checks leave a single handler.
        if (checkOfflineToken != 0) onChronometerUpdate.Remove(checkOfflineToken);
        checkOfflineToken = onChronometerUpdate.Add(
            [this](TimeModule*, const ChronometerEventArgs&) { OnChronometerUpdateCheckOffline(); });
        checkOfflineOnSuccess = std::move(onSuccess);
        auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
        if (alerts == nullptr) {
            // Nobody can ask again: the start-up waits for the next clock event.
            FeatureStorageUtils::WarnAbsentOnce("TimeModule", AlertsFeature::kName, "the offline gate shows no alert");
            return;
        }
        // The alert's callback asks for the time again, and the event that follows brings the
        // handler above back to this check.
        alerts->AddAlert(AlertsFeature::MakeInitErrorAlert(0, [] { TimeModule::Validate(); }));
        return;
    }
    checkOfflineOnSuccess = nullptr;
    DelegateUtils::SafeInvoke(onSuccess);
}

void TimeModule::OnChronometerUpdateCheckOffline() {
    // Unsubscribes and clears the token before checking again, because CheckOffline may subscribe
    // anew; clearing it afterwards would lose the new token. The callback is moved into the
    // parameter, so CheckOffline can overwrite the field.
    onChronometerUpdate.Remove(checkOfflineToken);
    checkOfflineToken = 0;
    CheckOffline(std::move(checkOfflineOnSuccess));
}

// Moves the session's seconds into the older sum before zeroing them, so the online time stays the
// same.
void TimeModule::ResetSessionTime() {
    oldSessionsOnlineTime = Plus(oldSessionsOnlineTime, sessionTime);
    sessionTime = 0;
}

void TimeModule::ValidateTime() {
    // The time counts as unconfirmed from the moment of asking, and ActualTime uses the device's
    // clock until a good answer arrives.
    valid = false;
    if (auto* behaviour = Chronometer()) {
        behaviour->RequestServerTime();
        return;
    }
    engine::LogWarning(kInternalErrorWarning);
    // With no component no answer can come, so listeners are told at once.
    Raise(ChronometerEventType::InternalError);
}

// The first live component keeps the place; another is refused until that one is gone.
bool TimeModule::RegisterChronometer(ChronometerBehaviour* behaviour) {
    if (behaviour == nullptr || chronometer) return false;
    chronometer = behaviour;
    return true;
}

bool TimeModule::Owns(ChronometerBehaviour* behaviour) const {
    return behaviour != nullptr && chronometer.Get() == behaviour;
}

// Collects fractions of a second and passes on whole ones: 0.7 held plus 0.5 makes 1.2, so the
// counters gain 1 and 0.2 is kept. A bridged pause of 120 seconds goes through in a single call.
void TimeModule::Tick(ChronometerBehaviour* behaviour, double dt, bool) {
    if (!Owns(behaviour)) return;
    // Summed in double so a long bridged pause keeps its whole seconds; the fraction is kept in
    // single precision.
    const double total = static_cast<double>(timer) + dt;
    if (!(total >= 1)) {
        timer = static_cast<float>(total);
        return;
    }
    const int64_t n = total < 2 ? 1 : InvariantNumber::SaturateToInt64(std::trunc(total));
    timer = static_cast<float>(total - static_cast<double>(n));
    afterResumeTime = Plus(afterResumeTime, n);
    spendedTime = Plus(spendedTime, n);
    sessionTime = Plus(sessionTime, n);
    totalTime = Plus(totalTime, n);
    playedTime = Plus(playedTime, n);
}

void TimeModule::SetServerTime(ChronometerBehaviour* behaviour, int64_t time) {
    if (!Owns(behaviour)) return;
    // The count starts again at the answer: a server time of 1700000000 and 30 ticked seconds give
    // 1700000030. The state is complete before the event, so handlers already see a confirmed
    // time.
    timer = 0;
    valid = true;
    serverTime = time;
    spendedTime = 0;
    Raise(ChronometerEventType::Validated);
}

void TimeModule::ResetForOutcome() {
    valid = false;
    timer = 0;
    serverTime = 0;
    spendedTime = 0;
}

void TimeModule::ServerNotAvailable(ChronometerBehaviour* behaviour, const std::string&) {
    if (!Owns(behaviour)) return;
    ResetForOutcome();
    // Working without internet changes only the event: `valid` stays false, and ActualTime keeps
    // to the device's clock.
    Raise(moduleParams.workWithoutInternet ? ChronometerEventType::ValidatedOffline
                                           : ChronometerEventType::ServerNotAvailable);
}

void TimeModule::ServerAnswerNotCorrect(ChronometerBehaviour* behaviour) {
    if (!Owns(behaviour)) return;
    ResetForOutcome();
    Raise(moduleParams.workWithoutInternet ? ChronometerEventType::ValidatedOffline
                                           : ChronometerEventType::ServerAnswerNotCorrect);
}

// Only withdraws the confirmation and tells the listeners; asking the server again is left to the
// caller.
void TimeModule::Invalidate(ChronometerBehaviour* behaviour) {
    if (!Owns(behaviour)) return;
    serverTime = 0;
    valid = false;
    Raise(ChronometerEventType::Invalidated);
}

void TimeModule::Raise(ChronometerEventType type) { onChronometerUpdate.Invoke(this, ChronometerEventArgs(type)); }

/*
 * Passes the framework's clock calls on to the single clock of the process. Queries and
 * subscriptions go straight to static members, while the offline gate, the session reset and the
 * save record need the instance itself, so those methods test the pointer first and have their own
 * outcome when Init has not run. No state is kept here.
 */
#include "backend/clock/TimeModuleAdapter.h"

#include <utility>

#include "backend/clock/TimeModule.h"

void TimeModuleAdapter::Init(const TimeModuleParams& params) { TimeModule::Init(params); }
bool TimeModuleAdapter::IsInitiated() const { return TimeModule::IsInitiated(); }
void TimeModuleAdapter::Validate() { TimeModule::Validate(); }

uint64_t TimeModuleAdapter::AddChronometerUpdate(UpdateHandler handler) {
    // An empty handler must be stopped here: once wrapped in the lambda it would look like a valid
    // subscriber and throw std::bad_function_call on the first update. The wrapper also drops the
    // sender, which the framework's handler type does not take.
    if (!handler) return 0;
    return TimeModule::AddChronometerUpdate(
        [handler = std::move(handler)](TimeModule*, const ChronometerEventArgs& args) { handler(args); });
}

void TimeModuleAdapter::RemoveChronometerUpdate(uint64_t token) { TimeModule::RemoveChronometerUpdate(token); }
std::function<void(bool)> TimeModuleAdapter::RequestPauseHandler() { return TimeModule::RequestPauseHandler(); }
int64_t TimeModuleAdapter::ActualTime() { return TimeModule::ActualTime(); }
int64_t TimeModuleAdapter::TotalTime() { return TimeModule::TotalTime(); }
int64_t TimeModuleAdapter::PlayedTime() { return TimeModule::PlayedTime(); }
int64_t TimeModuleAdapter::SessionTime() { return TimeModule::SessionTime(); }
int64_t TimeModuleAdapter::AfterResumeTime() { return TimeModule::AfterResumeTime(); }
int64_t TimeModuleAdapter::OnlineTime() { return TimeModule::OnlineTime(); }
int64_t TimeModuleAdapter::LastSaveTime() { return TimeModule::LastSaveTime(); }
int64_t TimeModuleAdapter::TimeFromLastSave() { return TimeModule::TimeFromLastSave(); }
bool TimeModuleAdapter::IsValid() const { return TimeModule::IsValid(); }
bool TimeModuleAdapter::IsOffline() const { return TimeModule::IsOffline(); }

// Without a clock there is nothing to gate, so the success block is run at once and start-up goes
// on.
void TimeModuleAdapter::CheckOffline(Block<> onSuccess) {
    if (auto* clock = TimeModule::Instance())
        clock->CheckOffline(std::move(onSuccess));
    else
        DelegateUtils::SafeInvoke(onSuccess);
}

void TimeModuleAdapter::ResetSessionTime() {
    if (auto* clock = TimeModule::Instance()) clock->ResetSessionTime();
}

nlohmann::ordered_json TimeModuleAdapter::ToJson() {
    auto* clock = TimeModule::Instance();
    // A null JSON value, not an empty object, stands for "no clock".
    return clock != nullptr ? clock->ToJson() : nlohmann::ordered_json();
}

void TimeModuleAdapter::FromJson(const nlohmann::ordered_json& json) {
    if (auto* clock = TimeModule::Instance()) clock->FromJson(json);
}

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/clock/ChronometerBehaviour.h"
#include "foundation/core/Delegates.h"
#include "framework/core/BackendServices.h"
#include "framework/core/GCConfig.h"
#include "platform/engine/Ref.h"


// The trusted clock: Unix time confirmed by the time endpoint and advanced by the whole seconds
// counted on its component every frame, plus whole-second counters of play. One clock per
// process, reached through the static members.
class TimeModule {
public:
    using ChronometerEventHandler = std::function<void(TimeModule* sender, const ChronometerEventArgs& args)>;

    static constexpr const char* kObjectName = "~~Chronometer Feature";
    static constexpr const char* kSaveNull = "NULL";
    static constexpr const char* kSecondInitWarning = "Повторная попытка инициализировать Хронометр. Не надо так.";
    static constexpr const char* kInitFirstWarning = "Перед работой с хронометром вызови 'TimeModule.Init()'";
    static constexpr const char* kInternalErrorWarning = "Внутренняя ошибка - сообщите разработчикам";

    // ---- the static entry ----
    static void Init(const TimeModuleParams& timeParams);
    static TimeModule* Instance() { return instance_.get(); }
    static bool IsInitiated() { return instance_ != nullptr; }
    static bool IsValid() { return instance_ && instance_->valid; }
    static bool IsOffline() { return instance_ && instance_->moduleParams.workWithoutInternet; }
    static int64_t ActualTime();
    static int64_t TotalTime();
    // Seconds the game has run, measured by the frames and the device's uptime only: the played
    // time of the save and its cloud copy, which no server time can move.
    static int64_t PlayedTime() { return instance_ ? instance_->playedTime : 0; }
    static int64_t SessionTime() { return instance_ ? instance_->sessionTime : 0; }
    static int64_t AfterResumeTime() { return instance_ ? instance_->afterResumeTime : 0; }
    static int64_t OnlineTime() { return instance_ ? instance_->CalculateOnlineTime() : 0; }
    static int64_t TimeFromLastSave();
    static int64_t LastSaveTime() { return instance_ ? instance_->lastSaveTime : 0; }
    // The device's uptime in whole seconds (sleep included); 0 when the platform cannot tell.
    static int64_t TimeSinceSystemStartup();
    // OnChronometerUpdate: adding returns a token for removal (0 without the clock).
    static uint64_t AddChronometerUpdate(ChronometerEventHandler handler);
    static void RemoveChronometerUpdate(uint64_t token);
    static void Validate();
    // The pause input, handed out once; empty later, without a component or without the clock.
    static std::function<void(bool paused)> RequestPauseHandler();
    static void PrintInitFirstMessage();

    // Forgets the clock (its component dies with its engine).
    static void Dispose();
    // The device's own UTC time in Unix seconds, used while the clock is not valid; empty: the
    // system clock.
    static void SetDeviceUtcSource(std::function<int64_t()> source);
    static int64_t DeviceUtcNow();

    // ---- the clock ----
    explicit TimeModule(const TimeModuleParams& params);

    // The record "chrnmtr"; notes the save moment.
    nlohmann::ordered_json ToJson();
    // A missing node or a non-object changes nothing.
    void FromJson(const nlohmann::ordered_json& json);
    // The start-up gate on play time without a confirmed time.
    void CheckOffline(Block<> onSuccess);
    void ResetSessionTime();
    void ResetAfterResumeTime() { afterResumeTime = 0; }
    void ValidateTime();
    int64_t CalculateActualTime() const;
    int64_t CalculateOnlineTime() const;
    void CalculateTotalTime();

    // Driven only by the clock's own component; calls from any other are ignored.
    bool RegisterChronometer(ChronometerBehaviour* behaviour);
    void Tick(ChronometerBehaviour* behaviour, double dt, bool isOfflineTick);
    void SetServerTime(ChronometerBehaviour* behaviour, int64_t time);
    void ServerNotAvailable(ChronometerBehaviour* behaviour, const std::string& message);
    void ServerAnswerNotCorrect(ChronometerBehaviour* behaviour);
    void Invalidate(ChronometerBehaviour* behaviour);

    const TimeModuleParams& ModuleParams() const { return moduleParams; }
    ChronometerBehaviour* Chronometer() const { return chronometer.Get(); }
    bool Valid() const { return valid; }
    int64_t ServerTime() const { return serverTime; }
    int64_t SpendedTime() const { return spendedTime; }
    int64_t StartOfflineTime() const { return startOfflineTime; }
    int64_t LastSaveTimeSinceSystemStartup() const { return lastSaveTimeSinceSystemStartup; }
    float Timer() const { return timer; }

private:
    bool Owns(ChronometerBehaviour* behaviour) const;
    void ResetForOutcome();
    void Raise(ChronometerEventType type);
    void OnChronometerUpdateCheckOffline();

    static std::unique_ptr<TimeModule> instance_;

    bool valid = false;
    int64_t serverTime = 0;
    int64_t spendedTime = 0;
    int64_t sessionTime = 0;
    int64_t afterResumeTime = 0;
    int64_t totalTime = 0;
    int64_t playedTime = 0;
    bool totalTimeCalculated = false;
    int64_t startOfflineTime = -1;
    int64_t oldSessionsOnlineTime = 0;
    int64_t lastSaveTime = 0;
    int64_t lastSaveTimeSinceSystemStartup = 0;
    float timer = 0;
    engine::Ref<ChronometerBehaviour> chronometer;
    TimeModuleParams moduleParams;
    Block<> checkOfflineOnSuccess;
    uint64_t checkOfflineToken = 0;
    Event<TimeModule*, const ChronometerEventArgs&> onChronometerUpdate;
};

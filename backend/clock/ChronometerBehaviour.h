#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/GCConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

// The time endpoint's answer: {"response": {"time": text, "out_key": text}}.
struct ServerAnswer {
    struct Response {
        std::string time;
        std::string out_key;
        // "time" is a non-empty text that reads as a 64-bit integer.
        bool IsTimeValid() const;
        int64_t Time() const;
    };
    std::optional<Response> response;

    // Absent when the body is not a JSON object. Only text members count.
    static std::optional<ServerAnswer> Parse(std::string_view body);
};

// The clock's hidden component: counts frames, asks the time endpoint, and measures pauses with
// the device's uptime.
class ChronometerBehaviour : public engine::Component {
public:
    static constexpr const char* kNoParamsWarning = "Не установлен TimeModuleParams";
    // The longest time answer read; anything longer is not a time answer.
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;

    // Accepted only before the creation step, while it has none.
    bool RegisterParams(const TimeModuleParams& params);
    // The clock exists and took this component.
    bool Register();
    void RequestServerTime();
    engine::Routine RequestServerTimeAsync();
    bool IsValidAnswer(const std::optional<ServerAnswer>& answer, const std::string& salt) const;
    // A signed time is believed only from the release on and at most the setting's span ahead of
    // the device's clock: one wild answer would otherwise reach every sum of times.
    static bool IsSaneTime(int64_t time, const TimeModuleParams& params, int64_t deviceNow);
    // 32 lower-case hex digits of the MD5 of the text's UTF-8 bytes.
    static std::string GenerateMD5(std::string_view data);

    // The owner's pause input (after TimeModule::RequestPauseHandler).
    void OnExternalPause(bool paused);
    bool PauseFromExternal() const { return pauseFromExternal_; }
    void SetPauseFromExternal(bool value) { pauseFromExternal_ = value; }
    int64_t PauseTime() const { return pauseTime_; }
    const std::optional<TimeModuleParams>& ModuleParams() const { return moduleParams_; }

    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnPause(bool paused);

    std::optional<TimeModuleParams> moduleParams_;
    bool created_ = false;
    int64_t pauseTime_ = 0;
    bool pauseFromExternal_ = false;
};

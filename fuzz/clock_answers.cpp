// The trusted clock's readers: the time endpoint's signed answer and the saved "chrnmtr" record.
// The first byte chooses: an answer as received; an answer whose signature matches (so the
// accepting path is reached); or a saved record loaded into a running clock.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "backend/clock/ChronometerBehaviour.h"
#include "backend/clock/TimeModule.h"
#include "foundation/core/JSONNodeExtension.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

constexpr const char* kKey = "FuzzClockKey0001";
constexpr const char* kSalt = "8d1f";
constexpr int64_t kUptimeSeconds = 86'400;

using nlohmann::ordered_json;

struct Clock {
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scoped{bridge};
    std::unique_ptr<engine::Engine> engine;

    Clock() {
        engine::SetLogMinimumPrintLevel(engine::LogLevel::Error);
        // One folder per process, gone at exit: runs of the target do not share preferences.
        static const auto root =
            std::filesystem::temp_directory_path() / ("delvmar-fuzz-clock-" + std::to_string(::getpid()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
        engine::EngineOptions options;
        options.dataDir = root / "data";
        options.cacheDir = root / "cache";
        options.assetsDir = root / "assets";
        engine = std::make_unique<engine::Engine>(options);
        bridge->elapsedRealtimeMillis = kUptimeSeconds * 1000;
        TimeModule::SetDeviceUtcSource([] { return int64_t{1'700'000'000}; });
        TimeModuleParams params;
        params.url = "http://127.0.0.1:9/api/gettime";
        params.apiKey = kKey;
        params.workWithoutInternet = true;
        params.maxOfflineTime = 3600;
        TimeModule::Init(params);
    }
};

// Every counter the record holds, at rest: each input starts from the same clock.
const ordered_json& Baseline() {
    static const ordered_json baseline{{"ldsnsnntn", "0"}, {"ssntm", "0"}, {"ltsvtm", "NULL"},
                                       {"ltsvtmsss", "0"}, {"tt", "0"},    {"stofft", -1}};
    return baseline;
}

void Answer(const ChronometerBehaviour& chronometer, const std::string& body) {
    const auto answer = ServerAnswer::Parse(body);
    if (!answer) return;
    if (chronometer.IsValidAnswer(answer, kSalt)) {
        if (!answer->response || !answer->response->IsTimeValid()) std::abort();
        (void)answer->response->Time();
    }
}

// A body whose "time" is the text and whose "out_key" signs it for this request.
std::string SignedBody(const std::string& time) {
    const ordered_json body{
        {"response", {{"time", time}, {"out_key", ChronometerBehaviour::GenerateMD5(time + kSalt + kKey)}}}};
    return body.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void Record(TimeModule& clock, const std::string& text) {
    const auto json = JSONNodeExtension::Parse(text);
    if (json.is_discarded()) return;
    clock.FromJson(json);
    (void)TimeModule::TimeFromLastSave();
    (void)TimeModule::TotalTime();
    (void)TimeModule::OnlineTime();
    clock.CheckOffline([] {});
    clock.Tick(clock.Chronometer(), 1.5, false);
    // What was loaded is saved again and reads back.
    const auto saved = clock.ToJson();
    clock.FromJson(saved);
    (void)TimeModule::TotalTime();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Clock* fixture = new Clock();
    if (size == 0) return 0;
    auto* clock = TimeModule::Instance();
    if (clock == nullptr || clock->Chronometer() == nullptr) std::abort();
    clock->FromJson(Baseline());
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: Answer(*clock->Chronometer(), rest); break;
        case 1: Answer(*clock->Chronometer(), SignedBody(rest)); break;
        default: Record(*clock, rest); break;
    }
    (void)fixture;
    return 0;
}

/*
 * Feeds the clock with elapsed time and with checked answers from the time endpoint. Frames and
 * short pauses become ticks, while a pause that is too long, or across which the uptime went back,
 * invalidates the clock first. A request carries a random salt, and its outcome is reported to
 * TimeModule as a server time, an unavailable server or an incorrect answer. The component must be
 * registered with the clock, which ignores calls from one it does not own.
 */
#include "backend/clock/ChronometerBehaviour.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

#include "backend/clock/TimeModule.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Security.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/net/HttpClient.h"
#include "platform/net/RoutineAwait.h"

namespace {

// Changes ASCII letters only, which is enough for hex digits and does not depend on the locale.
std::string Lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool ServerAnswer::Response::IsTimeValid() const {
    return !time.empty() && InvariantNumber::ParseInt64(time).has_value();
}

// Gives 0 for unreadable text too, so IsTimeValid has to be asked first to tell that from a real
// 0.
int64_t ServerAnswer::Response::Time() const { return InvariantNumber::ParseInt64(time).value_or(0); }

// An object without a "response" object gives an answer with no response, and a missing member
// becomes empty text. IsValidAnswer refuses both, since an empty key cannot equal a 32-digit hash.
std::optional<ServerAnswer> ServerAnswer::Parse(std::string_view body) {
    const auto json = JSONNodeExtension::Parse(body);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    ServerAnswer answer;
    const auto* response = JSONNodeExtension::Member(json, "response");
    if (response == nullptr || !response->is_object()) return answer;
    auto text = [response](const char* key) {
        const auto* value = JSONNodeExtension::Member(*response, key);
        return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
    };
    answer.response = Response{text("time"), text("out_key")};
    return answer;
}

bool ChronometerBehaviour::RegisterParams(const TimeModuleParams& params) {
    if (created_ || moduleParams_) return false;
    moduleParams_ = params;
    return true;
}

bool ChronometerBehaviour::Register() {
    auto* clock = TimeModule::Instance();
    return clock != nullptr && clock->RegisterChronometer(this);
}

void ChronometerBehaviour::Awake() {
    // Fails when there is no clock or it already has a live component; this one then removes
    // itself.
    if (!Register()) {
        engine::Destroy(this);
        return;
    }
    // Without parameters from its creator the component takes the defaults.
    if (!moduleParams_) moduleParams_ = TimeModuleParams{};
    created_ = true;
}

void ChronometerBehaviour::Update() {
    if (auto* clock = TimeModule::Instance()) clock->Tick(this, engine::Time::DeltaTime(), false);
}

void ChronometerBehaviour::RequestServerTime() {
    if (!moduleParams_) {
        engine::LogWarning(kNoParamsWarning);
        // Reported as an outcome so that whoever waits for a clock event still gets one.
        if (auto* clock = TimeModule::Instance()) clock->ServerNotAvailable(this, kNoParamsWarning);
        return;
    }
    StartRoutine(RequestServerTimeAsync());
}

engine::Routine ChronometerBehaviour::RequestServerTimeAsync() {
    const std::string salt = std::to_string(engine::Random::Range(0, 2147483647));
    auto request = net::HttpRequest::Get(moduleParams_->url + "?" + moduleParams_->saltKey + "=" + salt);
    request->SetTimeout(std::chrono::seconds(5));
    request->SetMaxBodyBytes(kMaxAnswerBytes);
    request->Send();
    co_await *request;

    // Looked up after the wait, because the clock may have been disposed of while the request was
    // running.
    auto* clock = TimeModule::Instance();
    if (clock == nullptr) co_return;
    // No answer at all (no connection, time-out, unknown host, unusable address).
    if (request->Result() == net::HttpResult::ConnectionError) {
        clock->ServerNotAvailable(this, request->Error());
        co_return;
    }
    // Every answer is checked, whatever its status.
    const auto answer = ServerAnswer::Parse(request->Body());
    if (IsValidAnswer(answer, salt))
        clock->SetServerTime(this, answer->response->Time());
    else
        clock->ServerAnswerNotCorrect(this);
}

bool ChronometerBehaviour::IsValidAnswer(const std::optional<ServerAnswer>& answer, const std::string& salt) const {
    if (!answer || !answer->response || !moduleParams_) return false;
    const auto& response = *answer->response;
    // Hashes the time as received, then the salt, then the key, with no separators: time
    // "1700000000" and salt "42" hash as "170000000042" followed by the key. The answer therefore
    // fits only the request that sent this salt.
    const std::string expected = GenerateMD5(response.time + salt + moduleParams_->apiKey);
    if (Lower(response.out_key) != expected || !response.IsTimeValid()) return false;
    const int64_t deviceNow = TimeModule::DeviceUtcNow();
    if (!IsSaneTime(response.Time(), *moduleParams_, deviceNow)) {
        engine::LogWarning("Chronometer: the server's time " + response.time + " lies outside the sane window (device " +
                           std::to_string(deviceNow) + "), the answer is refused");
        return false;
    }
    return true;
}

// Both ends are included: with the device at 1000 and a span of 300, times up to 1300 pass. A
// negative span counts as 0, and a sum that overflows becomes the largest value instead of
// wrapping.
bool ChronometerBehaviour::IsSaneTime(int64_t time, const TimeModuleParams& params, int64_t deviceNow) {
    if (time < params.releaseEpoch) return false;
    const int64_t ahead = std::max<int64_t>(params.maxAheadOfDevice, 0);
    int64_t latest = 0;
    if (__builtin_add_overflow(deviceNow, ahead, &latest)) latest = std::numeric_limits<int64_t>::max();
    return time <= latest;
}

std::string ChronometerBehaviour::GenerateMD5(std::string_view data) {
    return Korvel::Utils::Security::GetMD5Hash(data, Korvel::Utils::Security::MD5Format::lower);
}

void ChronometerBehaviour::OnApplicationPause(bool paused) {
    // Once the owner reports pauses itself, the engine's are ignored, so the same pause is not
    // counted twice.
    if (!pauseFromExternal_) OnPause(paused);
}

void ChronometerBehaviour::OnExternalPause(bool paused) { OnPause(paused); }

void ChronometerBehaviour::OnPause(bool paused) {
    if (paused) {
        pauseTime_ = TimeModule::TimeSinceSystemStartup();
        return;
    }
    auto* clock = TimeModule::Instance();
    if (clock == nullptr || !moduleParams_) return;
    // Comes before the ticks below, which add the gap to the time since resume.
    clock->ResetAfterResumeTime();
    const int64_t now = TimeModule::TimeSinceSystemStartup();
    // Paused at uptime 500 and resumed at 620, the gap of 120 is ticked in one go if the limit is
    // above 120. A negative gap means that the uptime started again.
    const int64_t gap = now - pauseTime_;
    if (gap >= 0 && gap < moduleParams_->maxOfflinePauseTime) {
        clock->Tick(this, static_cast<double>(gap), true);
        return;
    }
    // The server time can no longer be carried across such a gap, so it is dropped before anything
    // else is counted.
    clock->Invalidate(this);
    if (moduleParams_->workWithoutInternet) {
        // The device restarted during the pause: its uptime is all that is known of the gap.
        clock->Tick(this, static_cast<double>(gap >= 0 ? gap : now), true);
        TimeModule::Validate();
    }
}

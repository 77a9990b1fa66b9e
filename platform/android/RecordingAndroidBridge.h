#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/android/AndroidBridge.h"

namespace android {

// A bridge for tests: keeps every intent and URL it was asked to start, answers from values the
// test sets, and fails where the test says so.
class RecordingAndroidBridge : public IAndroidBridge {
public:
    struct Started {
        Intent intent;
        Outcome outcome;
    };

    // Every start attempt, also the failed ones, in order.
    std::vector<Started> started;
    std::vector<std::string> openedUrls;

    // Scripted answers.
    bool hasCurrentActivity = true;
    std::string osRelease = "10";
    int64_t elapsedRealtimeMillis = 0;
    std::optional<std::string> androidId = "0123456789abcdef";
    std::string localeCountry = "US";
    std::optional<Uri> launchData;
    Rect visibleFrame{0, 0, 1080, 1920};
    std::optional<int> softInputHeight;
    std::string filesDirectory = "/data/files";

    // View intents on a URI of this scheme end in ActivityNotFound (no app handles it).
    void NoHandlerForScheme(const std::string& scheme) { missingSchemes_.insert(scheme); }
    // The next start attempts end with these outcomes, one each, before the rules above apply.
    void FailNextStart(Outcome outcome) { nextStarts_.push_back(std::move(outcome)); }
    // One query call (by its method name, for example "OsRelease") fails until cleared.
    void FailCall(const std::string& call, Outcome outcome) { failingCalls_[call] = std::move(outcome); }
    void ClearFailures();

    // The intents that were started successfully.
    std::vector<Intent> StartedIntents() const;

    Outcome StartActivity(const Intent& intent) override;
    Outcome OpenUrl(const std::string& url) override;
    Result<std::string> OsRelease() override;
    Result<int64_t> ElapsedRealtimeMillis() override;
    Result<std::optional<std::string>> SecureAndroidId() override;
    Result<std::string> DefaultLocaleCountry() override;
    Result<std::optional<Uri>> LaunchIntentData() override;
    Result<Rect> WindowVisibleDisplayFrame() override;
    Result<std::optional<int>> SoftInputWindowHeight() override;
    Result<std::string> FilesDirectory() override;

private:
    template <class T>
    Result<T> Answer(const std::string& call, bool needsActivity, const T& value);

    std::set<std::string> missingSchemes_;
    std::deque<Outcome> nextStarts_;
    std::map<std::string, Outcome> failingCalls_;
};

}  // namespace android

/*
 * A bridge that records requests and replies from preset fields, without touching the system.
 * Starts take their outcome from the current activity flag, then a queue, then the missing
 * schemes, and are logged whatever the outcome. The fact getters all go through Answer, which
 * applies the preset failures.
 */
#include "platform/android/RecordingAndroidBridge.h"

namespace android {

namespace {
Outcome NoActivity() { return Outcome::Failed(BridgeFailure::NoCurrentActivity, "No current activity"); }
}  // namespace

// Drops the planned failures only; the recorded starts and URLs and the activity flag are kept.
void RecordingAndroidBridge::ClearFailures() {
    missingSchemes_.clear();
    nextStarts_.clear();
    failingCalls_.clear();
}

std::vector<Intent> RecordingAndroidBridge::StartedIntents() const {
    std::vector<Intent> intents;
    for (const auto& start : started) {
        if (start.outcome.Ok()) intents.push_back(start.intent);
    }
    return intents;
}

Outcome RecordingAndroidBridge::StartActivity(const Intent& intent) {
    Outcome outcome;
    if (!hasCurrentActivity) {
        outcome = NoActivity();
    } else if (!nextStarts_.empty()) {
        // Each start uses up one queued outcome, which overrides the scheme check. Starts made
        // without an activity leave the queue untouched.
        outcome = std::move(nextStarts_.front());
        nextStarts_.pop_front();
    } else {
        // Looks inside a chooser, so a view intent with a missing scheme fails the same way
        // whether offered directly or wrapped.
        const Intent& offered = intent.target ? *intent.target : intent;
        if (offered.action == kActionView && offered.data && missingSchemes_.count(offered.data->Scheme()) > 0) {
            outcome = NoActivityFound(offered);
        }
    }
    // Failed attempts are stored too, with the intent as passed in, chooser included;
    // StartedIntents filters by outcome.
    started.push_back({intent, outcome});
    return outcome;
}

Outcome RecordingAndroidBridge::OpenUrl(const std::string& url) {
    openedUrls.push_back(url);
    return Outcome::Success();
}

// A missing activity takes precedence over a planned failure. The call name is the lookup key, so
// it must match the name under which the failure was registered.
template <class T>
Result<T> RecordingAndroidBridge::Answer(const std::string& call, bool needsActivity, const T& value) {
    if (needsActivity && !hasCurrentActivity) return Result<T>::Failed(NoActivity());
    if (const auto it = failingCalls_.find(call); it != failingCalls_.end()) return Result<T>::Failed(it->second);
    return Result<T>::Of(value);
}

Result<std::string> RecordingAndroidBridge::OsRelease() { return Answer("OsRelease", false, osRelease); }
Result<int64_t> RecordingAndroidBridge::ElapsedRealtimeMillis() {
    return Answer("ElapsedRealtimeMillis", false, elapsedRealtimeMillis);
}
Result<std::optional<std::string>> RecordingAndroidBridge::SecureAndroidId() {
    return Answer("SecureAndroidId", true, androidId);
}
Result<std::string> RecordingAndroidBridge::DefaultLocaleCountry() {
    return Answer("DefaultLocaleCountry", false, localeCountry);
}
Result<std::optional<Uri>> RecordingAndroidBridge::LaunchIntentData() {
    return Answer("LaunchIntentData", true, launchData);
}
Result<Rect> RecordingAndroidBridge::WindowVisibleDisplayFrame() {
    return Answer("WindowVisibleDisplayFrame", true, visibleFrame);
}
Result<std::optional<int>> RecordingAndroidBridge::SoftInputWindowHeight() {
    return Answer("SoftInputWindowHeight", true, softInputHeight);
}
Result<std::string> RecordingAndroidBridge::FilesDirectory() {
    return Answer("FilesDirectory", true, filesDirectory);
}

}  // namespace android

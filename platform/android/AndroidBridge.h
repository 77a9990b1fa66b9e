#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/android/Intent.h"
#include "platform/android/Uri.h"

namespace android {

enum class BridgeFailure {
    None,
    NoCurrentActivity,
    ActivityNotFound,  // Android's "android.content.ActivityNotFoundException": no app handles the intent
    Other,
};
const char* ToString(BridgeFailure failure);

// How one call into Android ended. Failures are values: nothing here throws.
struct Outcome {
    BridgeFailure failure = BridgeFailure::None;
    std::string message;

    static Outcome Success() { return {}; }
    static Outcome Failed(BridgeFailure kind, std::string text) { return {kind, std::move(text)}; }
    bool Ok() const { return failure == BridgeFailure::None; }
    bool IsActivityNotFound() const { return failure == BridgeFailure::ActivityNotFound; }
};

template <class T>
struct Result {
    T value{};
    Outcome outcome;

    static Result Of(T v) { return Result{std::move(v), Outcome::Success()}; }
    static Result Failed(Outcome o) { return Result{T{}, std::move(o)}; }
    bool Ok() const { return outcome.Ok(); }
};

// android.graphics.Rect: left/top inclusive, right/bottom exclusive, in pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// The program's way into Android's own classes. Every call runs on the main thread; calls that need
// the current activity fail with NoCurrentActivity when there is none.
class IAndroidBridge {
public:
    virtual ~IAndroidBridge() = default;

    // Starts the intent from the current activity.
    virtual Outcome StartActivity(const Intent& intent) = 0;
    // The platform's handler of a URL (a "mailto:" link goes to the mail handler); the engine's
    // URL opener can be wired to it.
    virtual Outcome OpenUrl(const std::string& url) = 0;

    // android.os.Build$VERSION.RELEASE, for example "10".
    virtual Result<std::string> OsRelease() = 0;
    // android.os.SystemClock.elapsedRealtime(): milliseconds since boot, sleep included.
    virtual Result<int64_t> ElapsedRealtimeMillis() = 0;
    // The secure setting "android_id"; absent when the device has none.
    virtual Result<std::optional<std::string>> SecureAndroidId() = 0;
    // The default locale's country as the platform gives it (upper case, or empty when the
    // locale has no country or there is no default locale).
    virtual Result<std::string> DefaultLocaleCountry() = 0;
    // The data URI of the intent that launched the current activity; absent without data.
    virtual Result<std::optional<Uri>> LaunchIntentData() = 0;
    // getWindowVisibleDisplayFrame of the app's view.
    virtual Result<Rect> WindowVisibleDisplayFrame() = 0;
    // Height of the soft keyboard's input window; absent when that window is not found.
    virtual Result<std::optional<int>> SoftInputWindowHeight() = 0;
    // Absolute path of the current activity's files directory.
    virtual Result<std::string> FilesDirectory() = 0;
};

// The process's bridge; none until one is set (callers then fail with NoCurrentActivity).
void SetActive(std::shared_ptr<IAndroidBridge> bridge);
IAndroidBridge* Active();

// Installs a bridge for one scope (tests) and puts the previous one back.
class ScopedBridge {
public:
    explicit ScopedBridge(std::shared_ptr<IAndroidBridge> bridge);
    ~ScopedBridge();
    ScopedBridge(const ScopedBridge&) = delete;
    ScopedBridge& operator=(const ScopedBridge&) = delete;

private:
    std::shared_ptr<IAndroidBridge> previous_;
};

Outcome NoBridge();
// Android's answer when no app handles `intent`.
Outcome NoActivityFound(const Intent& intent);

}  // namespace android

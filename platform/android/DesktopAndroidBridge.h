#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/android/AndroidBridge.h"

namespace android {

// What a desktop run stands in for Android's facts with. FromSystem reads them from this machine;
// tests fill them by hand.
struct DesktopFacts {
    std::string filesDirectory;   // the persistent data folder
    std::string urlOpener;        // absolute path of the desktop's URL opener; empty: none
    std::string launchLink;       // the link the app was started with; empty: none
    std::string localeText;       // POSIX locale name, for example "de_DE.UTF-8"
    std::string osRelease;        // distribution version, else the kernel release
    std::string machineId;        // the machine's id; empty: none
    std::string deviceIdSalt = "delvmar";
    Rect displayFrame{0, 0, 1080, 1920};
    std::function<int64_t()> elapsedRealtimeMillis;  // empty: the machine's boot clock

    static DesktopFacts FromSystem(std::string filesDirectory);
};

// The first executable "xdg-open" on PATH, or empty.
std::string FindUrlOpener();
// Country of a POSIX locale name ("pt_BR.UTF-8@x" -> "BR"); empty for "C", "POSIX" or no country.
std::string CountryOfLocale(const std::string& localeName);
// The stable per-app device id made from the machine id: 16 lower-case hex digits; empty without one.
std::string DeviceIdFromMachineId(const std::string& machineId, const std::string& salt);

// The bridge of a desktop run. A view intent on an http or https address goes to the URL opener
// (spawned with an argument vector, never through a shell); any other view intent, "market://"
// included, has no handler. Shares and send-to intents are written to the log.
class DesktopAndroidBridge : public IAndroidBridge {
public:
    explicit DesktopAndroidBridge(DesktopFacts facts);
    ~DesktopAndroidBridge() override;
    DesktopAndroidBridge(const DesktopAndroidBridge&) = delete;
    DesktopAndroidBridge& operator=(const DesktopAndroidBridge&) = delete;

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

    void SetDisplayFrame(Rect frame) { facts_.displayFrame = frame; }
    // Waits until every opener started so far has exited (tests).
    void WaitForOpeners();

private:
    Outcome View(const Intent& intent);
    Outcome OpenWebAddress(const std::string& url);
    void ReapOpeners();

    DesktopFacts facts_;
    std::vector<pid_t> openers_;
};

}  // namespace android

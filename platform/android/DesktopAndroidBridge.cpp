/*
 * Answers the Android bridge's calls on a desktop from facts gathered beforehand. FromSystem
 * collects them from environment variables and system files, the constructor takes them over, and
 * later calls return or convert a stored field. Intents are sorted by action: web addresses start
 * a child process, shares and send-to messages are logged, and others report that no activity was
 * found. The ids of started children are kept in a list that is swept on later calls, so finished
 * openers do not pile up.
 */
#include "platform/android/DesktopAndroidBridge.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/engine/Log.h"

extern char** environ;

namespace android {

namespace {

// A file that cannot be opened reads as an empty line, which FromSystem takes as the cue to try
// its next source.
std::string ReadFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0) line.pop_back();
    return line;
}

std::string OsReleaseField(const std::string& key) {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        // Matches only at the start of the line and with the equals sign, so the key "ID" does not
        // pick up "VERSION_ID=12".
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string value = line.substr(key.size() + 1);
        // Strips one matching pair of quotes, turning "12" in quotes into plain 12. The length
        // check keeps a lone quote, which is both front and back, from passing as a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

std::string KernelRelease() {
    utsname name{};
    if (uname(&name) != 0) return {};
    return name.release;
}

// A variable set to nothing counts as unset. For the locale this gives the POSIX precedence:
// LC_ALL, then LC_MESSAGES, then LANG.
std::string FirstEnv(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

int64_t BootClockMillis() {
    timespec now{};
    // CLOCK_BOOTTIME keeps counting while the machine is suspended, as elapsedRealtime does;
    // CLOCK_MONOTONIC on Linux would not.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12000 + 345 = 12345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string Quoted(const std::string* text) { return text == nullptr ? "(none)" : "\"" + *text + "\""; }

}  // namespace

DesktopFacts DesktopFacts::FromSystem(std::string filesDirectory) {
    DesktopFacts facts;
    facts.filesDirectory = std::move(filesDirectory);
    facts.urlOpener = FindUrlOpener();
    facts.localeText = FirstEnv({"LC_ALL", "LC_MESSAGES", "LANG"});
    facts.osRelease = OsReleaseField("VERSION_ID");
    if (facts.osRelease.empty()) facts.osRelease = KernelRelease();
    facts.machineId = ReadFirstLine("/etc/machine-id");
    if (facts.machineId.empty()) facts.machineId = ReadFirstLine("/var/lib/dbus/machine-id");
    return facts;
}

std::string FindUrlOpener() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty() || dir.front() != '/') continue;  // relative PATH entries are not trusted
        const std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string CountryOfLocale(const std::string& localeName) {
    // Drops the encoding and modifier, whichever comes first: "sr_RS@latin" becomes "sr_RS" and
    // then yields "RS". With neither present, find_first_of returns npos and the whole name is
    // kept.
    std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos) return {};
    std::string country = name.substr(underscore + 1);
    const bool letters = country.size() == 2 && std::isalpha(static_cast<unsigned char>(country[0])) != 0 &&
                         std::isalpha(static_cast<unsigned char>(country[1])) != 0;
    // Three digits are accepted as a numeric region, so "es_419" yields "419"; toupper leaves
    // digits as they are.
    const bool digits = country.size() == 3 && std::isdigit(static_cast<unsigned char>(country[0])) != 0 &&
                        std::isdigit(static_cast<unsigned char>(country[1])) != 0 &&
                        std::isdigit(static_cast<unsigned char>(country[2])) != 0;
    if (!letters && !digits) return {};
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return country;
}

std::string DeviceIdFromMachineId(const std::string& machineId, const std::string& salt) {
    if (machineId.empty()) return {};
    // Keyed per app so the raw machine id never leaves this process.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The machine id is the HMAC key and the salt is the message. Changing either one changes the
    // device id, so the salt must stay fixed for ids to remain stable.
    HMAC(EVP_sha256(), machineId.data(), static_cast<int>(machineId.size()),
         reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    // Keeps the first 8 of SHA-256's 32 bytes, high half first: the byte 0xA7 adds "a7".
    for (unsigned int i = 0; i < 8 && i < length; ++i) {
        id += hex[digest[i] >> 4];
        id += hex[digest[i] & 0x0F];
    }
    return id;
}

DesktopAndroidBridge::DesktopAndroidBridge(DesktopFacts facts) : facts_(std::move(facts)) {}

// Collects only the openers that have already exited; one still running does not hold up
// destruction.
DesktopAndroidBridge::~DesktopAndroidBridge() { ReapOpeners(); }

Outcome DesktopAndroidBridge::StartActivity(const Intent& intent) {
    ReapOpeners();
    // Unwraps one level of chooser. A chooser without a target stands for itself here and is
    // turned down just below; a chooser inside a chooser matches no action and ends in
    // NoActivityFound.
    const Intent& offered = intent.action == kActionChooser && intent.target ? *intent.target : intent;
    if (intent.action == kActionChooser && !intent.target) {
        return Outcome::Failed(BridgeFailure::Other, "A chooser without an intent to offer");
    }
    if (offered.action == kActionView) return View(offered);
    if (offered.action == kActionSend) {
        // The title is read from the outer intent because CreateChooser puts it there, while the
        // text belongs to the offered one.
        engine::LogInfo("Share: " + Quoted(offered.Extra(kExtraText)) + " (chooser " +
                        Quoted(intent.Extra(kExtraTitle)) + ")");
        return Outcome::Success();
    }
    if (offered.action == kActionSendTo) {
        engine::LogInfo("Send to " + (offered.data ? offered.data->ToString() : std::string("(none)")) +
                        ": subject " + Quoted(offered.Extra(kExtraSubject)) + ", text " +
                        Quoted(offered.Extra(kExtraText)));
        return Outcome::Success();
    }
    return NoActivityFound(offered);
}

Outcome DesktopAndroidBridge::View(const Intent& intent) {
    const std::string address = intent.data ? intent.data->ToString() : std::string();
    if (!IsWebAddress(address) || facts_.urlOpener.empty()) {
        return NoActivityFound(intent);
    }
    return OpenWebAddress(address);
}

Outcome DesktopAndroidBridge::OpenUrl(const std::string& url) {
    ReapOpeners();
    const Uri uri = Uri::Parse(url);
    // Mail links count as handled here once logged, whether or not an opener exists. The same link
    // in a view intent goes through View, which has no mail case.
    if (uri.Scheme() == "mailto") {
        engine::LogInfo("Mail: " + url);
        return Outcome::Success();
    }
    if (IsWebAddress(url) && !facts_.urlOpener.empty()) return OpenWebAddress(url);
    engine::LogWarning("No handler to open the URL " + url);
    return Outcome::Failed(BridgeFailure::ActivityNotFound, "No handler to open the URL");
}

Outcome DesktopAndroidBridge::OpenWebAddress(const std::string& url) {
    // posix_spawn wants an argv of mutable char pointers, hence the local copies, which live until
    // the call returns.
    std::string program = facts_.urlOpener;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawn returns the error number instead of setting errno. Success means only that the
    // child was created; its exit status is never examined.
    if (error != 0) {
        engine::LogWarning("The URL opener could not start: " + std::string(std::strerror(error)));
        return Outcome::Failed(BridgeFailure::Other, std::strerror(error));
    }
    openers_.push_back(pid);
    engine::LogInfo("Opening " + url);
    return Outcome::Success();
}

void DesktopAndroidBridge::ReapOpeners() {
    for (auto it = openers_.begin(); it != openers_.end();) {
        // With WNOHANG, waitpid returns 0 for a child still running, and that entry stays. ECHILD
        // means there is no such child left to wait for, so the entry is dropped too; otherwise it
        // would be retried forever.
        const pid_t done = waitpid(*it, nullptr, WNOHANG);
        it = (done == *it || (done < 0 && errno == ECHILD)) ? openers_.erase(it) : it + 1;
    }
}

void DesktopAndroidBridge::WaitForOpeners() {
    for (const pid_t pid : openers_) {
        // A signal can interrupt the blocking wait, so EINTR repeats it; any other result moves on
        // to the next child.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    openers_.clear();
}

Result<std::string> DesktopAndroidBridge::OsRelease() { return Result<std::string>::Of(facts_.osRelease); }

Result<int64_t> DesktopAndroidBridge::ElapsedRealtimeMillis() {
    return Result<int64_t>::Of(facts_.elapsedRealtimeMillis ? facts_.elapsedRealtimeMillis() : BootClockMillis());
}

Result<std::optional<std::string>> DesktopAndroidBridge::SecureAndroidId() {
    // Without a machine id the call still succeeds, with an absent value, so callers must check
    // the optional as well as the outcome.
    std::string id = DeviceIdFromMachineId(facts_.machineId, facts_.deviceIdSalt);
    return Result<std::optional<std::string>>::Of(id.empty() ? std::nullopt : std::optional<std::string>(id));
}

Result<std::string> DesktopAndroidBridge::DefaultLocaleCountry() {
    return Result<std::string>::Of(CountryOfLocale(facts_.localeText));
}

Result<std::optional<Uri>> DesktopAndroidBridge::LaunchIntentData() {
    if (facts_.launchLink.empty()) return Result<std::optional<Uri>>::Of(std::nullopt);
    return Result<std::optional<Uri>>::Of(Uri::Parse(facts_.launchLink));
}

Result<Rect> DesktopAndroidBridge::WindowVisibleDisplayFrame() { return Result<Rect>::Of(facts_.displayFrame); }

Result<std::optional<int>> DesktopAndroidBridge::SoftInputWindowHeight() {
    // Reported as absent, not as a height of 0 and not as a failure.
    return Result<std::optional<int>>::Of(std::nullopt);
}

Result<std::string> DesktopAndroidBridge::FilesDirectory() {
    if (facts_.filesDirectory.empty()) {
        return Result<std::string>::Failed(Outcome::Failed(BridgeFailure::Other, "No data directory"));
    }
    return Result<std::string>::Of(facts_.filesDirectory);
}

}  // namespace android

/*
 * Serves the app's folders, random numbers, device and application details, text assets and screen
 * size, with their state kept in the engine's World. Setters store into it through W(). Many
 * getters go through TW() instead, so without an engine they still answer with a fixed default.
 * The parts depend on each other: asset lookup starts from the assets folder, and the device id is
 * stored in the data folder.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>
#include <openssl/rand.h>

#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Screen.h"
#include "platform/engine/internal/World.h"

namespace engine {

namespace {
detail::World* TW() { return detail::TryWorld(); }

// The flag is set before the attempt, so a folder that cannot be made is logged once and not
// retried on each call; the setters clear it. The path is returned even after a failure, so a
// result does not prove that the folder exists.
std::filesystem::path Ensure(const std::filesystem::path& dir, bool& made) {
    if (!made) {
        made = true;
        // Private: prefs.json holds the cloud account id. A folder that exists keeps its mode.
        // A folder inside the data folder (the cache) is never entered through a link.
        std::error_code ec;
        std::string error;
        if (LiesInDataFolder(dir)) {
            if (!EnsureDataFolder(dir, error)) LogError("Paths: " + error);
        } else if (!std::filesystem::exists(dir, ec)) {
            if (!EnsurePrivateDirectory(dir, error)) LogError("Paths: " + error);
        }
    }
    return dir;
}

// getrandom(2) blocks only until the kernel's pool is first ready; OpenSSL stands in where the
// call is missing (an old kernel or a sandbox that refuses it).
bool ReadEntropy(void* out, size_t size) {
    auto* bytes = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::getrandom(bytes + done, size - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return RAND_bytes(bytes, static_cast<int>(size)) == 1;
        }
    }
    return true;
}

// Matches what UniqueIdentifier writes: 16 bytes as 32 lowercase hex digits. Uppercase digits
// fail.
bool IsHexId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------- Paths

std::filesystem::path Paths::DefaultDataDir() {
    // A relative value is ignored, since it would tie the data to the working directory:
    // XDG_DATA_HOME=data falls through to HOME. With neither usable, the result is itself
    // relative.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "delvmar";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "delvmar";
    return std::filesystem::path("delvmar-data");
}

std::filesystem::path Paths::DataDir() {
    auto& w = detail::W();
    return Ensure(w.dataDir, w.dataDirMade);
}
std::filesystem::path Paths::CacheDir() {
    auto& w = detail::W();
    return Ensure(w.cacheDir, w.cacheDirMade);
}
std::filesystem::path Paths::AssetsDir() { return detail::W().assetsDir; }
void Paths::SetDataDir(std::filesystem::path dir) {
    auto& w = detail::W();
    w.dataDir = std::move(dir);
    // Makes the next DataDir call check or create the new folder. The cache path is not recomputed
    // here.
    w.dataDirMade = false;
}
void Paths::SetCacheDir(std::filesystem::path dir) {
    auto& w = detail::W();
    w.cacheDir = std::move(dir);
    w.cacheDirMade = false;
}
void Paths::SetAssetsDir(std::filesystem::path dir) { detail::W().assetsDir = std::move(dir); }

// ---------------------------------------------------------------- Random

void Random::Seed(uint64_t seed) { detail::W().rng.seed(seed); }
// Advances the one shared sequence, so an extra draw anywhere shifts all later values for a given
// seed.
uint64_t Random::Next64() { return detail::W().rng(); }

// The kernel's source directly: eight bytes do not need OpenSSL's generator, whose set-up costs
// about a millisecond at every start.
void Random::SeedFromEntropy() {
    uint64_t seed = 0;
    if (!ReadEntropy(&seed, sizeof seed)) {
        LogWarning("Random: no secure random source; keeping the current seed");
        return;
    }
    Seed(seed);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first, because max - min can overflow an int: from -2147483648 to
    // 2147483647 the span is 4294967295.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // limit is a multiple of span, so each remainder has equally many accepted draws. For span 10,
    // UINT64_MAX % 10 is 5, and the six values from limit to UINT64_MAX are drawn again.
    uint64_t r;
    do r = Next64();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

// The top 24 bits fit a float exactly, so nothing is rounded before the division. A draw of 0
// gives 0, and 16777215 / 16777215 gives exactly 1.
float Random::Value() { return static_cast<float>(Next64() >> 40) / static_cast<float>((1u << 24) - 1u); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

// ---------------------------------------------------------------- Device

std::string Device::UniqueIdentifier() {
    auto& w = detail::W();
    if (w.deviceId) return *w.deviceId;
    auto file = Paths::DataDir() / "device_id";
    if (auto read = ReadDataFile(file); read.status == DataFileStatus::Ok) {
        std::string id = read.text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
        if (IsHexId(id)) {
            w.deviceId = id;
            return id;
        }
    }
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Without a secure source the shared generator supplies two 64-bit draws, each split into
        // eight bytes from the lowest up. This moves the engine's random sequence on by two.
        for (size_t i = 0; i < sizeof bytes; i += 8) {
            uint64_t r = w.rng();
            for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
        }
    }
    std::string id;
    for (unsigned char b : bytes) id += fmt::format("{:02x}", b);
    WriteFileAtomic(file, id);
    w.deviceId = id;
    return id;
}
// Kept in memory only and not checked for format. It wins over the stored file because
// UniqueIdentifier tries the cached value first.
void Device::SetUniqueIdentifier(std::string id) { detail::W().deviceId = std::move(id); }
std::string Device::Model() { return TW() != nullptr ? TW()->deviceModel : "Linux"; }
void Device::SetModel(std::string model) { detail::W().deviceModel = std::move(model); }
std::string Device::OperatingSystem() { return TW() != nullptr ? TW()->operatingSystem : "Linux"; }
void Device::SetOperatingSystem(std::string os) { detail::W().operatingSystem = std::move(os); }

// ---------------------------------------------------------------- Application

void Application::Quit() { detail::W().quitRequested = true; }
bool Application::IsQuitRequested() { return TW() != nullptr && TW()->quitRequested; }
int Application::TargetFrameRate() { return TW() != nullptr ? TW()->targetFrameRate : -1; }
void Application::SetTargetFrameRate(int fps) { detail::W().targetFrameRate = fps; }
void Application::OpenURL(std::string_view url) {
    auto& w = detail::W();
    std::string u(url);
    w.openedUrls.push_back(u);
    if (w.urlOpener) w.urlOpener(u);
    else LogInfo(fmt::format("OpenURL: {}", u));
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { detail::W().urlOpener = std::move(opener); }
const std::vector<std::string>& Application::OpenedUrls() { return detail::W().openedUrls; }
std::string Application::Version() { return TW() != nullptr ? TW()->version : "1.0"; }
void Application::SetVersion(std::string version) { detail::W().version = std::move(version); }
std::string Application::Identifier() { return TW() != nullptr ? TW()->identifier : "com.delvmar.game"; }
void Application::SetIdentifier(std::string id) { detail::W().identifier = std::move(id); }
std::string Application::ProductName() { return TW() != nullptr ? TW()->productName : "Delvmar"; }
void Application::SetProductName(std::string name) { detail::W().productName = std::move(name); }
RuntimePlatform Application::Platform() { return TW() != nullptr ? TW()->platform : RuntimePlatform::Linux; }
void Application::SetPlatform(RuntimePlatform platform) { detail::W().platform = platform; }
bool Application::IsPaused() { return TW() != nullptr && TW()->paused; }
// Without an engine, focus and reachability read as true, while paused and quit requested read as
// false.
bool Application::IsFocused() { return TW() == nullptr || TW()->focused; }
bool Application::InternetReachable() { return TW() == nullptr || TW()->internetReachable; }
void Application::SetInternetReachable(bool reachable) { detail::W().internetReachable = reachable; }

// ---------------------------------------------------------------- Resources

namespace {
// Checks the name before touching the disk, then tries the exact path and the extensions in order.
// The first match wins: with both cards.txt and cards.json present, the name cards gives
// cards.txt.
std::optional<std::filesystem::path> ResolveAsset(std::string_view name) {
    std::filesystem::path rel(name);
    bool bad = name.empty() || rel.is_absolute() || name.find('\\') != std::string_view::npos ||
               name.find('\0') != std::string_view::npos;
    // Compares whole path parts, so a/../b is refused while a..b is allowed.
    for (const auto& part : rel)
        if (part == "..") bad = true;
    if (bad) {
        LogWarning(fmt::format("Resources: refused asset name '{}'", name));
        return std::nullopt;
    }
    auto base = Paths::AssetsDir() / rel;
    std::error_code ec;
    // The error_code form returns false instead of throwing. A folder named cards is not a regular
    // file, so it does not hide cards.json.
    if (std::filesystem::is_regular_file(base, ec)) return base;
    for (const char* ext : {".txt", ".json", ".csv", ".bytes"}) {
        auto p = base;
        // Appends instead of replacing an extension: map.v2 is tried as map.v2.txt, not map.txt.
        p += ext;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}
}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto path = ResolveAsset(name);
    if (!path) return std::nullopt;
    return ReadFile(*path);
}

bool Resources::Exists(std::string_view name) { return ResolveAsset(name).has_value(); }

// ---------------------------------------------------------------- Screen

int Screen::Width() { return TW() != nullptr ? TW()->screenWidth : 1080; }
int Screen::Height() { return TW() != nullptr ? TW()->screenHeight : 1920; }
float Screen::Dpi() { return TW() != nullptr ? TW()->dpi : 420.0f; }
Rect Screen::SafeArea() {
    auto* w = TW();
    if (w == nullptr) return {0, 0, 1080, 1920};
    // A set area stays as it is when the size changes; without one, the whole screen counts and
    // follows SetSize.
    if (w->safeArea) return *w->safeArea;
    return {0, 0, static_cast<float>(w->screenWidth), static_cast<float>(w->screenHeight)};
}
int Screen::SystemMemoryMB() { return TW() != nullptr ? TW()->systemMemoryMB : 4096; }
void Screen::SetSize(int width, int height) {
    auto& w = detail::W();
    w.screenWidth = width;
    w.screenHeight = height;
}
void Screen::SetDpi(float dpi) { detail::W().dpi = dpi; }
void Screen::SetSafeArea(Rect area) { detail::W().safeArea = area; }
void Screen::SetSystemMemoryMB(int megabytes) { detail::W().systemMemoryMB = megabytes; }

}  // namespace engine

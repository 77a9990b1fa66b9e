// The game's own save, as the running game makes it: every saving component hands in its list,
// the local notifications are replayed and scheduled, the document is encoded and written, and
// the cloud copy is written. Against the plainest form of the bytes' work: nlohmann's dump, OpenSSL's
// Base64 and MD5, and the writes of the same bytes the save writes (the main file, the cloud copy,
// the notifications file when the save wrote it) with the fsyncs durability needs after the first
// save (the main file's and the copy's; the folder was synced once).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/Floor.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/save/SaveFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/sdk/notifications/Notifications.h"
#include "tests/app/GameProcess.h"

namespace {

using namespace Korvel::Delvmar;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The app as it runs headless, on a manual frame clock, in its own fresh data folder, with the
// machine's uptime and no way out to the network.
class Game : public gameprocess::GameProcess {
public:
    explicit Game(const fs::path& data) : GameProcess(Fresh(data), /*onScreen=*/false, /*stillUptime=*/false) {
        SetIoWait(std::chrono::milliseconds(2));
    }

private:
    static const fs::path& Fresh(const fs::path& data) {
        fs::remove_all(data);
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            setenv(proxy, "http://127.0.0.1:9", 1);
        return data;
    }
};

std::unique_ptr<Game> g_game;

// The list of a game entry under key, made when missing.
Json& List(Json& entry, const std::string& key) {
    for (auto& list : entry["save"])
        if (list.contains(key)) return list[key];
    entry["save"].push_back(Json{{key, Json::array()}});
    return entry["save"].back()[key];
}

void Set(Json& list, const std::string& key, const Json& value) {
    for (auto& item : list)
        if (item.contains(key)) {
            item[key] = value;
            return;
        }
    list.push_back(Json{{key, value}});
}

// A game after a long run, restored as a resume restores it: 50 km deep in the sixth location,
// every part at level 10, all fourteen resources known, a full storage, and the game back from the
// background (the notification replay then covers its whole horizon).
bool MakeAdvanced() {
    Json entry = Korvel::Delvmar::Save::SaveCreator::save();
    if (!entry.is_object()) return false;
    Json& garage = List(entry, "G");
    for (const char* part : {"eld", "bld", "lld", "sld"}) Set(garage, part, 10);
    Set(List(entry, "D"), "abs", 95.5);
    Set(List(entry, "GC"), "dd", 50000.25);
    Set(List(entry, "LC"), "alvld", 6);
    Set(List(entry, "LC"), "ald", 5);
    Set(List(entry, "TSC"), "sbst", 40);
    Json& storage = List(entry, "S");
    Set(storage, "g", 123456789.5);
    Set(storage, "stock", 250000);
    Json kinds = Json::array();
    const auto config = engine::ReadFile(fs::path(DELVMAR_SOURCE_DIR) / "assets/defaults/game_config.json");
    if (!config) return false;
    const auto parsed = engine::ReadJson(*config);
    if (!parsed) return false;
    int i = 0;
    for (const auto& kind : (*parsed.value)["Resources"]) {
        kinds.push_back(Json{{kind["type"].get<std::string>(),
                              Json{{"cnt", 250000 / 14}, {"nlck", true}, {"fck", 1}, {"utk", 60}, {"ups", i++ % 2 == 0}}}});
    }
    Set(storage, "R", Json{{"R", kinds}});
    Korvel::Delvmar::Save::SaveCreator::setResave(entry);
    Managers::EventManager::ApplicationReloadEvent();
    g_game->Frames(2);
    return GameData::deep > 49000;
}

void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Staging file, write, fsync, rename; the folder fsynced when asked.
void Replace(const fs::path& path, const std::string& text, bool syncFolder) {
    const fs::path staging = path.string() + ".tmp";
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteAll(fd, text);
    ::fsync(fd);
    ::close(fd);
    ::rename(staging.c_str(), path.c_str());
    if (syncFolder) {
        const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dir);
        ::close(dir);
    }
}

void ReplaceUnsynced(const fs::path& path, const std::string& text) {
    const fs::path staging = path.string() + ".tmp";
    const int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    WriteAll(fd, text);
    ::close(fd);
    ::rename(staging.c_str(), path.c_str());
}

std::string Md5Upper(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::string Base64(const std::string& text) {
    std::string out((text.size() + 2) / 3 * 4 + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Unbase64(const std::string& text) {
    std::string out(text.size() / 4 * 3 + 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    while (!out.empty() && out.back() == '\0') out.pop_back();  // the padding's bytes
    return out;
}

std::string FileText(const fs::path& path) {
    auto text = engine::ReadFile(path);
    return text ? *text : std::string();
}

void BM_RealSaveAgainstFloor(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    // On a memory file system fsyncs cost nothing and the figures compare the work on the bytes;
    // on the build's disk they include the fsyncs of both sides.
    const bool onDisk = state.range(1) == 1 || !fs::is_directory("/dev/shm");
    // The memory folder is the machine's: one of its own per process.
    const fs::path data = onDisk ? fs::path(DELVMAR_BINARY_DIR) / "test_data" / "delvmar_real_save_bench"
                                 : fs::path("/dev/shm") / ("delvmar_real_save_bench_" + std::to_string(::getpid()));
    state.SetLabel(std::string(state.range(0) == 1 ? "advanced game" : "fresh game") + (onDisk ? ", disk" : ", memory"));
    // Each comparison starts its own game and ends it: a game must not outlive main, whichever
    // comparisons a filter picks.
    struct Ends {
        fs::path data;
        ~Ends() {
            g_game.reset();
            std::error_code ignored;
            fs::remove_all(data, ignored);
        }
    } ends{data};
    const auto fail = [&](const std::string& message) { benchsupport::Fail(state, message); };
    g_game = std::make_unique<Game>(data);
    if (!g_game->ReachTheGame()) return fail("the game did not start: " + g_game->Error());
    auto* save = FeatureStorageUtils::Get<SaveFeature>();
    auto* notifications = dynamic_cast<sdk::notifications::DesktopNotificationsManager*>(sdk::notifications::Active());
    if (save == nullptr || notifications == nullptr) return fail("no save feature or notifications");
    if (state.range(0) == 1) {
        save->Save(std::nullopt, true);
        if (!MakeAdvanced()) return fail("the advanced game was not restored");
    }
    const auto subject = [&] {
        save->Save(std::nullopt, true);
        notifications->Flush();
    };
    subject();
    const std::string written = save->GameSaveFileText();
    const std::string base64 = written.substr(32);
    const Json document = *engine::ReadJson(Unbase64(base64)).value;
    if (Base64(InvariantNumber::DumpJson(document)) != base64)
        return fail("the floor does not write the same bytes");
    // The cloud copy's metadata line as the save writes it, the same in every save of the run.
    fs::path copy;
    for (const auto& entry : fs::recursive_directory_iterator(data / "cloud"))
        if (entry.path().filename() == "current.snapshot") copy = entry.path();
    const std::string copyText = FileText(copy);
    const size_t metaEnd = copyText.find('\n');
    if (metaEnd == std::string::npos || copyText.substr(metaEnd + 1) != written)
        return fail("the cloud copy does not hold the saved file");
    const std::string meta = copyText.substr(0, metaEnd + 1);
    const std::string notificationsText = FileText(notifications->File());
    const fs::path floorDir = data / "floor";
    fs::create_directories(floorDir);
    Replace(floorDir / "main.state", written, true);  // the folder synced once, as the save's first write
    const uint64_t fsyncsBefore = engine::FsyncCount();
    subject();
    const uint64_t fsyncs = engine::FsyncCount() - fsyncsBefore;
    state.counters["fsyncs_per_save"] = static_cast<double>(fsyncs);
    if (fsyncs != 2) return fail("a save made " + std::to_string(fsyncs) + " fsyncs; the floor makes 2");
    // The floor writes the notifications file when the save did since the floor last ran.
    uint64_t notificationWrites = notifications->FileWrites();
    // On disk both sides wait for their two fsyncs, which the shared disk makes slow and uneven:
    // more pairs; the save measures 1.15 to 1.27 times its floor, also at a load of 9. In memory
    // the ratio is the work of the game's save beyond the bytes' (every component's list, the
    // notification run, the cloud copy's checks, the data folder's guarded paths): a guard against
    // it growing, not a goal (2.9 to 3.7, 172-210 us against 53-60 us). Both sides write the
    // document with the same writer, so a cheaper writer makes the floor cheaper too.
    benchsupport::CompareToFloor(
        state, onDisk ? 1.5 : 5.0,
        [&] {
            const std::string b = Base64(InvariantNumber::DumpJson(document));
            const std::string file = Md5Upper(b + std::string(64, 'k')) + b;  // a constant and salt of 64 bytes
            Replace(floorDir / "main.state", file, false);
            Replace(floorDir / "cloud.snapshot", meta + file, false);
            if (notifications->FileWrites() != notificationWrites) {
                notificationWrites = notifications->FileWrites();
                ReplaceUnsynced(floorDir / "notifications.json", notificationsText);
            }
        },
        subject, {}, onDisk ? 3.0 : 0.4);
    state.counters["file_bytes"] = static_cast<double>(written.size());
}
// {0: the game just started, 1: the same game made advanced} x {0: memory, 1: disk}
BENCHMARK(BM_RealSaveAgainstFloor)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Apply(benchsupport::Comparison);

}  // namespace

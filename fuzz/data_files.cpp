// The files of the data folder that are read back at start: the preferences, the scheduled
// notifications and a copy in the desktop cloud folder. The first byte picks the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/gameservices/DesktopGameServices.h"
#include "platform/sdk/notifications/Notifications.h"

namespace fs = std::filesystem;

namespace {

// Each input wipes a folder private to this process, plants the bytes after the first as one
// stored file, and then starts the component that owns that file, so its start-up reading runs on
// arbitrary text. The path and the log level are set once, on the first call, and the process id
// keeps parallel runs apart.
const fs::path& Folder() {
    static const fs::path folder = [] {
        engine::SetLogMinimumPrintLevel(engine::LogLevel::Error);
        return fs::temp_directory_path() / ("delvmar-fuzz-data-" + std::to_string(::getpid()));
    }();
    return folder;
}

void Write(const fs::path& path, const std::string& text) {
    // An output stream creates no directories, so the parents must exist first. The temporary
    // stream closes at the end of its statement, which puts the text on disk before a reader opens
    // it.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // With no first byte there is nothing to choose by, and size - 1 below would wrap around.
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    switch (data[0] % 3) {
        case 0: {
            Write(Folder() / "prefs.json", rest);
            engine::EngineOptions options;
            options.dataDir = Folder();
            engine::Engine engine(options);
            (void)engine::PlayerPrefs::GetInt("sch");
            (void)engine::PlayerPrefs::GetString("plrId");
            // Setting a value after the reads gives Save a change to write over whatever the
            // planted file held.
            engine::PlayerPrefs::SetInt("sch", 3);
            if (!engine::PlayerPrefs::Save()) std::abort();
            break;
        }
        case 1: {
            Write(Folder() / sdk::notifications::DesktopNotificationsManager::kFileName, rest);
            // The clock is fixed at 1000 seconds, so the same input gives the same run whatever
            // the real time.
            sdk::notifications::DesktopNotificationsManager manager(
                Folder(), [] { return sdk::notifications::Seconds(std::chrono::seconds(1000)); });
            manager.ScheduleNotification(manager.CreateNotification());
            break;
        }
        default: {
            gameservices::DesktopGameServices services(Folder() / "cloud", "fuzz");
            services.SignIn(nullptr);
            // The path is asked of the service itself, so the snapshot must be planted after
            // construction and before the game is opened.
            Write(services.SavedGameDirectory("saveName") / "current.snapshot", rest);
            services.OpenSavedGame("saveName", gameservices::DataSource::ReadCacheOrNetwork,
                                   gameservices::ConflictPolicy::LongestPlaytime,
                                   [&](gameservices::Status, const gameservices::SavedGame& game) {
                                       services.ReadSavedGame(game, nullptr);
                                   });
            break;
        }
    }
    return 0;
}

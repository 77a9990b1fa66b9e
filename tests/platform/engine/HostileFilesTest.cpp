/*
 * Puts hostile content in the places where the engine keeps its files, such as links, deep
 * nesting, blocked staging paths and cut-off writes, and checks that it recovers without touching
 * what lies outside. The tests plant something, call the file functions or start an engine over
 * it, then compare modes, link status and contents. Victim and VictimFolder stand for the outside
 * targets and are checked at the end. Where the engine must meet the planted file at its start,
 * the fixture's engine is stopped first.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "platform/engine/Device.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// Builds balanced arrays with nothing inside: Deep(3) is "[[[]]]".
std::string Deep(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A missing or unreadable file gives an empty string, so comparing with a known text also proves
// that the file exists.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the caller goes on.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// lstat looks at a link itself and not at its target, so a link left in place would not pass for a
// file with the right mode. A missing path gives 0.
unsigned Mode(const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A file outside the data folder that a planted link points to; it must stay as it is.
struct Victim {
    fs::path path;
    explicit Victim(const fs::path& dir) : path(dir / "victim") {
        Write(path, "victim's own text");
        // Set explicitly so that the expected mode does not depend on the umask of whoever runs
        // the tests.
        fs::permissions(path, fs::perms(0644), fs::perm_options::replace);
    }
    void ExpectUntouched() const {
        EXPECT_EQ(Read(path), "victim's own text");
        EXPECT_EQ(Mode(path), 0644u);
    }
};

// A file size limit for the duration of a scope: writes past it fail like on a full disk.
struct FileSizeLimit {
    rlimit previous{};
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit; ignored, it lets
        // the write fail with an error the code can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal gets its default action back, so no write in between
    // can end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

}  // namespace

TEST(JsonReader, RefusesTextsNestedBeyondTheBoundBeforeParsing) {
    // The bound is inclusive: exactly this many levels pass and one more fails. An object counts
    // as a level too, so the object around Deep(limit - 1) reaches the bound without passing it.
    const size_t limit = engine::kJsonDepthLimit;
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {Deep(limit), true},
        {Deep(limit + 1), false},
        {Deep(100000), false},
        {std::string(100000, '{'), false},                           // unclosed as well
        {"[\"" + std::string(1000, '[') + "\"]", true},               // brackets in a text do not count
        {"[\"\\\"" + std::string(1000, '[') + "\"]", true},           // nor after an escaped quote
        {"{\"a\":" + Deep(limit - 1) + "}", true},
        {"", false},
        {"{\"a\":1", false},
        {"\"\xff\"", false},                                           // not UTF-8
    };
    for (const auto& c : cases) {
        auto read = engine::ReadJson(c.text);
        EXPECT_EQ(read.value.has_value(), c.accepted) << c.text.substr(0, 40);
        EXPECT_EQ(read.error.empty(), c.accepted) << read.error;
    }
    EXPECT_EQ(engine::ReadJson(Deep(100000)).error, "nested deeper than 256 levels");
    // The second argument replaces the default bound: 300 levels are refused under 256 but
    // accepted here.
    EXPECT_TRUE(engine::ReadJson(Deep(300), 300));
}

using HostileFiles = EngineTest;

TEST_F(HostileFiles, DeeplyNestedOrLinkedPreferencesAreSetAsideNeverFollowed) {
    // The engine from SetUp must be gone before the file is planted, because preferences are read
    // by the engine started below.
    engine_.reset();
    const fs::path data = dir_ / "data";
    Victim victim(dir_);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        fs::create_directories(data);
        // Clears what the first pass set aside, so the check for the corrupt file sees only this
        // pass's result.
        fs::remove(data / "prefs.json.corrupt");
        if (link) {
            fs::create_symlink(victim.path, data / "prefs.json");
        } else {
            Write(data / "prefs.json", "{\"a\":" + Deep(100000) + "}");
        }
        engine::LogCapture log;
        Start();
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(log.Contains("set aside"));
        // In the link pass the link itself was renamed; in the other pass a regular file was. A
        // copy of the target's text would fail here.
        EXPECT_EQ(fs::is_symlink(data / "prefs.json.corrupt"), link);
        PlayerPrefs::SetString("plrId", "p-1");
        EXPECT_TRUE(PlayerPrefs::Save());
        EXPECT_FALSE(fs::is_symlink(data / "prefs.json"));
        EXPECT_EQ(Mode(data / "prefs.json"), 0600u);
        Restart();
        EXPECT_EQ(PlayerPrefs::GetString("plrId"), "p-1");
        engine_.reset();
        // Frees the name for the next pass, since create_symlink throws when something already
        // stands there.
        fs::remove(data / "prefs.json");
    }
    victim.ExpectUntouched();
}

TEST_F(HostileFiles, AFailingPreferencesWriteIsRetriedWithAGrowingDelayAndLoggedOnce) {
    const fs::path data = engine::Paths::DataDir();
    const fs::path file = data / "prefs.json";
    // A folder that is not empty can be neither opened for writing nor removed by a plain unlink
    // or rmdir, so each attempt to stage the file fails until unblock.
    const auto block = [&] { fs::create_directories(data / "prefs.json.tmp" / "x"); };  // no staging file
    const auto unblock = [&] { fs::remove_all(data / "prefs.json.tmp"); };
    const auto frameAt = [&](double seconds) {
        clock_->Set(seconds);
        Frames(1);
    };
    block();
    engine::LogCapture log;
    PlayerPrefs::SetInt("coins", 3);
    // Failed attempts at 0, 1 and 3 s; frames in between do not try.
    for (double t : {0.0, 0.5, 1.0, 2.0, 2.9, 3.0, 5.0}) frameAt(t);
    // Three attempts failed, yet the message appears once: a lasting failure must not fill the
    // log.
    EXPECT_EQ(log.Count("PlayerPrefs: creating"), 1u);
    unblock();
    frameAt(6.9);
    EXPECT_FALSE(fs::exists(file));
    frameAt(7.0);  // 4 s after the third failure
    EXPECT_TRUE(fs::exists(file));
    // A success starts the delays over at one second.
    block();
    PlayerPrefs::SetInt("coins", 4);
    frameAt(8.0);
    unblock();
    frameAt(8.9);
    // The attempt at 8.0 failed and the next is due at 9.0, so the value from the earlier success
    // is still there. Had the delay stayed at 4 s, the write at 9.0 would not happen either.
    EXPECT_EQ(Read(file), R"({"coins":3})");
    frameAt(9.0);
    EXPECT_EQ(Read(file), R"({"coins":4})");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 4);
}

TEST_F(HostileFiles, AWriteCutShortLeavesTheOldFileAndNoStagingFile) {
    const fs::path file = dir_ / "doc.json";
    ASSERT_TRUE(engine::WriteFileAtomic(file, "old"));
    std::string error;
    {
        FileSizeLimit limit(4096);
        // The text is 65536 bytes against a limit of 4096, so the write stops partway. The old
        // file survives because the new bytes go to the staging file first.
        EXPECT_FALSE(engine::WriteFileAtomic(file, std::string(1 << 16, 'x'), dir_ / "doc.json.tmp", error));
    }
    // This is the system's text for the error a write past the size limit returns, so the cause
    // reaches the caller.
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(Read(file), "old");
    EXPECT_FALSE(fs::exists(dir_ / "doc.json.tmp"));
}

TEST_F(HostileFiles, LinksInDataFilePlacesAreReplacedOrMovedAsideWithTheirTargetsUntouched) {
    Victim victim(dir_);
    const fs::path data = engine::Paths::DataDir();
    std::string error;

    // Both the staging path and the destination are links to the victim: opening the first for
    // writing or writing through the second would change its text.
    fs::create_symlink(victim.path, data / "staged.tmp");
    fs::create_symlink(victim.path, data / "staged");
    EXPECT_TRUE(engine::WriteFileAtomic(data / "staged", "new", data / "staged.tmp", error)) << error;
    EXPECT_EQ(Read(data / "staged"), "new");
    EXPECT_FALSE(fs::is_symlink(data / "staged"));

    fs::create_symlink(victim.path, data / "log.jsonl");
    EXPECT_TRUE(engine::AppendToDataFile(data / "log.jsonl", "line\n", error)) << error;
    // Appending cannot simply replace the link as the atomic write does; it moves the link aside
    // and starts a new file under the old name.
    EXPECT_TRUE(fs::is_symlink(data / "log.jsonl.damaged"));
    EXPECT_EQ(Read(data / "log.jsonl"), "line\n");
    EXPECT_EQ(Mode(data / "log.jsonl"), 0600u);

    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    // The mode differs from the 0700 the engine gives its own folders, so a chmod that followed
    // the link would show up below.
    fs::permissions(outside, fs::perms(0755), fs::perm_options::replace);
    fs::create_directory_symlink(outside, data / "folder");
    EXPECT_TRUE(engine::EnsurePrivateDirectory(data / "folder", error)) << error;
    EXPECT_TRUE(fs::is_symlink(data / "folder.damaged"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(data / "folder")));
    EXPECT_EQ(Mode(data / "folder"), 0700u);
    EXPECT_EQ(Mode(outside), 0755u);

    fs::create_symlink(victim.path, data / "read");
    auto read = engine::ReadDataFile(data / "read");
    EXPECT_EQ(read.status, engine::DataFileStatus::NotAFile);
    EXPECT_TRUE(read.text.empty());
    victim.ExpectUntouched();
}

// A folder outside the data folder with one file of its own; a planted link points at it.
struct VictimFolder {
    fs::path path;
    explicit VictimFolder(const fs::path& dir) : path(dir / "victim-folder") {
        fs::create_directories(path / "inner");
        fs::permissions(path, fs::perms(0755), fs::perm_options::replace);
        Write(path / "inner" / "own", "own");
    }
    void ExpectUntouched() const {
        size_t entries = 0;
        for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) ++entries;
        // The two entries are the inner folder and its file. Anything created through a link would
        // be a third.
        EXPECT_EQ(entries, 2u);
        EXPECT_EQ(Read(path / "inner" / "own"), "own");
        EXPECT_EQ(Mode(path), 0755u);
    }
};

TEST_F(HostileFiles, NoFolderOfTheDataFolderIsEnteredThroughALink) {
    const fs::path data = engine::Paths::DataDir();
    VictimFolder victim(dir_);
    const struct {
        const char* planted;  // where the link (or a file) stands
        const char* wanted;   // the folder asked for
        bool file;
    } cases[] = {
        {"ovra", "ovra", false},
        {"ovra", "ovra/files/1_0/Resources", false},  // a link in the middle of the path
        {"ovra/files", "ovra/files/1_0", false},
        {"ovra/files/1_0", "ovra/files/1_0", false},
        {"BundleCache", "BundleCache/0123abcd", false},
        {"cloud", "cloud/account", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.planted + std::string(" for ") + c.wanted);
        // remove_all deletes a link without following it, so clearing the last round leaves the
        // victim's files alone.
        fs::remove_all(data / "ovra");
        fs::remove_all(data / "ovra.damaged");
        fs::remove_all(data / "BundleCache");
        fs::remove_all(data / "cloud");
        const fs::path planted = data / c.planted;
        // Folders above the planted entry are real ones, so only the planted name has to be moved
        // aside.
        fs::create_directories(planted.parent_path());
        if (c.file) {
            Write(planted, "a file");
        } else {
            fs::create_directory_symlink(victim.path, planted);
        }
        // Reading and writing through the link fails before the folder is fixed...
        const fs::path inside = planted / "inner" / "own";
        EXPECT_EQ(engine::ReadDataFile(inside).status, engine::DataFileStatus::NotAFile);
        // A negative descriptor means the open was refused. With O_CREAT, following the link would
        // have added a file to the victim folder and raised its entry count.
        EXPECT_LT(engine::OpenInDataFolder(planted / "new", O_WRONLY | O_CREAT), 0);
        engine::LogCapture log;
        std::string error;
        EXPECT_TRUE(engine::EnsureDataFolder(data / c.wanted, error)) << error;
        EXPECT_TRUE(log.Contains("moved aside"));
        EXPECT_TRUE(fs::is_symlink(planted.string() + ".damaged") || c.file);
        // symlink_status does not follow links, so a link that leads to a folder would fail this
        // check.
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(data / c.wanted)));
        EXPECT_EQ(Mode(data / c.wanted), 0700u);
        // ...and afterwards a write lands in the data folder.
        EXPECT_TRUE(engine::WriteFileAtomic(data / c.wanted / "f", "mine"));
        EXPECT_EQ(Read(data / c.wanted / "f"), "mine");
        victim.ExpectUntouched();
    }
}

TEST_F(HostileFiles, FilesBehindALinkedFolderAreNeitherReadNorWritten) {
    // The cache link has to be in place before the engine starts, because the engine sets up that
    // folder on its way up.
    engine_.reset();
    const fs::path data = dir_ / "data";
    VictimFolder victim(dir_);
    Victim file(dir_);
    fs::create_directories(data);
    // The cache folder is a link: the engine makes a real one and keeps the link aside.
    fs::create_directory_symlink(victim.path, data / "cache");
    Start();
    EXPECT_EQ(engine::Paths::CacheDir(), data / "cache");
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(data / "cache")));
    EXPECT_TRUE(fs::is_symlink(data / "cache.damaged"));

    fs::create_directory_symlink(victim.path, data / "linked");
    std::string error;
    // The append moves the link aside and builds real folders under the old name, so the write
    // after it lands in the data folder and not in the victim's file of the same name.
    EXPECT_TRUE(engine::AppendToDataFile(data / "linked" / "inner" / "log", "line\n", error)) << error;
    EXPECT_TRUE(engine::WriteFileAtomic(data / "linked" / "inner" / "own", "replaced"));
    EXPECT_EQ(Read(data / "linked" / "inner" / "own"), "replaced");
    EXPECT_TRUE(fs::is_symlink(data / "linked.damaged"));
    // Setting a file aside never renames inside a linked folder either.
    fs::create_directory_symlink(victim.path, data / "aside");
    // The link is moved, not the file behind it. The named path then leads nowhere, and the answer
    // is false although something was renamed.
    EXPECT_FALSE(engine::MoveAside(data / "aside" / "inner" / "own", ".damaged"));
    EXPECT_TRUE(fs::is_symlink(data / "aside.damaged"));
    victim.ExpectUntouched();
    file.ExpectUntouched();
    // A folder outside the data folder is reached as the caller gave it.
    EXPECT_TRUE(engine::EnsureDataFolder(victim.path / "inner", error)) << error;
    EXPECT_FALSE(engine::LiesInDataFolder(victim.path));
    EXPECT_TRUE(engine::LiesInDataFolder(data / "x"));
    // The data folder does not count as lying inside itself, and neither does a path that resolves
    // to it, such as the x/.. spelling below.
    EXPECT_FALSE(engine::LiesInDataFolder(data));
    // This resolves to a sibling whose name begins with the data folder's name, so comparing the
    // paths as plain strings would wrongly accept it.
    EXPECT_FALSE(engine::LiesInDataFolder(data / ".." / "data-other"));
    // Plain and unusual spellings of the same places answer alike.
    EXPECT_TRUE(engine::LiesInDataFolder(data / "cloud" / "account" / "saveName" / "current.snapshot"));
    EXPECT_TRUE(engine::LiesInDataFolder(data.string() + "//x"));
    EXPECT_TRUE(engine::LiesInDataFolder(data.string() + "/./x/"));
    EXPECT_FALSE(engine::LiesInDataFolder(data.string() + "/x/.."));
    EXPECT_FALSE(engine::LiesInDataFolder(data.string() + "/x/../../data-other/y"));
    EXPECT_FALSE(engine::LiesInDataFolder(data.string() + "-other/x"));
}

TEST_F(HostileFiles, AFreshDataFolderIsPrivate) {
    const fs::path data = dir_ / "data";
    // The engine is already running here: starting it creates no data folder, and the calls below
    // bring it into being.
    EXPECT_FALSE(fs::exists(data));
    PlayerPrefs::SetInt("sch", 3);
    engine::Device::UniqueIdentifier();
    // Setting a preference only marks it for saving; the frame writes the file.
    Frames(1);
    EXPECT_EQ(Mode(data), 0700u);
    EXPECT_EQ(Mode(data / "prefs.json"), 0600u);
    EXPECT_EQ(Mode(data / "device_id"), 0600u);
}

// Each replacement syncs what its kind of file needs, and all of them leave the new bytes in place,
// owner-only, with no staging file behind.
TEST_F(HostileFiles, AtomicWritesSyncWhatTheirKindNeeds) {
    struct Case {
        engine::FileSync sync;
        uint64_t fsyncs;  // the file, then its folder
    };
    // This folder is beside the engine's data folder, not in it, so the sync counts and the
    // owner-only mode are checked for an ordinary path.
    const fs::path data = dir_ / "sync";
    fs::create_directories(data);
    for (const Case c : {Case{engine::FileSync::Durable, 2}, Case{engine::FileSync::NewOrOld, 1},
                         Case{engine::FileSync::Unsynced, 0}}) {
        const fs::path file = data / ("file" + std::to_string(static_cast<int>(c.sync)));
        // The first write creates the file and the second replaces it; both must cost the same
        // number of syncs.
        for (const char* text : {"old", "new"}) {
            std::string error;
            // The counter keeps running across writes, so only the difference around one call says
            // what that call did.
            const uint64_t before = engine::FsyncCount();
            ASSERT_TRUE(engine::WriteFileAtomic(file, text, file.string() + ".tmp", error, c.sync)) << error;
            EXPECT_EQ(engine::FsyncCount() - before, c.fsyncs) << static_cast<int>(c.sync);
        }
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(Mode(file), 0600u);
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
}

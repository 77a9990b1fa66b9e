/*
 * Drives the file-backed desktop saved-game service against throwaway folders on the real file
 * system, and at the end the recording fake with its deferred answers. The helpers turn callbacks
 * into return values, so they need a service that answers before the call returns. A typical test
 * signs in, opens a name and then reads or commits through the handle which that open gave.
 * Several service objects on one folder stand for later processes or other users. Files and links
 * planted straight into a saved game's folder stand for other devices, damage or redirection, and
 * the tests check both the answer and what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/gameservices/DesktopGameServices.h"
#include "platform/sdk/gameservices/RecordingGameServices.h"

namespace fs = std::filesystem;
using namespace gameservices;

namespace {

// A fresh folder for each test, removed with all its content when the test's scope ends. Links
// planted by a test are deleted as links; remove_all does not go into their targets.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the final name over the six X characters, so it needs a writable buffer
        // and cannot take a literal.
        std::string pattern = (fs::temp_directory_path() / "delvmar-gs-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, which matters in a destructor:
        // an exception leaving it would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Opened {
    // Starts as a failure, so a callback that did not run cannot pass for a successful open.
    Status status = Status::IoError;
    SavedGame game;
};

Opened Open(IGameServices& services, const std::string& name) {
    Opened result;
    // The callback writes to a local by reference. It has to run before OpenSavedGame returns,
    // which is why this helper does not suit a service with deferred answers.
    services.OpenSavedGame(name, DataSource::ReadCacheOrNetwork, ConflictPolicy::LongestPlaytime,
                           [&](Status status, const SavedGame& game) {
                               result.status = status;
                               result.game = game;
                           });
    return result;
}

// The returned bytes alone do not tell an empty saved game from a failed read; pass statusOut
// where the difference matters.
std::string Read(IGameServices& services, const SavedGame& game, Status* statusOut = nullptr) {
    std::string data;
    services.ReadSavedGame(game, [&](Status status, const std::string& bytes) {
        if (statusOut) *statusOut = status;
        data = bytes;
    });
    return data;
}

// Commits with an empty description, which gives the same header fields as WriteSnapshotFile
// writes. The result starts as IoError for the case that no answer comes.
Status Commit(IGameServices& services, const SavedGame& game, const std::string& bytes, int64_t played) {
    Status result = Status::IoError;
    services.CommitSavedGame(game, bytes, {played, ""}, [&](Status status, const SavedGame&) { result = status; });
    return result;
}

bool SignIn(IGameServices& services) {
    bool result = false;
    services.SignIn([&](bool ok) { result = ok; });
    return result;
}

// Writes the on-disk form by hand: one line of JSON metadata, a newline, then the raw bytes up to
// the end of the file. Opening the stream truncates an existing file in place, so this also serves
// to rewrite a copy without replacing the file itself.
void WriteSnapshotFile(const fs::path& path, int64_t played, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << "{\"playedTimeMillis\":" << played << ",\"description\":\"\"}\n" << bytes;
}

}  // namespace

TEST(DesktopGameServices, AccountIdIsStablePerUserAndDiffersBetweenUsers) {
    TempDir dir;
    DesktopGameServices first(dir.path, "alice");
    DesktopGameServices again(dir.path, "alice");
    DesktopGameServices other(dir.path, "bob");
    EXPECT_EQ(first.AccountId(), "");  // not signed in yet
    ASSERT_TRUE(SignIn(first));
    ASSERT_TRUE(SignIn(again));
    ASSERT_TRUE(SignIn(other));
    EXPECT_EQ(first.AccountId(), again.AccountId());
    EXPECT_NE(first.AccountId(), other.AccountId());
    // With start position 0, rfind can match only at the beginning, so this checks the prefix. The
    // next check adds up its 8 characters and 32 more for the part that depends on the user.
    EXPECT_EQ(first.AccountId().rfind("desktop-", 0), 0u);
    EXPECT_EQ(first.AccountId().size(), 8u + 32u);

    // Without a user name the service falls back to the name of the current system user.
    DesktopGameServices osUser(dir.path);
    ASSERT_TRUE(SignIn(osUser));
    EXPECT_EQ(osUser.AccountId(), DesktopGameServices::AccountIdFor(DesktopGameServices::CurrentUserName()));
}

TEST(DesktopGameServices, CommitIsReadBackByANewProcessOfTheSameUserOnly) {
    TempDir dir;
    {
        DesktopGameServices services(dir.path, "alice");
        ASSERT_TRUE(SignIn(services));
        auto opened = Open(services, "saveName");
        ASSERT_EQ(opened.status, Status::Success);
        EXPECT_EQ(Read(services, opened.game), "");  // a new saved game is empty
        // The explicit length of 8 keeps the zero byte and the two letters after it. The newline
        // in the data checks that just the first newline of the file separates metadata from
        // content.
        ASSERT_EQ(Commit(services, opened.game, std::string("AB\ncd\0ef", 8), 4200), Status::Success);

        struct stat info {};
        // The mask drops the file type bits from st_mode and leaves the permissions: read and
        // write for the owner, nothing for others.
        ASSERT_EQ(::stat((services.SavedGameDirectory("saveName") / "current.snapshot").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_FALSE(fs::exists(services.SavedGameDirectory("saveName") / "current.snapshot.tmp"));
    }
    DesktopGameServices later(dir.path, "alice");
    ASSERT_TRUE(SignIn(later));
    auto opened = Open(later, "saveName");
    ASSERT_EQ(opened.status, Status::Success);
    EXPECT_EQ(opened.game.playedTimeMillis, 4200);
    EXPECT_EQ(Read(later, opened.game), std::string("AB\ncd\0ef", 8));

    // Same folder and same saved game name, but another account, so bob gets a new empty saved
    // game instead of alice's bytes.
    DesktopGameServices bob(dir.path, "bob");
    ASSERT_TRUE(SignIn(bob));
    EXPECT_EQ(Read(bob, Open(bob, "saveName").game), "");
}

TEST(DesktopGameServices, OpenKeepsTheCopyWithTheLongestPlayedTime) {
    TempDir dir;
    DesktopGameServices services(dir.path, "alice");
    ASSERT_TRUE(SignIn(services));
    auto opened = Open(services, "saveName");
    ASSERT_EQ(Commit(services, opened.game, "local", 1000), Status::Success);
    fs::path gameDir = services.SavedGameDirectory("saveName");
    // Copies under other names in the same folder compete with current.snapshot. Of 1000, 5000 and
    // 10 played milliseconds the 5000 wins, whatever the file is called.
    WriteSnapshotFile(gameDir / "other-device.snapshot", 5000, "from the other machine");
    WriteSnapshotFile(gameDir / "older.snapshot", 10, "older");

    auto resolved = Open(services, "saveName");
    ASSERT_EQ(resolved.status, Status::Success);
    EXPECT_EQ(resolved.game.playedTimeMillis, 5000);
    EXPECT_EQ(Read(services, resolved.game), "from the other machine");
    int snapshots = 0;
    // Adds one for each entry with the extension. Three copies lay here before the open, and
    // resolving the conflict leaves one.
    for (const auto& entry : fs::directory_iterator(gameDir)) snapshots += entry.path().extension() == ".snapshot";
    EXPECT_EQ(snapshots, 1);

    // The committed copy is kept on a tie and when the other copy played less.
    WriteSnapshotFile(gameDir / "tie.snapshot", 5000, "tie");
    EXPECT_EQ(Read(services, Open(services, "saveName").game), "from the other machine");
}

// A copy this process wrote and nobody touched since is not read again; any change to it or to its
// folder is, so a longer game written meanwhile still wins the next open.
TEST(DesktopGameServices, AnUnchangedOwnCopyIsNotReadAgainAndEveryChangeIsSeen) {
    // One way to disturb the folder, and the played time and bytes the next open must then give. A
    // played time of 0 marks the case where no copy is left.
    struct Case {
        const char* what;
        std::function<void(const fs::path& gameDir)> change;
        int64_t played;
        const char* data;
    };
    const std::vector<Case> cases = {
        {"another device's copy beside it",
         [](const fs::path& d) { WriteSnapshotFile(d / "other-device.snapshot", 9000, "other"); }, 9000, "other"},
        {"the copy replaced by a rename",
         [](const fs::path& d) {
             // Written first under a name without the snapshot extension and then renamed, so the
             // path suddenly leads to a different file.
             WriteSnapshotFile(d / "incoming", 9000, "renamed");
             fs::rename(d / "incoming", d / "current.snapshot");
         },
         9000, "renamed"},
        {"the copy rewritten in place, another size",
         [](const fs::path& d) { WriteSnapshotFile(d / "current.snapshot", 9000, "rewritten, longer"); }, 9000,
         "rewritten, longer"},
        {"the copy rewritten in place, the same size",
         [](const fs::path& d) {
             // The size gives nothing away here: 1000 and 9000 both have four digits, local and
             // LOCAL five letters. The old time is taken before the rewrite, so that the new one
             // can be set exactly one second later.
             const auto when = fs::last_write_time(d / "current.snapshot");
             WriteSnapshotFile(d / "current.snapshot", 9000, "LOCAL");
             // As another writer's clock would show it (within one tick of the kernel's clock the
             // time alone cannot tell).
             fs::last_write_time(d / "current.snapshot", when + std::chrono::seconds(1));
         },
         9000, "LOCAL"},
        {"the copy deleted", [](const fs::path& d) { fs::remove(d / "current.snapshot"); }, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DesktopGameServices services(dir.path, "alice");
        ASSERT_TRUE(SignIn(services));
        ASSERT_EQ(Commit(services, Open(services, "saveName").game, "local", 1000), Status::Success);
        const fs::path gameDir = services.SavedGameDirectory("saveName");
        // Confirms that the service writes the same header layout as WriteSnapshotFile. The
        // same-size case above depends on it.
        ASSERT_EQ(fs::file_size(gameDir / "current.snapshot"),
                  std::string("{\"playedTimeMillis\":1000,\"description\":\"\"}\nlocal").size());

        // Unchanged since this process committed it: answered from what it wrote.
        const uint64_t reads = services.CopiesRead();
        auto again = Open(services, "saveName");
        ASSERT_EQ(again.status, Status::Success);
        EXPECT_EQ(again.game.playedTimeMillis, 1000);
        EXPECT_EQ(Read(services, again.game), "local");
        // Neither the open nor the read of the content touched the file.
        EXPECT_EQ(services.CopiesRead(), reads);

        c.change(gameDir);
        auto changed = Open(services, "saveName");
        ASSERT_EQ(changed.status, Status::Success);
        EXPECT_EQ(changed.game.playedTimeMillis, c.played);
        EXPECT_EQ(Read(services, changed.game), c.data);
        // One read suffices in each case. With another device's copy beside it, the unchanged own
        // copy still is not read again.
        EXPECT_EQ(services.CopiesRead(), reads + 1);

        // What that open read is kept in turn.
        EXPECT_EQ(Open(services, "saveName").game.playedTimeMillis, c.played);
        // A copy that was read is remembered, so the second open adds nothing and the count stays
        // at reads + 1. With the copy deleted there is nothing to remember: each open counts once
        // more, which gives reads + 2.
        EXPECT_EQ(services.CopiesRead(), reads + (c.played == 0 ? 2 : 1));
    }
}

TEST(DesktopGameServices, DamagedCopyIsSetAsideAndTheSavedGameStaysUsable) {
    TempDir dir;
    DesktopGameServices services(dir.path, "alice");
    ASSERT_TRUE(SignIn(services));
    fs::path gameDir = services.SavedGameDirectory("saveName");
    fs::create_directories(gameDir);
    std::ofstream(gameDir / "current.snapshot") << "not a snapshot";

    engine::LogCapture log;
    auto opened = Open(services, "saveName");
    ASSERT_EQ(opened.status, Status::Success);
    // The damaged bytes are kept under a new name, not deleted, and the open still succeeds with
    // an empty saved game.
    EXPECT_TRUE(fs::exists(gameDir / "current.snapshot.damaged"));
    EXPECT_TRUE(log.Contains("damaged copy set aside"));
    EXPECT_EQ(Read(services, opened.game), "");
    EXPECT_EQ(Commit(services, opened.game, "fresh", 1), Status::Success);
    EXPECT_EQ(Read(services, Open(services, "saveName").game), "fresh");
}

TEST(DesktopGameServices, LinksInTheCloudFolderAndDeepMetadataAreDamagedCopiesNeverFollowed) {
    TempDir dir;
    const fs::path victim = dir.path / "victim";
    const fs::path outside = dir.path / "outside";
    std::ofstream(victim) << "victim's own text";
    // Modes are set explicitly so the umask has no say. They differ from the owner-only modes the
    // service gives its own files, so a permission change made through a link would show at the
    // end.
    fs::permissions(victim, fs::perms(0644), fs::perm_options::replace);
    fs::create_directories(outside);
    fs::permissions(outside, fs::perms(0755), fs::perm_options::replace);
    const fs::path cloud = dir.path / "cloud";
    fs::create_directory_symlink(outside, cloud);

    DesktopGameServices services(cloud, "alice");
    ASSERT_TRUE(SignIn(services));
    // Signing in is enough to move the linked cloud folder aside and put a real, owner-only folder
    // in its place, before a saved game is opened.
    EXPECT_TRUE(fs::is_symlink(dir.path / "cloud.damaged"));
    EXPECT_FALSE(fs::is_symlink(cloud));
    EXPECT_EQ(fs::status(cloud).permissions(), fs::perms::owner_all);
    const fs::path gameDir = services.SavedGameDirectory("saveName");
    fs::create_directories(gameDir);
    fs::create_symlink(victim, gameDir / "current.snapshot");
    // The metadata line is 100000 nested arrays, deep enough to exhaust the stack of a parser that
    // recurses without a limit.
    std::ofstream(gameDir / "deep.snapshot") << std::string(100000, '[') << "\nbytes";

    auto opened = Open(services, "saveName");
    ASSERT_EQ(opened.status, Status::Success);
    EXPECT_TRUE(fs::is_symlink(gameDir / "current.snapshot.damaged"));
    EXPECT_TRUE(fs::exists(gameDir / "deep.snapshot.damaged"));
    EXPECT_EQ(Read(services, opened.game), "");
    EXPECT_EQ(Commit(services, opened.game, "fresh", 1), Status::Success);
    EXPECT_EQ(Read(services, Open(services, "saveName").game), "fresh");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0755));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim's own text");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
}

TEST(DesktopGameServices, InTheDataFolderNoFolderOnTheWayToASavedGameIsALink) {
    TempDir dir;
    engine::EngineOptions options;
    options.dataDir = dir.path / "data";
    // Constructed for its dataDir option, under which the cloud folder then lies. As an earlier
    // local it outlives the service.
    engine::Engine engine(options);
    const fs::path outside = dir.path / "outside";
    fs::create_directories(outside);
    DesktopGameServices services(dir.path / "data" / "cloud", "alice");
    // The path is available before sign-in. Its parent is the account's folder, so the loop can
    // plant a link at either of the two levels.
    const fs::path account = services.SavedGameDirectory("saveName").parent_path();
    for (const fs::path& planted : {account, account / "saveName"}) {
        SCOPED_TRACE(planted.filename().string());
        // Clears the links and saves of the previous round; the sign-in that follows has to build
        // the folders again.
        fs::remove_all(dir.path / "data" / "cloud");
        ASSERT_TRUE(SignIn(services));
        // Planted after the sign-in: the account folder is then a folder on the way.
        fs::remove_all(planted);
        fs::create_directory_symlink(outside, planted);
        auto opened = Open(services, "saveName");
        ASSERT_EQ(opened.status, Status::Success);
        EXPECT_EQ(Commit(services, opened.game, "mine", 1), Status::Success);
        EXPECT_TRUE(fs::is_symlink(planted.string() + ".damaged"));
        EXPECT_FALSE(fs::is_symlink(planted));
        EXPECT_EQ(Read(services, Open(services, "saveName").game), "mine");
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST(DesktopGameServices, RefusesWhatItCannotDo) {
    TempDir dir;
    DesktopGameServices services(dir.path, "alice");
    // Not signed in.
    EXPECT_EQ(Open(services, "saveName").status, Status::NotSignedIn);
    // A handle made by hand, not obtained from an open. Signed out it is refused with NotSignedIn,
    // so that check comes before the one for unopened games, which the same handle meets further
    // down.
    SavedGame handle;
    handle.fileName = "saveName";
    EXPECT_EQ(Commit(services, handle, "x", 0), Status::NotSignedIn);

    ASSERT_TRUE(SignIn(services));
    // Names that would leave the account's folder or are not plain names.
    for (const char* name : {"", "..", "../escape", "a/b", ".hidden", "a b"}) {
        EXPECT_EQ(Open(services, name).status, Status::InvalidName) << name;
    }
    // Where "../escape" would land if it were joined to an account folder directly under the root.
    EXPECT_FALSE(fs::exists(dir.path / "escape"));
    // Read or commit of a saved game that was never opened.
    handle.fileName = "neverOpened";
    // Starts as Success, the opposite of the helpers, because a refusal is expected here and a
    // missing answer must not look like one.
    Status status = Status::Success;
    Read(services, handle, &status);
    EXPECT_EQ(status, Status::NotOpened);
    EXPECT_EQ(Commit(services, handle, "x", 0), Status::NotOpened);

    services.SignOut();
    EXPECT_FALSE(services.IsSignedIn());
    EXPECT_EQ(services.AccountId(), "");
}

TEST(RecordingGameServices, DeferredAnswersWaitForDeliveryAndCallsAreRecorded) {
    RecordingGameServices fake;
    fake.deferred = true;
    bool signedIn = false;
    fake.SignIn([&](bool ok) { signedIn = ok; });
    EXPECT_FALSE(signedIn);
    EXPECT_EQ(fake.DeliverPending(), 1u);
    EXPECT_TRUE(signedIn);

    Status committed = Status::IoError;
    fake.OpenSavedGame("saveName", DataSource::ReadCacheOrNetwork, ConflictPolicy::LongestPlaytime,
                       [&](Status, const SavedGame& game) {
                           // The commit is issued from inside the open's answer, so its own answer
                           // joins the queue while that queue is being delivered. The captured
                           // locals must live until then.
                           fake.CommitSavedGame(game, "text", {77, ""}, [&](Status s, const SavedGame&) { committed = s; });
                       });
    fake.DeliverPending();  // also runs the commit's answer queued while delivering
    EXPECT_EQ(committed, Status::Success);
    EXPECT_EQ(fake.Data("saveName"), "text");
    EXPECT_EQ(fake.PlayedTimeMillis("saveName"), 77);
    ASSERT_EQ(fake.CallsOf("Commit").size(), 1u);
    EXPECT_EQ(fake.CallsOf("Commit")[0].bytes, "text");
}

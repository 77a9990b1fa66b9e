/*
 * Runs the SDK's file updates end to end against a fake backend: a test packs a zip, signs it,
 * scripts the version check to point at it, starts the SDK, then looks at the active version, the
 * files on disk and the requests sent. The scripted answer has to be in place before the start
 * that reads it. The data folder, the backend's request log and the configuration outlive a
 * restart, while the session does not, so a second start sees what the first one left on disk.
 * Expected download counts are therefore running totals within a test.
 */
#include <filesystem>
#include <fstream>

#include "backend/ovra/Files.h"
#include "foundation/core/Security.h"
#include "platform/archive/Zip.h"
#include "platform/engine/Application.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using archive::ZipWriter;
using fixtures::Answer;
using Korvel::Utils::Security;

class OvraFiles : public OvraWorld {
protected:
    using Entries = std::vector<ZipWriter::File>;
    // The hash sits beside the url so that a test can spoil either one before passing the struct
    // to Answer(); path is the local copy, used for its size.
    struct Served {
        std::string url, hash, path;
    };
    // Raised before it is used, so the first archive is /a1.zip. A fresh name per archive keeps an
    // earlier one from being overwritten.
    int archives = 0;

    // Writes the archive and serves it; the hash signs it with the secret.
    Served Serve(const Entries& entries, const std::string& randKey = "k1") {
        // Downloads() counts request paths that begin with "/a", so a renamed archive has to keep
        // that prefix to be counted.
        const std::string name = "/a" + std::to_string(++archives) + ".zip";
        const std::string path = (dir.path / name.substr(1)).string();
        std::string error;
        EXPECT_TRUE(ZipWriter::Write(path, entries, error)) << error;
        backend.server.Always(name, Answer::Text(200, *engine::ReadFile(path), "application/zip"));
        return {backend.server.Url(name), Signature(randKey, path), path};
    }
    // The result begins with the random key and a dash: with "k1" the first three characters are
    // "k1-", which the "hash without a dash" case cuts off. If hashing fails the text is empty.
    static std::string Signature(const std::string& randKey, const fs::path& file) {
        return Security::GetMD5Hash(randKey, kSecret, file.string()).value_or("");
    }
    // The entry lies under Resources/, the folder that GetFile() names are relative to, so it is
    // read back as plain "config.json".
    static Entries Config(const std::string& text) { return {{"Resources/config.json", text}}; }
    // With the default empty list the answer signs none of the installed files. This method shares
    // its name with the Answer type; before "::" the compiler looks up types and namespaces and
    // skips functions, so Answer::Envelope still means the type.
    void Answer(int version, int group, const Served& served, Json list = Json::array(), Json q = Json::object()) {
        q["files"] = {{"version", version}, {"player_group", group}, {"hash", served.hash}, {"zip", served.url},
                      {"resources_list", std::move(list)}};
        backend.server.Always("/version/check", Answer::Envelope({{"q", q}}));
    }
    // Version 1 of group 0 gives files/1_0/Resources under the SDK's folder; parent_path() of the
    // result is the version's own folder.
    fs::path Resources(int version, int group) const {
        return OvraDir() / "files" / (std::to_string(version) + "_" + std::to_string(group)) / "Resources";
    }
    // A list entry signing the file as the backend packed it (before the device encodes it).
    Json Listed(const std::string& name, const std::string& packed) const {
        const fs::path file = dir.path / ("packed-" + name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Signature() reads it below.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << packed;
        return {{"filename", name}, {"hash", Signature("r9", file)}};
    }
    std::pair<int, int> Active() const {
        const auto& v = Manager()->FilesState()->activeVersion;
        return {v.Number(), v.Group()};
    }
    // Counts from the start of the test, since the backend belongs to the fixture and survives
    // Restart().
    size_t Downloads() const {
        size_t n = 0;
        for (const auto& path : backend.Paths()) n += path.rfind("/a", 0) == 0 ? 1 : 0;
        return n;
    }
    // Downloaded archives lying in the cache folder.
    size_t ArchivesInCache() const {
        size_t n = 0;
        // With an error code a missing cache folder counts as zero archives instead of throwing.
        std::error_code ec;
        for (fs::directory_iterator it(dir.path / "cache", ec), end; !ec && it != end; it.increment(ec))
            n += it->path().filename().string().rfind("ovra_archive_", 0) == 0 ? 1 : 0;
        return n;
    }
    // Nothing held in memory survives this, so the new start works from the state file and folders
    // on disk. It also serves as a test's first start.
    StartOutcome StartAgain() {
        Pause();
        Restart();
        return Start();
    }
};

// The totals run 1, 2, 3, 3, 4: 0/0 has no files yet, 2/0 is newer, 1/1 is lower but of another
// group, the repeated 1/1 matches its list, and 1/0 changes the group back.
TEST_F(OvraFiles, AnswersInstallTheNewestVersionOnlyWhenItIsNewerOrOfAnotherGroupOrTheFilesAreGone) {
    struct Case {
        int version, group;
        bool listInstalled;  // the list signs the files already on the device
        size_t downloads;
        std::pair<int, int> active;
    };
    // A first start holds 0/0 without files, so even version 0 downloads.
    for (const Case& c : {Case{0, 0, false, 1, {0, 0}}, Case{2, 0, false, 2, {2, 0}}, Case{1, 1, false, 3, {1, 1}},
                          Case{1, 1, true, 3, {1, 1}}, Case{1, 0, false, 4, {1, 0}}}) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.group));
        // Gives each version its own content: 1/1 holds {"v":11} and 1/0 holds {"v":10}, so
        // reading the file shows which one is served.
        const std::string text = "{\"v\":" + std::to_string(c.version * 10 + c.group) + "}";
        auto served = Serve(Config(text));
        Json list = Json::array();
        if (c.listInstalled) list.push_back(Listed("config.json", text));
        Answer(c.version, c.group, served, list);
        // Serve() has already raised the counter, so 1 means the first pass, where SetUp's session
        // has not been started yet.
        auto outcome = archives == 1 ? Start() : StartAgain();
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(Downloads(), c.downloads);
        EXPECT_EQ(Active(), c.active);
        if (!c.listInstalled) {
            EXPECT_EQ(OVRA::GetFile("config.json"), text);
        }
    }
    // The last check went out before its answer was applied, so it reports 1/1, the version held
    // until then, although 1/0 is active now.
    EXPECT_EQ(backend.To("/version/check").back().Field("ver"), "1");
    EXPECT_EQ(backend.To("/version/check").back().Field("player_group"), "1");
}

TEST_F(OvraFiles, ALowerNumberInTheSameGroupTestsThatVersionsFolder) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    auto first = Start();
    ASSERT_TRUE(first.ok) << first.code << " " << first.message;
    Answer(2, 0, Serve(Config("{\"v\":2}")));
    ASSERT_TRUE(StartAgain().ok);
    // Version 1's folder is still there and matches: nothing changes.
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({Listed("config.json", "{\"v\":1}")}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(Active(), std::make_pair(2, 0));
    // A third archive was on offer, but the listed signature matched the file in 1_0, so it was
    // not fetched.
    EXPECT_EQ(Downloads(), 2u);
    // It no longer matches: version 1 is installed again.
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({{{"filename", "config.json"}, {"hash", "r9-0000"}}}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(Active(), std::make_pair(1, 0));
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
}

// Each case begins with 1/0 active and must leave it so, which lets the next case start from the
// same state.
TEST_F(OvraFiles, AFailedInstallKeepsTheActiveFilesAndVersion) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    // Counted from files/2_0, four steps up lead through files, ovra and data to this folder, so
    // the dot-dot entry aims at this very file.
    const auto outside = dir.path / "outside.json";
    struct Case {
        const char* name;
        std::function<void()> script;
        int64_t code;
        // Empty means the message is not compared, just the code.
        std::string message;
    };
    // The archive is signed correctly here. The first two cases then spoil the hash; the entry
    // cases leave it valid, so their refusal comes from the entries themselves.
    auto bad = [&](Entries entries) { return Serve(entries); };
    // The scripts are stored and run one by one in the loop. Run while the array is built, they
    // would replace each other's answer to the version check.
    const Case cases[] = {
        {"signature", [&] { auto s = bad(Config("{\"v\":2}")); s.hash = "k1-0123"; Answer(2, 0, s); },
         10, Korvel::OVRA::Modules::Files::FilesModule::kHashMismatch},
        {"hash without a dash", [&] { auto s = bad(Config("{\"v\":2}")); s.hash = s.hash.substr(3); Answer(2, 0, s); },
         10, Korvel::OVRA::Modules::Files::FilesModule::kHashMismatch},
        {"dot-dot entry", [&] { Answer(2, 0, bad({{"Resources/a.json", "{}"}, {"../../../../outside.json", "x"}})); }, 11, ""},
        {"absolute entry", [&] { Answer(2, 0, bad({{"/" + outside.string(), "x"}})); }, 11, ""},
        {"link entry", [&] { Answer(2, 0, bad({{"Resources/link.json", outside.string(), true}})); }, 11, ""},
        // The check fails (the file was changed), then the download fails.
        {"download after a failed check",
         [&] {
             // Same version and group as the active one, so the wrong listed hash is what causes a
             // download. The installed files must survive its failure.
             auto s = bad(Config("{\"v\":1}"));
             s.url = backend.server.Url("/missing.zip");
             Answer(1, 0, s, Json::array({{{"filename", "config.json"}, {"hash", "r9-0000"}}}));
         },
         404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        auto outcome = StartAgain();
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.code, c.code) << outcome.message;
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.message, c.message);
        }
        EXPECT_EQ(Active(), std::make_pair(1, 0));
        EXPECT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
        // symlink_status does not follow links, so even a link whose target is missing would be
        // noticed here.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        EXPECT_FALSE(fs::exists(Resources(2, 0).parent_path()));
        EXPECT_EQ(ArchivesInCache(), 0u);
    }
}

TEST_F(OvraFiles, NoArchiveStaysInTheCacheAfterItsInstallOrALaterStart) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    EXPECT_EQ(ArchivesInCache(), 0u);
    auto refused = Serve(Config("{\"v\":2}"));
    refused.hash = "k1-0123";
    Answer(2, 0, refused);
    EXPECT_EQ(StartAgain().code, 10);
    EXPECT_EQ(ArchivesInCache(), 0u);
    // An earlier run stopped between the download and the install.
    Pause();
    Restart();
    // Planted after the new engine is made but before the SDK starts. The name carries the prefix
    // that ArchivesInCache() looks for.
    std::ofstream(dir.path / "cache" / "ovra_archive_3.tmp") << std::string(4096, 'z');
    std::ofstream(dir.path / "cache" / "other.tmp") << "kept";
    // The list matches the installed file, so this start has no archive to install, and the
    // leftover must go without one.
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({Listed("config.json", "{\"v\":1}")}));
    ASSERT_TRUE(Start().ok);
    EXPECT_EQ(ArchivesInCache(), 0u);
    EXPECT_TRUE(fs::exists(dir.path / "cache" / "other.tmp"));
}

// The limit is inclusive: one byte below the archive's size refuses it, exactly its size lets it
// through.
TEST_F(OvraFiles, AnArchiveOverTheSettingsLimitIsRefusedAndLeavesNoFile) {
    const auto served = Serve(Config("{\"v\":1}"));
    const auto size = static_cast<int64_t>(fs::file_size(served.path));
    Answer(1, 0, served);
    configuration.maxArchiveBytes = size - 1;
    auto refused = Start();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "The answer is too large");
    EXPECT_EQ(ArchivesInCache(), 0u);
    // A refused first download leaves the 0/0 of a device without files, so the next start asks
    // for the archive again.
    EXPECT_EQ(Active(), std::make_pair(0, 0));
    configuration.maxArchiveBytes = size;
    EXPECT_TRUE(StartAgain().ok);
    EXPECT_EQ(Active(), std::make_pair(1, 0));
}

TEST_F(OvraFiles, AnUnchangedVersionIsNotDownloadedAgainWhetherItsFilesAreEncodedOrNot) {
    const std::string text = "{\"v\":1}";
    for (bool encrypted : {true, false}) {
        SCOPED_TRACE(encrypted);
        configuration.encryptionFiles = encrypted;
        const size_t before = Downloads();
        // The backend signs the files it packed; the device may keep them encoded.
        Answer(1, 0, Serve(Config(text)), Json::array({Listed("config.json", text)}));
        ASSERT_TRUE(StartAgain().ok);
        EXPECT_EQ(Downloads(), before + 1);
        const std::string onDisk = engine::ReadFile(Resources(1, 0) / "config.json").value_or("");
        // The two sides are equal when the file is plain and encoding is off, or when it differs
        // from the text and encoding is on.
        EXPECT_EQ(onDisk == text, !encrypted);
        for (int start = 0; start < 2; ++start) ASSERT_TRUE(StartAgain().ok);
        EXPECT_EQ(Downloads(), before + 1);
        EXPECT_EQ(OVRA::GetFile("config.json"), text);
        // A changed file (or one whose tag no longer matches) is fetched again.
        std::ofstream(Resources(1, 0) / "config.json", std::ios::trunc) << (encrypted ? onDisk.substr(1) : "{}");
        ASSERT_TRUE(StartAgain().ok);
        EXPECT_EQ(Downloads(), before + 2);
        EXPECT_EQ(OVRA::GetFile("config.json"), text);
        Pause();
        // Both passes use version 1/0. Without removing the SDK's folder the second would find the
        // first one's files and break the count of one download.
        RestartFresh();
    }
}

TEST_F(OvraFiles, ACheckAnsweredWhileAnArchiveIsOnItsWayOrBeingInstalledIsRefused) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    auto* files = Manager()->FilesModule();
    ASSERT_NE(files, nullptr);
    // Lies outside the "/a" prefix, so its requests are counted with To() instead of Downloads().
    const std::string slowName = "/slow.zip";
    {
        std::string error;
        const std::string path = (dir.path / "slow.zip").string();
        ASSERT_TRUE(ZipWriter::Write(path, Config("{\"v\":2}"), error)) << error;
        // The delay keeps the first archive on its way while the second check is made.
        backend.server.Always(slowName, Answer::Text(200, *engine::ReadFile(path), "application/zip").Delayed(std::chrono::milliseconds(300)));
    }
    // Has the shape the backend would send, but goes straight to the module. The signature is
    // valid for each version, so a refusal cannot come from the hash.
    auto answer = [&](int version, const std::string& url) {
        const std::string path = (dir.path / "slow.zip").string();
        return Json{{"q", {{"files", {{"version", version}, {"player_group", 0}, {"hash", Signature("k1", path)}, {"zip", url}}}}}};
    };
    // firstDone is 0 while waiting, 1 after success and -1 after failure, so the wait below ends
    // either way.
    int firstDone = 0, secondCalls = 0;
    files->ForceVersionCheckForServerData(answer(2, backend.server.Url(slowName)), [&] { ++firstDone; },
                                          [&](int64_t, const std::string&) { firstDone = -1; });
    // The flag is already set when the call returns, before a frame has run; the second check
    // relies on that.
    ASSERT_TRUE(files->State().isUpdating);
    files->ForceVersionCheckForServerData(answer(3, backend.server.Url(slowName)), [&] { ++secondCalls; },
                                          [&](int64_t, const std::string&) { ++secondCalls; });
    ASSERT_TRUE(session->FramesUntil([&] { return firstDone != 0; }));
    session->Settle(5);
    EXPECT_EQ(firstDone, 1);
    // A refused check is dropped silently: neither its success nor its failure callback runs.
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(backend.To(slowName).size(), 1u);
    EXPECT_EQ(Active(), std::make_pair(2, 0));
    // While an archive is being installed a check is refused the same way.
    files->State().isProcessingArchive = true;
    files->ForceVersionCheckForServerData(answer(4, backend.server.Url(slowName)), [&] { ++secondCalls; },
                                          [&](int64_t, const std::string&) { ++secondCalls; });
    files->State().isProcessingArchive = false;
    session->Settle(5);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(backend.To(slowName).size(), 1u);
}

TEST_F(OvraFiles, ALinkInThePlaceOfTheSdksFoldersIsMovedAsideAndItsTargetLeftAlone) {
    const fs::path victim = dir.path / "victim";
    fs::create_directories(victim / "Resources");
    std::ofstream(victim / "Resources" / "config.json") << "{\"planted\":1}";
    std::ofstream(victim / "state.dic") << "victim's own";
    // Counts Resources, its config.json and state.dic, three in all, so a file added to or removed
    // from the target changes the number.
    auto victimEntries = [&] {
        size_t n = 0;
        for (auto it = fs::recursive_directory_iterator(victim); it != fs::recursive_directory_iterator(); ++it) ++n;
        return n;
    };
    // The whole SDK folder is a link: the SDK makes its own and never writes into the target.
    session.reset();
    fs::create_directories(dir.path / "data");
    fs::create_directory_symlink(victim, OvraDir());
    session = std::make_unique<Session>(dir.path, defaults, extraFeatures);
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    EXPECT_TRUE(fs::is_symlink(dir.path / "data" / "ovra.damaged"));
    // Asked without following links, so a link to a folder would not pass as the SDK's own folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(OvraDir())));
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
    Pause();
    Restart();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(StateFile())));
    // A version's folder is a link to planted files: they are neither served nor signed.
    const fs::path version = Resources(1, 0).parent_path();
    fs::remove_all(version);
    fs::create_directory_symlink(victim, version);
    // The list signs the planted text, so a check that read through the link would pass and serve
    // it. Getting {"v":1} back shows the archive was installed instead.
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({Listed("config.json", "{\"planted\":1}")}));
    ASSERT_TRUE(Start().ok);
    EXPECT_TRUE(fs::is_symlink(version.string() + ".damaged"));
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
    EXPECT_EQ(victimEntries(), 3u);
    EXPECT_EQ(engine::ReadFile(victim / "state.dic"), "victim's own");
    EXPECT_EQ(engine::ReadFile(victim / "Resources" / "config.json"), "{\"planted\":1}");
}

// The start itself still succeeds; the failed check shows as one more download, even though
// version 1/0 is already installed.
TEST_F(OvraFiles, AListedNameThatIsAbsoluteOrClimbsOutFailsTheCheck) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    std::ofstream(dir.path / "data" / "ovra" / "files" / "x.json") << "{}";
    for (const std::string name : {"../x.json", "/etc/hostname"}) {
        SCOPED_TRACE(name);
        const size_t before = Downloads();
        Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({{{"filename", name}, {"hash", "r9-x"}}}));
        ASSERT_TRUE(StartAgain().ok);
        EXPECT_EQ(Downloads(), before + 1);
    }
}

// An encoded file is a 32-character tag followed by the Base64 of its text. "notes" becomes
// "bm90ZXM=", 8 characters, so that file holds 40.
TEST_F(OvraFiles, FilesAreKeptEncodedByNameAndAChangedCharacterServesNone) {
    Answer(1, 0,
           Serve({{"Resources/config.json", "{\"c\":1}"}, {"Resources/config.json.meta", "meta"},
                  {"Resources/notes.jsonx", "notes"}, {"Resources/plain.txt", "plain"}}));
    configuration.encryptionFiles = true;
    ASSERT_TRUE(Start().ok);
    const auto res = Resources(1, 0);
    auto onDisk = [&](const char* name) { return engine::ReadFile(res / name).value_or(""); };
    EXPECT_EQ(onDisk("config.json.meta"), "meta");
    EXPECT_EQ(onDisk("plain.txt"), "plain");
    for (const char* name : {"config.json", "notes.jsonx"}) {
        const std::string text = onDisk(name);
        ASSERT_GT(text.size(), 32u) << name;
        EXPECT_EQ(text.substr(32), Security::ToBase64(name == std::string("config.json") ? "{\"c\":1}" : "notes"));
        // The tag is the upper-case MD5 of the Base64 text with the salt appended, not of the
        // plain text.
        EXPECT_EQ(text.substr(0, 32), Security::GetMD5Hash(text.substr(32) + configuration.filesTagSalt,
                                                           Security::MD5Format::upper));
    }
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"c\":1}");
    EXPECT_EQ(OVRA::GetFile("notes.jsonx"), "notes");
    EXPECT_EQ(OVRA::GetFile("plain.txt"), "plain");
    EXPECT_EQ(OVRA::DecodeFile(onDisk("config.json")), "{\"c\":1}");

    std::string changed = onDisk("config.json");
    // {"c":1} encodes to 12 characters after the tag, so index 40 is the ninth of them. The tag
    // stays as it was and no longer fits the data.
    changed[40] = changed[40] == 'A' ? 'B' : 'A';
    std::ofstream(res / "config.json", std::ios::trunc) << changed;
    EXPECT_EQ(OVRA::GetFile("config.json"), std::nullopt);
    EXPECT_EQ(OVRA::DecodeFile(changed), std::nullopt);
    EXPECT_EQ(OVRA::GetFile("../1_0/Resources/plain.txt"), std::nullopt);
}

TEST_F(OvraFiles, TheBackendsLocalFilesFlagServesNone) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    ASSERT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
    // This answer has no files section, so 1/0 stays on the device; the flag alone makes GetFile()
    // return nothing.
    backend.server.Always("/version/check", Answer::Envelope({{"q", {{"use_local_files", true}}}}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(OVRA::GetFile("config.json"), std::nullopt);
}

TEST_F(OvraFiles, ANewAppVersionWipesTheDownloadsAndTheStateFileKeepsTheVersion) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    // Pausing writes the state file, which is why the records can be read while the session is
    // still alive.
    Pause();
    const Json records = Records();
    EXPECT_EQ(records["files_state"]["active"], true);
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_EQ(records["files_state"]["version"], (Json{{"number", 1}, {"group", 0}}));
    EXPECT_EQ(records["purchases_state"], (Json{{"active", true}}));
    // The ordered JSON type keeps the records in file order, so this checks that "state" is
    // written first.
    EXPECT_EQ(Records().begin().key(), "state");

    Restart();
    engine::Application::SetVersion("9.9");
    // Offers no files, so the empty folder and the 0/0 below come from the wipe and not from a new
    // install.
    backend.server.Always("/version/check", Answer::Envelope(Json::object()));
    ASSERT_TRUE(Start().ok);
    EXPECT_EQ(Active(), std::make_pair(0, 0));
    EXPECT_TRUE(fs::is_empty(OvraDir() / "files"));
    // The check already reports 0, so the wipe happens before the request is sent.
    EXPECT_EQ(backend.To("/version/check").back().Field("ver"), "0");
    EXPECT_EQ(OVRA::GetFile("config.json"), std::nullopt);
}

}  // namespace
}  // namespace ovratest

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
    struct Served {
        std::string url, hash, path;
    };
    int archives = 0;

    // Writes the archive and serves it; the hash signs it with the secret.
    Served Serve(const Entries& entries, const std::string& randKey = "k1") {
        const std::string name = "/a" + std::to_string(++archives) + ".zip";
        const std::string path = (dir.path / name.substr(1)).string();
        std::string error;
        EXPECT_TRUE(ZipWriter::Write(path, entries, error)) << error;
        backend.server.Always(name, Answer::Text(200, *engine::ReadFile(path), "application/zip"));
        return {backend.server.Url(name), Signature(randKey, path), path};
    }
    static std::string Signature(const std::string& randKey, const fs::path& file) {
        return Security::GetMD5Hash(randKey, kSecret, file.string()).value_or("");
    }
    static Entries Config(const std::string& text) { return {{"Resources/config.json", text}}; }
    void Answer(int version, int group, const Served& served, Json list = Json::array(), Json q = Json::object()) {
        q["files"] = {{"version", version}, {"player_group", group}, {"hash", served.hash}, {"zip", served.url},
                      {"resources_list", std::move(list)}};
        backend.server.Always("/version/check", Answer::Envelope({{"q", q}}));
    }
    fs::path Resources(int version, int group) const {
        return OvraDir() / "files" / (std::to_string(version) + "_" + std::to_string(group)) / "Resources";
    }
    // A list entry signing the file as it lies on the device.
    Json Listed(int version, int group, const std::string& name) const {
        return {{"filename", name}, {"hash", Signature("r9", Resources(version, group) / name)}};
    }
    std::pair<int, int> Active() const {
        const auto& v = Manager()->FilesState()->activeVersion;
        return {v.Number(), v.Group()};
    }
    size_t Downloads() const {
        size_t n = 0;
        for (const auto& path : backend.Paths()) n += path.rfind("/a", 0) == 0 ? 1 : 0;
        return n;
    }
    StartOutcome StartAgain() {
        Pause();
        Restart();
        return Start();
    }
};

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
        const std::string text = "{\"v\":" + std::to_string(c.version * 10 + c.group) + "}";
        auto served = Serve(Config(text));
        Json list = Json::array();
        if (c.listInstalled) list.push_back(Listed(c.version, c.group, "config.json"));
        Answer(c.version, c.group, served, list);
        auto outcome = archives == 1 ? Start() : StartAgain();
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(Downloads(), c.downloads);
        EXPECT_EQ(Active(), c.active);
        if (!c.listInstalled) {
            EXPECT_EQ(OVRA::GetFile("config.json"), text);
        }
    }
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
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({Listed(1, 0, "config.json")}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(Active(), std::make_pair(2, 0));
    EXPECT_EQ(Downloads(), 2u);
    // It no longer matches: version 1 is installed again.
    Answer(1, 0, Serve(Config("{\"v\":1}")), Json::array({{{"filename", "config.json"}, {"hash", "r9-0000"}}}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(Active(), std::make_pair(1, 0));
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"v\":1}");
}

TEST_F(OvraFiles, AFailedInstallKeepsTheActiveFilesAndVersion) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    const auto outside = dir.path / "outside.json";
    struct Case {
        const char* name;
        std::function<void()> script;
        int64_t code;
        std::string message;
    };
    auto bad = [&](Entries entries) { return Serve(entries); };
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
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        EXPECT_FALSE(fs::exists(Resources(2, 0).parent_path()));
    }
}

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
        EXPECT_EQ(text.substr(0, 32), Security::GetMD5Hash(text.substr(32) + configuration.filesTagSalt,
                                                           Security::MD5Format::upper));
    }
    EXPECT_EQ(OVRA::GetFile("config.json"), "{\"c\":1}");
    EXPECT_EQ(OVRA::GetFile("notes.jsonx"), "notes");
    EXPECT_EQ(OVRA::GetFile("plain.txt"), "plain");
    EXPECT_EQ(OVRA::DecodeFile(onDisk("config.json")), "{\"c\":1}");

    std::string changed = onDisk("config.json");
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
    backend.server.Always("/version/check", Answer::Envelope({{"q", {{"use_local_files", true}}}}));
    ASSERT_TRUE(StartAgain().ok);
    EXPECT_EQ(OVRA::GetFile("config.json"), std::nullopt);
}

TEST_F(OvraFiles, ANewAppVersionWipesTheDownloadsAndTheStateFileKeepsTheVersion) {
    Answer(1, 0, Serve(Config("{\"v\":1}")));
    ASSERT_TRUE(Start().ok);
    Pause();
    const Json records = Records();
    EXPECT_EQ(records["files_state"]["active"], true);
    EXPECT_EQ(records["files_state"]["version"], (Json{{"number", 1}, {"group", 0}}));
    EXPECT_EQ(records["purchases_state"], (Json{{"active", true}}));
    EXPECT_EQ(Records().begin().key(), "state");

    Restart();
    engine::Application::SetVersion("9.9");
    backend.server.Always("/version/check", Answer::Envelope(Json::object()));
    ASSERT_TRUE(Start().ok);
    EXPECT_EQ(Active(), std::make_pair(0, 0));
    EXPECT_TRUE(fs::is_empty(OvraDir() / "files"));
    EXPECT_EQ(backend.To("/version/check").back().Field("ver"), "0");
    EXPECT_EQ(OVRA::GetFile("config.json"), std::nullopt);
}

}  // namespace
}  // namespace ovratest

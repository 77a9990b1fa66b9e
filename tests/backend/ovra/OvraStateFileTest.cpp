/*
 * Checks how the SDK's state file is written, loaded, repaired and protected. A pause writes the
 * records to a staging file next to the real one, which then takes its place. Loading reads in the
 * background and reports through the main queue, so a test has to pump frames before it may look
 * at the result. Some tests run a whole SDK through Start and Pause, others use a SaveManager
 * alone with ISavable owners of their own. Files planted with WriteText have to be there before
 * the load begins.
 */
#include <sys/stat.h>

#include <fstream>

#include "backend/ovra/Saving.h"
#include "platform/engine/BackgroundTasks.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using Korvel::OVRA::Saving::ISavable;
using Korvel::OVRA::Saving::Save;
using Korvel::OVRA::Saving::SaveManager;

// Creates the folders too, so that a state file can be planted before the SDK has ever run. An
// existing file is replaced.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadText(const fs::path& path) { return engine::ReadFile(path).value_or("<none>"); }

class OvraStateFile : public OvraWorld {};

TEST_F(OvraStateFile, TheFirstPauseCreatesTheFileAndEveryLaterOneReplacesItThroughTheStagingFile) {
    ASSERT_TRUE(Start().ok);
    EXPECT_TRUE(log.Contains("OVRA:: Can't find state file. New state created"));
    EXPECT_FALSE(fs::exists(StateFile()));

    Pause();
    ASSERT_TRUE(fs::exists(StateFile()));
    EXPECT_FALSE(fs::exists(StateFile().string() + ".tmp"));
    const Json written = Json::parse(ReadText(StateFile()));
    ASSERT_TRUE(written.is_array());
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0]["key"], "state");
    EXPECT_EQ(written[1]["key"], "files_state");
    EXPECT_EQ(written[2]["key"], "purchases_state");
    // "data" holds JSON as text inside the outer JSON, so it has to be parsed a second time.
    EXPECT_EQ(Json::parse(written[0]["data"].get<std::string>()),
              (Json{{"model", "Linux"}, {"system", "and"}, {"version", 1}, {"not_first_save", true}}));

    // A staging file left by an interrupted write is overwritten.
    WriteText(StateFile().string() + ".tmp", "half a wri");
    Resume();
    Pause();
    EXPECT_FALSE(fs::exists(StateFile().string() + ".tmp"));
    EXPECT_EQ(Json::parse(ReadText(StateFile())), written);
}

TEST_F(OvraStateFile, TheLoadsCallbackWaitsForTheMainQueue) {
    WriteText(StateFile(), R"([{"key":"state","data":"{}"}])");
    Korvel::OVRA::Logger::SetVerbose(true);
    SaveManager manager(StateFile().string());
    bool loaded = false;
    manager.LoadSaveManager([&] { loaded = true; });
    // The background read is finished after this, yet neither the callback nor Loaded() has
    // changed. Both wait for the main queue, which the Tick below pumps.
    engine::BackgroundTasks::Main().WaitIdle();
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(manager.Loaded());
    session->engine->Tick(0.1);
    EXPECT_TRUE(loaded);
    ASSERT_TRUE(manager.GetSave("state"));
    EXPECT_EQ(manager.GetSave("state")->Data(), "{}");
    EXPECT_TRUE(log.Contains("OVRA:: State file successfully loaded"));
    manager.Clean();
    EXPECT_FALSE(manager.GetSave("state"));
}

// An owner whose record is fixed by the test; nullopt stands for an owner with nothing to save.
struct FixedSavable : ISavable {
    std::optional<Save> save;
    explicit FixedSavable(std::optional<Save> s) : save(std::move(s)) {}
    std::optional<Save> ToSave() override { return save; }
};

TEST_F(OvraStateFile, RecordsAreWrittenInRegistrationOrderAndAnOwnerWithNothingHasNone) {
    SaveManager manager(StateFile().string());
    bool loaded = false;
    manager.LoadSaveManager([&] { loaded = true; });
    // The load has to end before SaveState, because a pause during an unfinished load must leave
    // the file alone.
    ASSERT_TRUE(session->FramesUntil([&] { return loaded; }));
    FixedSavable first(Save("state", "{\"a\":1}"));
    FixedSavable nothing(std::nullopt);
    FixedSavable last(Save("purchases_state", "[]"));
    // Four registrations give two records: the owner without a record and the null pointer leave
    // no gap or empty entry. The casts give the list a single element type.
    for (ISavable* s : {static_cast<ISavable*>(&first), static_cast<ISavable*>(&nothing), static_cast<ISavable*>(nullptr),
                        static_cast<ISavable*>(&last)})
        manager.AddSavable(s);
    manager.SaveState();
    EXPECT_EQ(ReadText(StateFile()), R"([{"key":"state","data":"{\"a\":1}"},{"key":"purchases_state","data":"[]"}])");
}

TEST_F(OvraStateFile, ASavedVersionOtherThanOneIsPutBackToOne) {
    WriteText(StateFile(), R"([{"key":"state","data":"{\"version\":2,\"not_first_save\":true}"}])");
    ASSERT_TRUE(Start().ok);
    EXPECT_EQ(backend.Paths(), (std::vector<std::string>{"/version/check"})) << "a saved record: no first launch";
    EXPECT_FALSE(backend.To("/version/check")[0].Field("first"));
    Pause();
    // Only the version is put back. The rest of the record was used, as the missing "first" field
    // above shows.
    EXPECT_EQ(Records()["state"]["version"], 1);
}

TEST_F(OvraStateFile, AFailedWriteRaisesOnSaveFailedAndKeepsTheLastFile) {
    ASSERT_TRUE(Start().ok);
    Pause();
    const std::string last = ReadText(StateFile());
    // A folder at the staging path can't be opened as a file, so the write fails before the real
    // file is touched.
    fs::create_directories(StateFile().string() + ".tmp");  // nothing can be written there
    auto failures = std::make_shared<int>(0);  // the quit at the end writes (and fails) once more
    // The lambda shares ownership of the counter, so it stays valid when the last write happens
    // after this function's locals are gone.
    Manager()->SaveManager()->onSaveFailed.Add([failures] { ++*failures; });
    Resume();
    Pause();
    EXPECT_EQ(*failures, 1);
    EXPECT_EQ(ReadText(StateFile()), last);
    EXPECT_EQ(log.Count("OVRA:: State saved"), 1u);
}

TEST_F(OvraStateFile, ADamagedFileIsKeptAsideOnceAndANewStateIsMade) {
    // Correctly paired brackets, but nested 100000 deep. Such a file has to be reported as damaged
    // and must not exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const std::string& damage : {std::string("not json at all"), std::string(R"({"key":"state"})"),
                                      std::string(R"([{"key":"state","data":3}])"), deep}) {
        SCOPED_TRACE(damage.substr(0, 30));
        // The session ends before the folder is removed, because its quit may write the state file
        // once more.
        session.reset();
        fs::remove_all(OvraDir());
        WriteText(StateFile(), damage);
        session = std::make_unique<Session>(dir.path, defaults);
        log.Clear();
        auto outcome = Start();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.ok);
        EXPECT_TRUE(log.Contains("The state file is damaged"));
        EXPECT_EQ(ReadText(StateFile().string() + ".damaged"), damage);
        // The damaged file is moved, not copied, so the next pause writes to a free path.
        EXPECT_FALSE(fs::exists(StateFile()));
        EXPECT_EQ(backend.Paths().back(), "/version/check");
        Pause();
        EXPECT_EQ(Records()["state"]["not_first_save"], true);
    }
}

TEST_F(OvraStateFile, APauseBeforeTheLoadHasEndedDoesNotReplaceTheFile) {
    const std::string saved = R"([{"key":"state","data":"{\"version\":1,\"not_first_save\":true}"}])";
    WriteText(StateFile(), saved);
    OVRA::Start(&configuration, nullptr, nullptr);
    // No frame has been pumped since Start, so the load can't have been reported. Saving now would
    // replace the player's record with a state that never saw it.
    Pause();  // the state file may not have been read yet
    EXPECT_EQ(ReadText(StateFile()), saved);
}

TEST_F(OvraStateFile, TheStorageFolderIsPrivate) {
    ASSERT_TRUE(Start().ok);
    struct stat info {};
    ASSERT_EQ(::stat(OvraDir().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0700 gives access to the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace ovratest

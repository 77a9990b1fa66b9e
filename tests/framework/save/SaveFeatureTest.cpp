/*
 * Checks the save document from the features and saveables that supply its parts, through the
 * encoded text, to the files on disk and back. A test usually writes with one World, changes the
 * files, device, clock or cloud, and builds another World that loads what is there. Two rules run
 * through the tests: a problem with the stored document never stops the start, and a refused or
 * failed write is reported through onSaveFailed while the old document stays. The autosave test
 * steps time by hand with Tick and the scripted clock, and the last test compares the written text
 * byte for byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <regex>

#include "foundation/core/InvariantNumber.h"
#include "framework/save/SaveFiles.h"
#include "platform/engine/Files.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

namespace {

class SaveFeatureTest : public ::testing::Test {
protected:
    TestDevice device;

    // A first run that writes one document with known parts and entries.
    void WriteKnownDocument(World::Options options = {}) {
        World world(options);
        world.Init();
        world.vibration->value = {{"enbl", false}};
        world.rate->value = {{"rtdt", 1690000000}, {"ltdt", 5}};
        FakeSaveable game("game", {{"time", "77"}, {"save", ordered_json::array({1, 2})}});
        FakeSaveable shop("OVRAShoppingManager", {{"current_day", 3}});
        world.Provider().SetSaveable(&game);
        world.Provider().SetSaveable(&shop);
        // Comes before the save because, until PostInit, the manager lets only explicit document
        // texts through and the collected document would not be written.
        world.save->PostInit();
        world.Provider().Save(std::nullopt, true);
    }
};

}  // namespace

TEST_F(SaveFeatureTest, FirstStartWithoutFileOrCloudIsAFirstLaunch) {
    World world;
    int loadStart = 0, loadEnd = 0;
    // Both handlers are added before Init, since the load starts and ends inside it.
    world.save->onSaveLoadStart.Add([&] { ++loadStart; });
    world.save->onSaveLoadEnd.Add([&] { ++loadEnd; });
    world.Init();

    EXPECT_TRUE(world.succeeded);
    EXPECT_EQ(world.failures, 0);
    EXPECT_EQ(world.save->InitState(), InitializeState::Initialized);
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::NotFinded);
    EXPECT_EQ(world.vibration->notFound, 1);
    EXPECT_EQ(world.rate->notFound, 1);
    EXPECT_TRUE(world.Provider().IsFirstLaunch());
    EXPECT_EQ(world.Provider().GetSaveDataByKey("game"), nullptr);
    // No key is a valid question and finds nothing, just like an unknown key.
    EXPECT_EQ(world.Provider().GetSaveDataByKey(std::nullopt), nullptr);
    EXPECT_EQ(loadStart, 1);
    EXPECT_EQ(loadEnd, 1);
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::NotConnected);
}

TEST_F(SaveFeatureTest, DocumentFileHasTheExactFormatAndOwnerOnlyMode) {
    WriteKnownDocument();
    std::string fileText = ReadFile(device.Main());
    ASSERT_GE(fileText.size(), 32u);
    // The first 32 characters are the tag, in upper-case hex; everything after them is the Base64
    // document.
    EXPECT_TRUE(std::regex_match(fileText.substr(0, 32), std::regex("[0-9A-F]{32}")));
    EXPECT_EQ(fileText.find_first_of("\r\n"), std::string::npos);
    std::string base64 = fileText.substr(32);
    // The tag is the MD5 of the Base64 text, the constant and the salt, joined in that order. A
    // change to the order, the letter case or the two values would make existing files load as
    // corrupted.
    EXPECT_EQ(fileText.substr(0, 32),
              Korvel::Utils::Security::GetMD5Hash(base64 + kTestConstant + kTestSalt,
                                                  Korvel::Utils::Security::MD5Format::upper));
    // Compared as text, so key order and types count as well: "time" is a string, and a feature
    // with nothing to save still writes its key with null.
    EXPECT_EQ(DecodeUnchecked(fileText),
              R"({"gm":{"time":"1234","version":"1","deviceId":"0123456789abcdef0123456789abcdef","save":[)"
              R"({"key":"game","data":{"time":"77","save":[1,2]}},{"key":"OVRAShoppingManager","data":{"current_day":3}}]},)"
              R"("ftrs":{"chrnmtr":null,"vbr":{"enbl":false},"rt":{"rtdt":1690000000,"ltdt":5}}})");

    struct stat info {};
    ASSERT_EQ(::stat(device.Main().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(device.Staging()));  // replaced by the rename, no copy left
}

// Each write syncs its file before the rename; the folder only while "main.state" may be missing
// from it on the disk (the first write of the process, and after a delete).
TEST(SaveFiles, TheFolderIsSyncedAtTheFirstWriteAndAfterADeleteOnly) {
    TempDir dir;
    Save::SaveFiles files(dir.path.string());
    // The sync counter is global and keeps growing, so each step is measured as the difference
    // before and after it.
    const auto fsyncsOf = [](const std::function<void()>& step) {
        const uint64_t before = engine::FsyncCount();
        step();
        return engine::FsyncCount() - before;
    };
    std::string error;
    const auto write = [&](const std::string& text) {
        // The text is captured by copy because the returned step runs after this call's parameter
        // is gone; files and error outlive it and are captured by reference.
        return [&, text] { EXPECT_TRUE(files.Write(text, error)) << error; };
    };
    // Two syncs: one for the file and one for the folder. A later write over an existing file
    // needs only the first.
    EXPECT_EQ(fsyncsOf(write("first")), 2u);
    EXPECT_EQ(fsyncsOf(write("second")), 1u);
    EXPECT_EQ(fsyncsOf(write("third")), 1u);
    EXPECT_EQ(ReadFile(files.MainPath()), "third");
    EXPECT_EQ(fsyncsOf([&] { files.Delete(false); }), 1u);
    // After the delete the name is missing from the folder again, so this write counts 2 like the
    // very first one.
    EXPECT_EQ(fsyncsOf(write("after the reset")), 2u);
    EXPECT_EQ(fsyncsOf(write("and again")), 1u);
    // A failed write proves nothing about the folder: the next one syncs it again.
    fs::create_directories(fs::path(files.StagingPath()) / "in the way");
    // A folder that is not empty sits at the staging path, so the staging file cannot be created
    // and the write returns false.
    EXPECT_FALSE(files.Write("lost", error));
    fs::remove_all(files.StagingPath());
    EXPECT_EQ(fsyncsOf(write("back")), 2u);
    EXPECT_EQ(ReadFile(files.MainPath()), "back");
}

TEST_F(SaveFeatureTest, SaveFilesAreOwnerOnlyEvenOverOlderWiderFiles) {
    WriteFile(device.Main(), "damaged");
    WriteFile(device.Staging(), "left over");
    ::chmod(device.Main().c_str(), 0644);
    ::chmod(device.Staging().c_str(), 0644);
    World world;
    world.Init();
    // The main file is too short to hold a tag, so it loaded as damaged. This save moves it aside
    // and writes a new one, and both files must lose the wider 0644 mode.
    world.save->Save();
    for (const fs::path& path : {device.Main(), device.Damaged()}) {
        SCOPED_TRACE(path.filename().string());
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST_F(SaveFeatureTest, DocumentLivesInThePlatformsFilesDirectory) {
    auto bridge = std::make_shared<android::RecordingAndroidBridge>();
    // A folder other than the device's usual one, so the two checks below can tell where the
    // document went.
    bridge->filesDirectory = (device.dir.path / "files").string();
    android::ScopedBridge scoped(bridge);
    {
        World world;
        world.Init();
        world.save->Save();
    }
    EXPECT_TRUE(fs::exists(device.dir.path / "files" / "main.state"));
    EXPECT_FALSE(fs::exists(device.Main()));
    {
        World world;
        world.Init();
        // A second run finds the document, so loading and saving agree on the folder.
        EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    }
    // Without an activity to ask, the data folder.
    bridge->hasCurrentActivity = false;
    World world;
    world.Init();
    EXPECT_EQ(world.save->Files()->MainPath(), device.Main().string());
}

TEST_F(SaveFeatureTest, SaveThenLoadOnTheSameDeviceGivesEverythingBack) {
    WriteKnownDocument();
    World world;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    ASSERT_EQ(world.vibration->loaded.size(), 1u);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(world.vibration->loaded[0], (ordered_json{{"enbl", false}}));
    ASSERT_EQ(world.rate->loaded.size(), 1u);
    EXPECT_EQ(world.rate->loaded[0], (ordered_json{{"rtdt", 1690000000}, {"ltdt", 5}}));
    EXPECT_EQ(world.vibration->notFound + world.rate->notFound, 0);
    EXPECT_FALSE(world.Provider().IsFirstLaunch());
    // The document stores the time as the string "1234"; the load turns it back into a number for
    // the state.
    EXPECT_EQ(world.Manager()->State().prevSessionTime, 1234);
    auto* game = world.Provider().GetSaveDataByKey("game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->data, (ordered_json{{"time", "77"}, {"save", ordered_json::array({1, 2})}}));
    auto* shop = world.Provider().GetSaveDataByKey("OVRAShoppingManager");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->data["current_day"], 3);
    EXPECT_EQ(world.Provider().GetSaveDataByKey("GAME"), nullptr);  // ordinal comparison
}

TEST_F(SaveFeatureTest, DocumentOfAnotherDeviceIsAFirstLaunchThatStillHandsOutItsEntries) {
    WriteKnownDocument();
    // The stored document carries the device id of the first run. With another id it is still
    // valid, but it counts as a first launch here.
    engine::Device::SetUniqueIdentifier("ffffffffffffffffffffffffffffffff");
    World world;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    EXPECT_TRUE(world.Provider().IsFirstLaunch());
    ASSERT_NE(world.Provider().GetSaveDataByKey("game"), nullptr);
    EXPECT_EQ(world.rate->loaded.size(), 1u);
}

TEST_F(SaveFeatureTest, MissingOrNullPartsAndDuplicateSaveables) {
    {
        World world;
        world.Init();
        // Registered twice below, yet it must be asked once and written once, as the call count
        // and the single "save" entry show.
        FakeSaveable game("game", 1);
        world.Provider().SetSaveable(&game);
        world.Provider().SetSaveable(&game);  // a second registration is ignored
        world.Provider().SetSaveable(nullptr);
        world.save->PostInit();
        // Only the "vbr" part, and as JSON null.
        world.save->Save(R"({"gm":{"time":"5","version":"1","deviceId":"x","save":[{"key":"game","data":1}]},"ftrs":{"vbr":null}})");
        EXPECT_EQ(game.calls, 0);  // an explicit document text is written as given
        world.save->Save();
        EXPECT_EQ(game.calls, 1);
        auto document = ordered_json::parse(DecodeUnchecked(ReadFile(device.Main())));
        EXPECT_EQ(document["gm"]["save"].size(), 1u);
    }
    {
        World writer;
        writer.Init();
        // Replaces the document of the block above with one that has "vbr" as null and no "rt" at
        // all, to tell a null part from a missing one.
        writer.save->Save(R"({"gm":{},"ftrs":{"vbr":null}})");
    }
    World world;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    // A null part is still a part: the feature gets a load call with null rather than the call for
    // a missing save.
    ASSERT_EQ(world.vibration->loaded.size(), 1u);
    EXPECT_TRUE(world.vibration->loaded[0].is_null());
    // "rt" is missing: it keeps its defaults and gets no call at all.
    EXPECT_TRUE(world.rate->loaded.empty());
    EXPECT_EQ(world.rate->notFound, 0);
}

TEST_F(SaveFeatureTest, DamagedMainFileIsCorruptedAndKeptOnceBeforeTheNextSave) {
    WriteKnownDocument();
    const std::string good = ReadFile(device.Main());
    // An index halfway through the Base64 part, past the 32-character tag: a text of 132
    // characters gives 32 + 100 / 2 = 82.
    const size_t middle = 32 + (good.size() - 32) / 2;
    // Picks a letter that always differs from the old one: 'A' becomes 'B', anything else becomes
    // 'A'. Both letters are valid in hex and in Base64, so the text keeps its shape and only the
    // tag check can notice.
    auto flip = [](std::string text, size_t at) {
        text[at] = text[at] == 'A' ? 'B' : 'A';
        return text;
    };
    // Makes a correct tag for any text. The cases built with it pass the tag check and must be
    // refused by a later step.
    Save::SaveCodec codec(kTestConstant, kTestSalt);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"one character of B", flip(good, middle)},
        {"one character of the tag", flip(good, 5)},
        {"the tag in lower case", [&] {
             std::string text = good;
             // The value of the tag stays the same and only its case changes, so this shows that
             // tags are compared as exact text.
             for (size_t i = 0; i < 32; ++i) text[i] = static_cast<char>(std::tolower(text[i]));
             return text;
         }()},
        {"shorter than a tag", good.substr(0, 31)},
        {"empty file", ""},
        {"tag over an empty document", codec.Encode("")},
        {"tag matches but not JSON", codec.Encode("{\"gm\":")},
        {"tag matches but not an object", codec.Encode("[1,2]")},
        {"tag matches but B is not Base64", [&] {
             // Not Base64, but tagged by hand with the right constant and salt, so decoding is the
             // step that has to fail.
             std::string base64 = "@@@@";
             return Korvel::Utils::Security::GetMD5Hash(base64 + kTestConstant + kTestSalt,
                                                        Korvel::Utils::Security::MD5Format::upper) + base64;
         }()},
        {"written with another salt", Save::SaveCodec(kTestConstant, "other").Encode(R"({"gm":{},"ftrs":{}})")},
        {"tag matches but nested 100,000 levels",
         codec.Encode("{\"gm\":" + std::string(100000, '[') + std::string(100000, ']') + "}")},
    };
    for (const auto& [name, damaged] : cases) {
        SCOPED_TRACE(name);
        WriteFile(device.Main(), damaged);
        // A kept copy is written once and then left alone, so the one from the previous case has
        // to go before this case can show its own.
        fs::remove(device.Damaged());
        // Starts before the World, because the message is logged while it loads.
        engine::LogCapture log;
        World world;
        world.Init();
        EXPECT_TRUE(world.succeeded);
        EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Corrupted);
        EXPECT_EQ(world.vibration->notFound, 1);
        EXPECT_TRUE(world.vibration->loaded.empty());
        EXPECT_TRUE(world.Provider().IsFirstLaunch());
        EXPECT_EQ(world.Provider().GetSaveDataByKey("game"), nullptr);  // no fallback anywhere
        EXPECT_TRUE(log.Contains("The save document is damaged"));

        // The load only reports the damage; the bad file is put aside by this first save, just
        // before the new document takes its place.
        world.save->Save();
        EXPECT_EQ(ReadFile(device.Damaged()), damaged);
        // Shows that the second file is a new document and not the damaged text written back.
        EXPECT_NE(ReadFile(device.Main()), damaged);
        world.save->Save();  // kept once: a later save leaves the kept copy alone
        EXPECT_EQ(ReadFile(device.Damaged()), damaged);
    }
    // The last save of the loop replaced a damaged file, and what it wrote loads as valid.
    World world;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
}

TEST_F(SaveFeatureTest, DamagedCopyThatCannotBeKeptIsNeverReplacedByAGoodDocument) {
    WriteFile(device.Main(), "damaged");
    fs::create_directories(device.Damaged() / "blocked");  // the kept copy cannot take its place
    World world;
    world.Init();
    world.save->Save();
    EXPECT_TRUE(fs::is_directory(device.Damaged()));
    // Failing to keep the damaged text does not block saving: the new document is written all the
    // same.
    EXPECT_NE(ReadFile(device.Main()), "damaged");
    fs::remove_all(device.Damaged());
    // The path is free now, but the main file holds a good document. Were the keeping still
    // pending, this save would move that good document into the damaged place.
    world.save->Save();
    EXPECT_FALSE(fs::exists(device.Damaged()));
}

TEST_F(SaveFeatureTest, UnreadableMainFileStillEndsInitialisationAndNeverCrashes) {
    {
        fs::create_directory(device.Main());  // exists, but cannot be read as a file
        int failed = 0;
        World world;
        world.save->onSaveFailed.Add([&] { ++failed; });
        // A folder can be found but not read, so it counts as a damaged document and not as a
        // missing one.
        world.Init();
        EXPECT_TRUE(world.succeeded);
        EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Corrupted);
        world.save->Save();  // cannot replace a folder: reported, not thrown
        EXPECT_EQ(failed, 1);
        EXPECT_TRUE(fs::is_directory(device.Main()));
    }
    // A FIFO in its place: reading it would wait for a writer for good.
    fs::remove(device.Main());
    // Opening a FIFO for reading normally blocks until a writer comes, so this test would hang if
    // the load did not refuse anything that is not a regular file.
    ASSERT_EQ(::mkfifo(device.Main().c_str(), 0600), 0);
    World world;
    world.Init();
    EXPECT_TRUE(world.succeeded);
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Corrupted);
    world.save->Save();
    // The save puts a new regular file under the name. Writing into the FIFO itself would have
    // left it in place.
    EXPECT_TRUE(fs::is_regular_file(device.Main()));
}

TEST_F(SaveFeatureTest, WriteFailureKeepsTheOldDocumentAndStillReportsAndCopiesToTheCloud) {
    WriteKnownDocument();
    const std::string old = ReadFile(device.Main());
    auto cloud = std::make_shared<gameservices::RecordingGameServices>();
    cloud->SetSignedIn(true);
    gameservices::SetActive(cloud);
    World world;
    int failed = 0;
    world.save->onSaveFailed.Add([&] { ++failed; });
    world.Init();
    // Made after Init, so the load runs normally and only the write fails.
    fs::create_directory(device.Staging());  // the staging file cannot be created
    world.save->Save();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ReadFile(device.Main()), old);
    // The cloud gets the new text although the disk kept the old one, so a full or broken disk
    // does not cost the player this save.
    EXPECT_EQ(cloud->Data("saveName"), world.save->GameSaveFileText());
    // Clears the global service, which the fixture of this file does not do.
    gameservices::SetActive(nullptr);
}

TEST_F(SaveFeatureTest, NoSaveWhileTheClockIsNeitherValidNorOffline) {
    struct Case {
        bool valid, offline, saves;
    };
    // One of the two flags is enough to save; only the clock with neither is refused.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SCOPED_TRACE(std::to_string(c.valid) + "/" + std::to_string(c.offline));
        // Takes away the file of the previous case, so its existence below depends on this case's
        // save alone.
        fs::remove(device.Main());
        auto cloud = std::make_shared<gameservices::RecordingGameServices>();
        cloud->SetSignedIn(true);
        gameservices::SetActive(cloud);
        World world;
        world.Init();
        // Changed after Init, so the load has already finished and only the save meets this clock.
        world.clock->valid = c.valid;
        world.clock->offline = c.offline;
        int failed = 0, external = 0;
        world.save->onSaveFailed.Add([&] { ++failed; });
        world.save->OnExternalSave.Add([&](const std::string&) { ++external; });
        world.save->Save(std::nullopt, true);
        EXPECT_EQ(fs::exists(device.Main()), c.saves);
        // A refused save must leave no trace: no file, no commit and no external event, only the
        // failure report.
        EXPECT_EQ(cloud->CallsOf("Commit").size(), c.saves ? 1u : 0u);
        EXPECT_EQ(failed, c.saves ? 0 : 1);
        EXPECT_EQ(external, c.saves ? 1 : 0);
        gameservices::SetActive(nullptr);
    }
    // Without any trusted clock nothing is ever written.
    fs::remove(device.Main());
    World::Options noClock;
    noClock.withClock = false;
    World world(noClock);
    world.Init();
    world.save->Save();
    EXPECT_FALSE(fs::exists(device.Main()));
}

TEST_F(SaveFeatureTest, SaveBeforeTheLoadIsRefusedAndLeavesTheDocumentAlone) {
    WriteKnownDocument();
    const std::string old = ReadFile(device.Main());
    World world;
    int failed = 0;
    world.save->onSaveFailed.Add([&] { ++failed; });
    // Even an explicit text is refused before the load. Accepting it would overwrite progress that
    // no one has read yet.
    world.save->Save(R"({"gm":{},"ftrs":{}})");
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ReadFile(device.Main()), old);
    // The refusal does no lasting harm: the load that follows still finds the old document.
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
}

TEST_F(SaveFeatureTest, EmptyExternalStateResetsTheDocument) {
    WriteKnownDocument();
    World world;
    world.Init();
    std::vector<std::string> external;
    world.save->OnExternalSave.Add([&](const std::string& text) { external.push_back(text); });
    // An empty text is not the same as no text: no text collects the document from its parts, an
    // empty one deletes the file.
    world.save->Save(std::string(), true);
    EXPECT_FALSE(fs::exists(device.Main()));
    ASSERT_EQ(external.size(), 1u);
    // Listeners are told about the reset as well, with the empty text, so they can drop their own
    // copy.
    EXPECT_EQ(external[0], "");
    World next;
    next.Init();
    EXPECT_EQ(next.save->SaveStatus(), SaveStatus::NotFinded);
}

TEST_F(SaveFeatureTest, AutosaveCountsRunningTimeAndSkipsWithinAMinuteOfTheLastDocument) {
    World world;
    world.Init();
    FakeSaveable game("game", 0);
    world.Provider().SetSaveable(&game);
    auto& manager = *world.save->Manager();

    // Before PostInit: no timer, and the manager passes only explicit document texts.
    world.save->Tick(1000);
    manager.Save(std::nullopt, true);
    EXPECT_EQ(game.calls, 0);
    manager.Save(std::string(R"({"gm":{},"ftrs":{}})"), false);
    EXPECT_TRUE(fs::exists(device.Main()));

    world.save->PostInit();
    // 299 s here and 0.5 s below leave 0.5 s on the timer, so nothing is saved. The 0.6 s after
    // that bring it to about -0.1.
    for (int i = 0; i < 299; ++i) world.save->Tick(1.0f);
    world.save->Tick(0.5f);
    EXPECT_EQ(game.calls, 0);
    world.save->Tick(0.6f);  // the timer falls below 0: first attempt always saves
    EXPECT_EQ(game.calls, 1);
    EXPECT_EQ(manager.State().saveTime, world.clock->actual);
    // The timer restarts at the full interval; the 0.1 s it ran past zero is not carried over.
    EXPECT_FLOAT_EQ(manager.State().autosaveTimer, 300.0f);

    // A purchase saves at once; the next autosave comes 300 s of running time later but only 59 s
    // of actual time after that document: skipped, and the timer starts again at 300.
    world.clock->actual += 1000;
    manager.Save(std::nullopt, true);
    EXPECT_EQ(game.calls, 2);
    world.clock->actual += 59;
    // More than a full interval of running time, so an attempt is certain. Only the 59 s of actual
    // time since the last document hold it back.
    world.save->Tick(300.5f);
    EXPECT_EQ(game.calls, 2);
    EXPECT_FLOAT_EQ(manager.State().autosaveTimer, 300.0f);
    world.clock->actual += 1;  // 60 s: saves
    world.save->Tick(300.5f);
    EXPECT_EQ(game.calls, 3);

    // Save blockers hold saving through the manager.
    int blocker = 0;
    // A blocker is known by its address alone, so any object will do, and the same address has to
    // be given to remove it.
    manager.AddSaveBlocker(&blocker);
    manager.Save(std::nullopt, true);
    EXPECT_EQ(game.calls, 3);
    manager.RemoveSaveBlocker(&blocker);
    manager.Save(std::nullopt, true);
    EXPECT_EQ(game.calls, 4);
}

TEST_F(SaveFeatureTest, FeaturesAreCollectedOnceInRegistryOrder) {
    World world;
    world.Init();
    world.save->Save();
    auto document = ordered_json::parse(DecodeUnchecked(ReadFile(device.Main())));
    std::vector<std::string> keys;
    // The JSON type keeps keys in the order of the text, so this reads the order in which the
    // features were written.
    for (auto& [key, value] : document["ftrs"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"chrnmtr", "vbr", "rt"}));
    auto top = std::vector<std::string>{};
    for (auto& [key, value] : document.items()) top.push_back(key);
    EXPECT_EQ(top, (std::vector<std::string>{"gm", "ftrs"}));
}

namespace {
// A saveable that lends the data it keeps: the document is written from it, never from a copy.
class SharingSaveable : public ISaveable {
public:
    // The moved value is the parameter, which hides the member of the same name. The member then
    // holds constant data, so the document writer can read it through the shared pointer but not
    // change it.
    explicit SharingSaveable(ordered_json data) : data(std::make_shared<const ordered_json>(std::move(data))) {}
    Features::Save::SaveData ToSaveData() override {
        // Counts requests for a copy. The test expects 0, which proves that the document was
        // written through the shared version below.
        ++copies;
        return {"shared", *data};
    }
    Features::Save::SharedSaveData ToSharedSaveData() override {
        ++lent;
        return {"shared", data};
    }
    std::shared_ptr<const ordered_json> data;
    int copies = 0, lent = 0;
};
}  // namespace

// The document is written as it is walked; its text is what one tree of the same parts dumps to,
// byte for byte (numbers, escapes, broken UTF-8, a repeated part key keeping its first place and
// its last value), so stored files and their tags stay what they were.
TEST_F(SaveFeatureTest, DocumentTextIsTheDumpOfOneTreeOfItsParts) {
    // One value for each hard spot of a JSON writer: a float widened to double, a large round
    // number, not-a-number, the two integer limits, quotes and control characters, a cut-off UTF-8
    // sequence, and empty containers.
    const ordered_json tricky = {
        {"f", static_cast<double>(0.1f)}, {"d", 1e15},        {"n", -2.5},         {"nan", std::nan("")},
        {"i", INT64_MIN},                 {"u", UINT64_MAX},  {"t", "q\"b\\\n\x01\x7f"}, {"k\"ey", "caf\xc3\xa9 \xc3"},
        {"a", ordered_json::array({ordered_json::array(), ordered_json::object(), "", false, nullptr})}};
    World::Options options;
    // These parts follow the standard ones. The second repeats the key "vbr" and the third has a
    // key that is not valid UTF-8.
    options.moreParts = {{"extra", tricky}, {"vbr", {{"again", true}}}, {"\xff", 1}};
    World world(options);
    world.Init();
    FakeSaveable game("game", {{"time", "77"}, {"save", ordered_json::array({tricky, 0.5})}});
    SharingSaveable shared(tricky);
    world.Provider().SetSaveable(&game);
    world.Provider().SetSaveable(&shared);
    world.save->PostInit();
    world.Provider().Save(std::nullopt, true);
    const std::string written = DecodeUnchecked(ReadFile(device.Main()));
    // Both counters are read before the comparison tree is built below, so they describe only the
    // real save.
    EXPECT_EQ(shared.lent, 1);
    EXPECT_EQ(shared.copies, 0);

    // The same parts as one tree, dumped.
    ordered_json document = ordered_json::object();
    document["gm"] = world.Manager()->ToJson();
    ordered_json ftrs = ordered_json::object();
    ftrs["chrnmtr"] = world.chronometer->GenerateSaveData();
    ftrs["vbr"] = world.vibration->value;
    ftrs["rt"] = world.rate->value;
    // Assigning to a key that already exists changes its value but not its place, which is the
    // same rule the writer has to follow for the second "vbr".
    for (const auto* part : world.more) ftrs[part->SaveKey()] = part->value;
    document["ftrs"] = ftrs;
    EXPECT_EQ(written, InvariantNumber::DumpJson(document));
    // The repeated key: first place, last value.
    EXPECT_NE(written.find(R"("vbr":{"again":true},"rt":)"), std::string::npos) << written;
    // And the file reads back as the same document.
    EXPECT_EQ(InvariantNumber::DumpJson(ordered_json::parse(written)), written);
}

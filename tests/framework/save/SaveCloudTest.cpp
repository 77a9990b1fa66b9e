/*
 * Runs the whole save framework against a recording cloud service and compares four places after
 * each step: the local files, the recorded cloud calls, the stored preferences and the status the
 * save feature reports. The fixture makes the cloud the active service before a test builds its
 * World, because loading at start may already open the cloud copy. A second World over the same
 * device and cloud plays the next start of the app. Setting the cloud to deferred holds its
 * answers back until DeliverPending, which lets a test look at the state in between.
 */
#include <gtest/gtest.h>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;
using gameservices::RecordingGameServices;

namespace {

// Searched for in the log, so it has to be a text that no log line could hold by chance.
constexpr const char* kMarker = "player-secret-key-7f3a";

class SaveCloudTest : public ::testing::Test {
protected:
    TestDevice device;
    std::shared_ptr<RecordingGameServices> cloud = std::make_shared<RecordingGameServices>();

    void SetUp() override {
        cloud->accountId = "account-a";
        cloud->SetSignedIn(true);
        gameservices::SetActive(cloud);
    }
    // The active service is global; left set, it would carry this test's cloud into the next one.
    void TearDown() override { gameservices::SetActive(nullptr); }

    // A run that saves one document holding the marker; returns the file text.
    std::string SaveOnce() {
        // Local to this function, so the run is over when it returns and a World built later has
        // only the files, the preferences and the cloud copy to start from.
        World world;
        world.Init();
        world.rate->value = {{"key", kMarker}};
        world.save->Save(std::nullopt, true);
        return world.save->GameSaveFileText();
    }
};

// Looks for the text anywhere inside a line, so a secret embedded in a longer message is found
// too.
bool LogMentions(const engine::LogCapture& log, const std::string& text) {
    for (const auto& line : log.Lines()) {
        if (line.text.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST_F(SaveCloudTest, EachSaveCommitsTheFileTextAndRemembersTheAccountWithoutLoggingTheDocument) {
    engine::LogCapture log;
    std::string fileText = SaveOnce();
    auto commits = cloud->CallsOf("Commit");
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].name, "saveName");
    EXPECT_EQ(commits[0].bytes, fileText);
    EXPECT_EQ(commits[0].bytes, ReadFile(device.Main()));
    // The clock counts seconds and the cloud milliseconds: 1234 s are committed as 1,234,000 ms.
    EXPECT_EQ(commits[0].playedTimeMillis, 1234 * 1000);
    auto opens = cloud->CallsOf("Open");  // the load at start and the commit
    ASSERT_EQ(opens.size(), 2u);
    for (const auto& open : opens) {
        EXPECT_EQ(open.name, "saveName");
        EXPECT_EQ(open.source, gameservices::DataSource::ReadCacheOrNetwork);
        EXPECT_EQ(open.policy, gameservices::ConflictPolicy::LongestPlaytime);
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("plrId"), "account-a");
    EXPECT_TRUE(log.Contains("SAVE_PLAY_SERVICE: Success write save from cloud"));
    // The same count must appear for the write and for the later read, which shows that the text
    // came back at full length.
    const std::string size = std::to_string(fileText.size()) + " characters";
    EXPECT_TRUE(log.Contains("SAVE_PLAY_SERVICE: Save to cloud: saveName, " + size));

    // Loading it back from the cloud logs the outcome and sizes only.
    fs::remove(device.Main());
    World world;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    EXPECT_TRUE(log.Contains("FROM_CLOUD: valid"));
    EXPECT_TRUE(log.Contains("Open save data read success: " + size));
    EXPECT_FALSE(LogMentions(log, kMarker));
    // The file text is a 32-character tag followed by the encoded document, so this looks for a
    // piece of the encoded document and the next line for the tag. The marker check above covers
    // the decoded text.
    EXPECT_FALSE(LogMentions(log, fileText.substr(32, 40)));
    EXPECT_FALSE(LogMentions(log, fileText.substr(0, 32)));
}

TEST_F(SaveCloudTest, WithoutALocalFileTheLoadWaitsForTheCloudCopy) {
    std::string fileText = SaveOnce();
    fs::remove(device.Main());
    // Set only after SaveOnce, whose own load and commit need their answers at once.
    cloud->deferred = true;
    World world;
    int loadEnd = 0;
    world.save->onSaveLoadEnd.Add([&] { ++loadEnd; });
    world.Init();
    EXPECT_FALSE(world.succeeded);  // initialisation waits for the answer on a later frame
    cloud->DeliverPending();
    EXPECT_TRUE(world.succeeded);
    EXPECT_EQ(loadEnd, 1);
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    ASSERT_EQ(world.rate->loaded.size(), 1u);
    EXPECT_EQ(world.rate->loaded[0]["key"], kMarker);
    EXPECT_FALSE(world.Provider().IsFirstLaunch());
}

TEST_F(SaveCloudTest, CloudAnswersWithoutAUsableDocument) {
    // The first four fields set up the cloud; the last is the status the load must end with.
    // NotFinded stands for no text to judge, Corrupted for a text that was read and refused.
    struct Case {
        const char* name;
        bool signedIn;
        std::string stored;
        gameservices::Status open;
        SaveStatus expected;
    };
    // Encodes with a different integrity constant, so its tag cannot match here although the
    // document inside is a plain empty object. The deeply nested case below is the opposite: its
    // tag is right, so the refusal has to come from reading the JSON, and without exhausting the
    // stack.
    Save::SaveCodec otherBuild("another-integrity-constant-32chr", kTestSalt);
    const std::vector<Case> cases = {
        {"not signed in", false, "", gameservices::Status::Success, SaveStatus::NotFinded},
        {"empty saved game", true, "", gameservices::Status::Success, SaveStatus::NotFinded},
        {"open fails", true, "x", gameservices::Status::IoError, SaveStatus::NotFinded},
        {"damaged copy", true, "0123456789ABCDEF0123456789ABCDEFe30=", gameservices::Status::Success,
         SaveStatus::Corrupted},
        {"copy of another build", true, otherBuild.Encode("{}"), gameservices::Status::Success, SaveStatus::Corrupted},
        {"copy nested 100,000 levels", true,
         Save::SaveCodec(kTestConstant, kTestSalt).Encode(std::string(100000, '{')), gameservices::Status::Success,
         SaveStatus::Corrupted},
    };
    // No case saves, so no main file from an earlier case can answer the load in place of the
    // cloud.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud->SetSignedIn(c.signedIn);
        cloud->PutSavedGame("saveName", c.stored);
        cloud->openStatus = c.open;
        cloud->ClearCalls();
        engine::LogCapture log;
        World world;
        world.Init();
        // None of these answers may block the start: initialisation succeeds and the features
        // begin with their defaults.
        EXPECT_TRUE(world.succeeded);
        EXPECT_EQ(world.save->SaveStatus(), c.expected);
        EXPECT_EQ(world.rate->notFound, 1);
        EXPECT_TRUE(world.Provider().IsFirstLaunch());
        // Without a signed-in player the cloud must not even be asked.
        if (!c.signedIn) {
            EXPECT_TRUE(cloud->CallsOf("Open").empty());
        }
        if (c.expected == SaveStatus::Corrupted) {
            EXPECT_TRUE(log.Contains("FROM_CLOUD: not valid"));
        }
        // The kept damaged file is for a bad local document; a bad cloud copy leaves nothing on
        // the device.
        EXPECT_FALSE(fs::exists(device.Damaged()));
    }
}

TEST_F(SaveCloudTest, CopyOfAnotherAccountAsksBeforeAnythingIsDeleted) {
    SaveOnce();
    const std::string local = ReadFile(device.Main());
    // A leftover staging file, there to show that accepting the other account removes it along
    // with the main file.
    WriteFile(device.Staging(), "left over");
    // SaveOnce stored "account-a" in the preferences, so this start finds a signed-in account that
    // differs from the remembered one.
    cloud->accountId = "account-b";
    cloud->ClearCalls();
    // Encoded with the right constant and salt, so it loads as valid. Its "rt" part is 7 while the
    // local file holds the marker, so the loaded value tells which copy was used.
    cloud->PutSavedGame("saveName", Save::SaveCodec(kTestConstant, kTestSalt).Encode(R"({"gm":{},"ftrs":{"rt":7}})"));

    World::Options options;
    options.withAlerts = true;
    World world(options);
    // The alert needs a root before Init, since Init raises it and the test then takes it from
    // CurrentView.
    world.alerts->SetRoot(ScreenRoot{true, "alerts"});
    world.Init();
    EXPECT_FALSE(world.succeeded);  // start-up waits for the answer
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::InvalidAccount);
    // The status is stored too: 2 goes with InvalidAccount, and 1 with NotConnected in the resume
    // test below.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("sch"), 2);
    auto* view = dynamic_cast<YesNoAlertView*>(world.alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->type, AlertType::Destructive);
    EXPECT_EQ(view->Model()->header, "DOZA_WRONG_ACCOUNT_ALERT_HEADER");
    EXPECT_EQ(view->Model()->message, "DOZA_WRONG_ACCOUNT_ALERT_MESSAGE");
    EXPECT_EQ(view->Model()->actionButtonText, "DOZA_WRONG_ACCOUNT_ALERT_ACTION");
    EXPECT_EQ(view->Model()->cancelButtonText, "DOZA_WRONG_ACCOUNT_ALERT_CLOSE");
    // Up to the answer nothing has changed: the local file is the same and no commit has gone over
    // the other account's copy.
    EXPECT_EQ(ReadFile(device.Main()), local);
    EXPECT_TRUE(cloud->CallsOf("Commit").empty());

    view->Action();  // use this account: local files go, the initialisation runs again and passes
    EXPECT_TRUE(world.succeeded);
    EXPECT_EQ(world.failures, 0);
    EXPECT_FALSE(fs::exists(device.Main()));
    EXPECT_FALSE(fs::exists(device.Staging()));
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::Connected);
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);  // the account's own copy
    ASSERT_EQ(world.rate->loaded.size(), 1u);
    EXPECT_EQ(world.rate->loaded[0], 7);
    // The old account is forgotten at once, but the new one is remembered only when a save reaches
    // its cloud copy, as the next two lines show.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("plrId"));
    world.save->Save();
    EXPECT_EQ(engine::PlayerPrefs::GetString("plrId"), "account-b");
}

TEST_F(SaveCloudTest, CancellingTheWrongAccountAlertQuitsAndKeepsTheFiles) {
    SaveOnce();
    const std::string local = ReadFile(device.Main());
    cloud->accountId = "account-b";
    World::Options options;
    options.withAlerts = true;
    World world(options);
    world.alerts->SetRoot(ScreenRoot{true, "alerts"});
    world.Init();
    auto* view = dynamic_cast<YesNoAlertView*>(world.alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    view->Cancel();
    // Quitting is only a recorded request here, so the test can go on and check what the next
    // start would find: the same file and the same remembered account.
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    EXPECT_FALSE(world.succeeded);
    EXPECT_EQ(ReadFile(device.Main()), local);
    EXPECT_EQ(engine::PlayerPrefs::GetString("plrId"), "account-a");
}

TEST_F(SaveCloudTest, WithoutAnAlertToAskTheOtherAccountsCopyIsLeftAlone) {
    SaveOnce();
    cloud->accountId = "account-b";
    // Shorter than a tag, so it could never load as valid. A Valid status below therefore proves
    // that the local file was read.
    cloud->PutSavedGame("saveName", "their copy");
    World world;
    world.Init();
    EXPECT_TRUE(world.succeeded);
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);  // the local file
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::InvalidAccount);
    // Drops the commit made by SaveOnce, so the check below speaks only of the save that follows.
    cloud->ClearCalls();
    world.save->Save();
    EXPECT_TRUE(cloud->CallsOf("Commit").empty());
    EXPECT_EQ(cloud->Data("saveName"), "their copy");
    EXPECT_EQ(engine::PlayerPrefs::GetString("plrId"), "account-a");
}

TEST_F(SaveCloudTest, StoredNotConnectedWithTheNoReconnectSettingLoadsWithoutTheCloud) {
    // The order matters: the first pass commits a copy to the cloud, and the second pass, which
    // may reconnect, has that copy to read.
    for (bool doNotReconnect : {true, false}) {
        SCOPED_TRACE(doNotReconnect);
        // Stored before the World exists, because the setting is about what an earlier run left
        // behind.
        engine::PlayerPrefs::SetInt("sch", 1);
        cloud->ClearCalls();
        World::Options options;
        options.config.doNotReconnectToTheSaveCloud = doNotReconnect;
        World world(options);
        world.Init();
        // Checks both directions: no read with the setting on, at least one with it off.
        EXPECT_EQ(cloud->CallsOf("Read").empty(), doNotReconnect);
        EXPECT_EQ(world.save->ConnectionStatus(),
                  doNotReconnect ? SaveConnectionStatus::NotConnected : SaveConnectionStatus::Connected);
        // A signed-in player's saves still reach the cloud copy.
        world.save->Save();
        EXPECT_EQ(cloud->CallsOf("Commit").size(), 1u);
        // With the local file gone, the next pass has to turn to the cloud.
        fs::remove(device.Main());
    }
}

TEST_F(SaveCloudTest, ResumeThatFindsTheCloudGoneMarksItNotConnected) {
    World world;
    world.Init();
    int changes = 0;
    // Added after Init, so the status set while starting is not counted.
    world.save->OnConnectionStatusChanged.Add([&] { ++changes; });
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::Connected);
    // The player is still signed in, so this resume changes nothing and must raise no event.
    world.root.NotifyResume();
    EXPECT_EQ(changes, 0);
    cloud->SetSignedIn(false);
    world.save->OnAppResumed();
    EXPECT_EQ(world.save->ConnectionStatus(), SaveConnectionStatus::NotConnected);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("sch"), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(SaveCloudTest, SavesWhileAnOpenIsPendingCommitTheNewestText) {
    World world;
    world.Init();
    // Set after Init, or the load at start would wait as well.
    cloud->deferred = true;
    cloud->ClearCalls();
    world.rate->value = 1;
    world.save->Save();
    world.rate->value = 2;
    world.save->Save();
    // The second save joins the open already on its way instead of starting another.
    EXPECT_EQ(cloud->CallsOf("Open").size(), 1u);
    cloud->DeliverPending();
    auto commits = cloud->CallsOf("Commit");
    ASSERT_EQ(commits.size(), 1u);
    // The text is taken when the open is answered, not when it was asked for. The one commit
    // therefore carries value 2, and value 1 never reaches the cloud.
    EXPECT_EQ(commits[0].bytes, world.save->GameSaveFileText());
    EXPECT_EQ(cloud->Data("saveName"), ReadFile(device.Main()));
}

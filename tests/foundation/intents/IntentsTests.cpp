/*
 * Checks the intents and mail links that the native helpers hand to Android, with a recording
 * bridge in place of the system. A fixture test calls a static helper, which reaches the bridge
 * that the fixture's scope has installed, and then reads back what that bridge recorded, in call
 * order. The mail tests go through the engine's application, device and log state instead. Tests
 * declared outside the fixture run without a bridge.
 */
#include <gtest/gtest.h>

#include "foundation/intents/EmailUtils.h"
#include "foundation/intents/NativeUtils.h"
#include <unistd.h>

#include <filesystem>

#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using android::BridgeFailure;
using android::Outcome;
using android::RecordingAndroidBridge;

// The path depends on the process id, so parallel test processes do not share a directory, while
// repeated calls in one process name the same one. The fixture's destructor relies on that to find
// the directory again.
engine::EngineOptions TempEngine() {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / ("delvmar_intents_" + std::to_string(getpid()));
    return options;
}

class IntentsTest : public ::testing::Test {
protected:
    ~IntentsTest() override { std::filesystem::remove_all(TempEngine().dataDir); }
    // Members are destroyed in reverse order: the scope ends first, then the fixture's hold on the
    // bridge, and the engine last. Keep scope_ after bridge_, since it is built from it.
    engine::Engine engine_{TempEngine()};
    std::shared_ptr<RecordingAndroidBridge> bridge_ = std::make_shared<RecordingAndroidBridge>();
    android::ScopedBridge scope_{bridge_};
};

TEST_F(IntentsTest, ShareSendsOneTextExtraInsideATitledChooser) {
    ASSERT_TRUE(NativeUtils::ShareUrl("https://x.example/i/7", "Join my clan", "Invite", "ignored.png").Ok());
    ASSERT_TRUE(NativeUtils::ShareUrl("https://x.example/i/7", "", "Invite").Ok());

    const auto intents = bridge_->StartedIntents();
    ASSERT_EQ(intents.size(), 2u);
    const android::Intent& chooser = intents[0];
    EXPECT_EQ(chooser.action, android::kActionChooser);
    EXPECT_EQ(*chooser.Extra(android::kExtraTitle), "Invite");
    // The target is dereferenced from here on, so a missing one has to end the test at once.
    ASSERT_TRUE(chooser.target);
    EXPECT_EQ(chooser.target->action, android::kActionSend);
    EXPECT_EQ(chooser.target->type, "text/plain");
    // Exactly one extra means that the fourth argument, the image name, did not reach the intent.
    ASSERT_EQ(chooser.target->extras.size(), 1u);
    EXPECT_EQ(*chooser.target->Extra(android::kExtraText), "Join my clan https://x.example/i/7");
    // Text and link are joined by one space whatever the text is, so an empty text leaves the
    // space in front of the link.
    EXPECT_EQ(*intents[1].target->Extra(android::kExtraText), " https://x.example/i/7");
}

TEST_F(IntentsTest, StorePageFallsBackToTheWebOnlyWithoutAStoreApp) {
    ASSERT_TRUE(NativeUtils::OpenRate(RateData{"com.korvel.delvmar"}).Ok());
    ASSERT_EQ(bridge_->started.size(), 1u);
    EXPECT_EQ(bridge_->started[0].intent.action, android::kActionView);
    EXPECT_EQ(bridge_->started[0].intent.data->ToString(), "market://details?id=com.korvel.delvmar");

    // Clearing the record makes the indexes below start at 0 for this stage.
    bridge_->started.clear();
    bridge_->NoHandlerForScheme("market");
    ASSERT_TRUE(NativeUtils::OpenApplicationStore("com.korvel.delvmar").Ok());
    // A start that finds no handler is recorded as well, so the fallback shows as two entries: the
    // market link that failed, then the web page.
    ASSERT_EQ(bridge_->started.size(), 2u);
    EXPECT_TRUE(bridge_->started[0].outcome.IsActivityNotFound());
    const android::Uri& web = *bridge_->started[1].intent.data;
    EXPECT_EQ(web.Scheme(), "https");
    EXPECT_EQ(web.Host(), "play.google.com");
    EXPECT_EQ(web.Path(), "/store/apps/details");
    EXPECT_EQ(web.QueryParameter("id"), "com.korvel.delvmar");

    // Any other failure reaches the caller without a fallback.
    bridge_->started.clear();
    bridge_->FailNextStart(Outcome::Failed(BridgeFailure::Other, "security"));
    EXPECT_EQ(NativeUtils::OpenRate(RateData{"a.b"}).message, "security");
    // A fallback would have added a second entry, as in the stage above.
    EXPECT_EQ(bridge_->started.size(), 1u);
}

TEST_F(IntentsTest, DeveloperPageIsTheStoresWebPage) {
    ASSERT_TRUE(NativeUtils::OpenStore("Korvel Games").Ok());
    const auto intents = bridge_->StartedIntents();
    ASSERT_EQ(intents.size(), 1u);
    const android::Uri& page = *intents[0].data;
    EXPECT_EQ(page.Path(), "/store/apps/dev");
    // The parameter's value is compared, so the name must arrive with its space, however the link
    // writes it.
    EXPECT_EQ(page.QueryParameter("id"), "Korvel Games");
}

TEST_F(IntentsTest, EmailWithAndWithoutText) {
    ASSERT_TRUE(NativeUtils::SendEmail("help@x.example", "Bug", std::string("It broke")).Ok());
    ASSERT_TRUE(NativeUtils::SendEmail("help@x.example", "Bug", std::nullopt).Ok());
    const auto intents = bridge_->StartedIntents();
    ASSERT_EQ(intents.size(), 2u);
    for (const auto& chooser : intents) {
        // Unlike the share chooser, the mail chooser carries no title extra.
        EXPECT_FALSE(chooser.HasExtra(android::kExtraTitle));
        EXPECT_EQ(chooser.target->action, android::kActionSendTo);
        EXPECT_EQ(chooser.target->data->ToString(), "mailto:help@x.example");
        EXPECT_EQ(*chooser.target->Extra(android::kExtraSubject), "Bug");
    }
    EXPECT_EQ(*intents[0].target->Extra(android::kExtraText), "It broke");
    // Without a text the extra is left out altogether, not sent as an empty string.
    EXPECT_FALSE(intents[1].target->HasExtra(android::kExtraText));
}

TEST_F(IntentsTest, SupportMessageLines) {
    engine::Application::SetVersion("2.3.1");
    engine::Device::SetOperatingSystem("Android OS 11");
    engine::Device::SetModel("Pixel 5");
    EXPECT_EQ(EmailUtils::GenerateSupportEmailMessage("p-42", "17"),
              "PlayerID: p-42\nGameVersion: 2.3.1\nOS: Android OS 11\nDevice: Pixel 5\nConfig version: 17\n\n\n");
    // Empty values keep their labels, so the message has the same lines in the same order whatever
    // is known about the player.
    EXPECT_EQ(EmailUtils::GenerateSupportEmailMessage("", ""),
              "PlayerID: \nGameVersion: 2.3.1\nOS: Android OS 11\nDevice: Pixel 5\nConfig version: \n\n\n");
}

TEST(EmailUtils, SafeUrlEncodesWhatAMailtoLinkNeeds) {
    // Every style of line break becomes one %0D%0A, and "\r\n" is not doubled: the three breaks in
    // "a\nb\r\nc\rd" give three pairs. A space is %20, while a real plus is %2B. Other text is
    // encoded byte by byte, so the two bytes of an accented e give %C3%A9.
    const std::pair<const char*, const char*> cases[] = {
        {"Need help", "Need%20help"},
        {"a\nb\r\nc\rd", "a%0D%0Ab%0D%0Ac%0D%0Ad"},
        {"Q&A #1 100% ?x=y+z", "Q%26A%20%231%20100%25%20%3Fx%3Dy%2Bz"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"plain-text_1.0~", "plain-text_1.0~"},
        {"", ""},
    };
    for (const auto& [text, safe] : cases) EXPECT_EQ(EmailUtils::SafeUrl(text), safe) << text;
}

TEST_F(IntentsTest, SupportMailLinkKeepsSubjectAndBodyWhole) {
    engine::LogCapture log;
    EmailUtils::SendMailByUrl("p&1", "3", "help@x.example", "Bug & crash #2");
    ASSERT_EQ(engine::Application::OpenedUrls().size(), 1u);
    // A mail app splits the part after "?" at "&": exactly two fields must come out.
    const std::string url = engine::Application::OpenedUrls()[0];
    const std::string query = url.substr(url.find('?') + 1);
    EXPECT_EQ(std::count(query.begin(), query.end(), '&'), 1);
    EXPECT_EQ(query.find('#'), std::string::npos);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The "&"
    // in both the subject and the player id has to appear as %26, or it would begin a new field.
    EXPECT_EQ(url.rfind("mailto:help@x.example?subject=Bug%20%26%20crash%20%232&body=PlayerID%3A%20p%261%0D%0A", 0), 0u);
    EXPECT_TRUE(url.ends_with("Config%20version%3A%203%0D%0A%0D%0A%0D%0A"));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text, url);
}

// Plain TEST, so no scope has installed a bridge when these calls run.
TEST(NativeUtils, WithoutABridgeEveryCallFails) {
    EXPECT_EQ(NativeUtils::ShareUrl("u", "t", "c").failure, BridgeFailure::NoCurrentActivity);
    EXPECT_EQ(NativeUtils::OpenRate(RateData{"a"}).failure, BridgeFailure::NoCurrentActivity);
    EXPECT_FALSE(NativeUtils::GetOSVersion().Ok());
}

TEST_F(IntentsTest, OsVersionIsTheReleaseText) {
    bridge_->osRelease = "9";
    EXPECT_EQ(NativeUtils::GetOSVersion().value, "9");
}

}  // namespace

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/android/DesktopAndroidBridge.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Log.h"

namespace android {
namespace {

namespace fs = std::filesystem;

Intent View(const std::string& address) { return Intent(kActionView, Uri::Parse(address)); }

TEST(RecordingBridge, ScriptsMissingHandlersAndFailures) {
    RecordingAndroidBridge bridge;
    // The scheme stays without a handler while other schemes still start, as the https call shows.
    bridge.NoHandlerForScheme("market");
    EXPECT_TRUE(bridge.StartActivity(View("market://details?id=a")).IsActivityNotFound());
    EXPECT_TRUE(bridge.StartActivity(View("https://x.example/")).Ok());

    // Holds for one start: the next call returns "boom", the one after it succeeds again.
    bridge.FailNextStart(Outcome::Failed(BridgeFailure::Other, "boom"));
    EXPECT_EQ(bridge.StartActivity(View("https://x.example/")).message, "boom");
    EXPECT_TRUE(bridge.StartActivity(View("https://x.example/")).Ok());

    // Failures are scripted by the name of the call, so a misspelt name would leave OsRelease
    // answering as usual.
    bridge.FailCall("OsRelease", Outcome::Failed(BridgeFailure::Other, "no class"));
    EXPECT_FALSE(bridge.OsRelease().Ok());

    bridge.hasCurrentActivity = false;
    EXPECT_EQ(bridge.StartActivity(View("https://x.example/")).failure, BridgeFailure::NoCurrentActivity);
    EXPECT_EQ(bridge.LaunchIntentData().outcome.failure, BridgeFailure::NoCurrentActivity);

    // Failed attempts are recorded too: the market start, the two that went through, "boom" and
    // the one without an activity make five. StartedIntents holds just the two that went through.
    ASSERT_EQ(bridge.started.size(), 5u);
    EXPECT_EQ(bridge.StartedIntents().size(), 2u);
}

// The bridge is process-wide state. The scope's destructor puts back what was active before, here
// nothing, so later tests do not inherit this one.
TEST(ActiveBridge, ScopedInstallRestoresThePreviousBridge) {
    EXPECT_EQ(Active(), nullptr);
    {
        ScopedBridge scope(std::make_shared<RecordingAndroidBridge>());
        EXPECT_NE(Active(), nullptr);
    }
    EXPECT_EQ(Active(), nullptr);
}

// The country is the part after the underscore, cut at '.' or '@' and put in upper case:
// "pt_br.UTF-8@euro" gives "BR". Two letters or three digits count; "en_USA" and "xx_1" fit
// neither and give an empty text.
TEST(DesktopFacts, CountryOfLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "DE"}, {"pt_br.UTF-8@euro", "BR"}, {"es_419", "419"}, {"en", ""},
        {"C", ""},             {"POSIX", ""},               {"C.UTF-8", ""},  {"", ""},
        {"en_USA", ""},        {"xx_1", ""},
    };
    for (const auto& [name, country] : cases) EXPECT_EQ(CountryOfLocale(name), country) << name;
}

TEST(DesktopFacts, DeviceIdIsStablePerAppAndHidesTheMachineId) {
    const std::string id = DeviceIdFromMachineId("4c4c4544003510", "delvmar");
    // Sixteen lowercase hex digits, derived from the machine id and the app name together: the
    // same pair repeats the id, another app name changes it.
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id, DeviceIdFromMachineId("4c4c4544003510", "delvmar"));
    EXPECT_NE(id, DeviceIdFromMachineId("4c4c4544003510", "other"));
    EXPECT_EQ(id.find("4c4c"), std::string::npos);
    // No machine id gives an empty id rather than one that all such machines would share; the
    // bridge with default facts then reports no value.
    EXPECT_EQ(DeviceIdFromMachineId("", "delvmar"), "");

    DesktopFacts facts;
    DesktopAndroidBridge bridge(facts);
    EXPECT_FALSE(bridge.SecureAndroidId().value.has_value());
}

class DesktopBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("delvmar_bridge_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A stand-in opener that writes each argument it got on its own line.
    std::string MakeOpener() {
        const fs::path script = dir_ / "opener.sh";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                     (dir_ / "args").string() + "\"\n";
        // The stream was a temporary and is closed by now, which matters because Linux refuses to
        // run a script file that is still open for writing.
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }
    // Gives an empty text when the opener never ran, since there is no file to read then.
    std::string OpenerArgs() {
        std::ifstream in(dir_ / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(DesktopBridgeTest, WebAddressGoesToTheOpenerAsOneArgument) {
    DesktopFacts facts;
    facts.urlOpener = MakeOpener();
    DesktopAndroidBridge bridge(facts);
    // A shell would split this at ';' and '&' and run the parts in $() and backticks. One
    // unchanged output line shows that the address went to the opener as a plain argument.
    const std::string address = "https://example.com/p?q=a;b&c=$(touch${IFS}pwned)`id`";
    ASSERT_TRUE(bridge.StartActivity(View(address)).Ok());
    // The opener is a separate process, and its output may not be written yet when StartActivity
    // returns.
    bridge.WaitForOpeners();
    EXPECT_EQ(OpenerArgs(), address + "\n");
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopBridgeTest, OnlyWebAddressesHaveAHandler) {
    DesktopFacts facts;
    facts.urlOpener = MakeOpener();
    DesktopAndroidBridge bridge(facts);
    for (const char* address : {"market://details?id=a.b", "file:///etc/passwd", "javascript:x", "https://a b"}) {
        EXPECT_TRUE(bridge.StartActivity(View(address)).IsActivityNotFound()) << address;
    }
    // Waiting here gives an opener started by mistake the time to write its file; without it the
    // next check could pass too early.
    bridge.WaitForOpeners();
    EXPECT_FALSE(fs::exists(dir_ / "args"));

    DesktopAndroidBridge withoutOpener(DesktopFacts{});
    EXPECT_TRUE(withoutOpener.StartActivity(View("https://example.com")).IsActivityNotFound());
}

TEST_F(DesktopBridgeTest, ShareAndSendToAreLogged) {
    DesktopAndroidBridge bridge(DesktopFacts{});
    engine::LogCapture log;
    Intent send(kActionSend);
    send.type = "text/plain";
    send.PutExtra(kExtraText, "Join me https://x.example");
    // The chooser only wraps the intent: the log must show the text of the inner one, and the mail
    // below goes through without a title.
    EXPECT_TRUE(bridge.StartActivity(Intent::CreateChooser(send, std::string("Share"))).Ok());
    Intent mail(kActionSendTo, Uri::Parse("mailto:help@x.example"));
    mail.PutExtra(kExtraSubject, "Hi");
    EXPECT_TRUE(bridge.StartActivity(Intent::CreateChooser(mail, std::nullopt)).Ok());
    EXPECT_TRUE(log.Contains("Join me https://x.example"));
    EXPECT_TRUE(log.Contains("Send to mailto:help@x.example"));
    EXPECT_TRUE(bridge.OpenUrl("mailto:help@x.example?subject=Hi").Ok());
    EXPECT_TRUE(log.Contains("Mail: mailto:help@x.example?subject=Hi"));
}

TEST_F(DesktopBridgeTest, FactsComeFromTheGivenValues) {
    DesktopFacts facts;
    facts.localeText = "ru_RU.UTF-8";
    facts.launchLink = "delvmar://promo?code=ABC";
    facts.osRelease = "12";
    facts.filesDirectory = dir_.string();
    // A fixed clock in place of the system's makes the elapsed time exact; without one, as in
    // plain below, only a value of at least zero can be expected.
    facts.elapsedRealtimeMillis = [] { return int64_t{123456}; };
    DesktopAndroidBridge bridge(facts);
    EXPECT_EQ(bridge.DefaultLocaleCountry().value, "RU");
    EXPECT_EQ(bridge.LaunchIntentData().value->Query(), "code=ABC");
    EXPECT_EQ(bridge.OsRelease().value, "12");
    EXPECT_EQ(bridge.ElapsedRealtimeMillis().value, 123456);
    EXPECT_EQ(bridge.FilesDirectory().value, dir_.string());
    EXPECT_FALSE(bridge.SoftInputWindowHeight().value.has_value());

    const DesktopFacts machine = DesktopFacts::FromSystem(dir_.string());
    EXPECT_EQ(machine.filesDirectory, dir_.string());
    EXPECT_FALSE(machine.osRelease.empty());

    DesktopAndroidBridge plain(DesktopFacts{});
    EXPECT_FALSE(plain.LaunchIntentData().value.has_value());
    EXPECT_GE(plain.ElapsedRealtimeMillis().value, 0);
}

}  // namespace
}  // namespace android

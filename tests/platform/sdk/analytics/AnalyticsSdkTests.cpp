/*
 * Tests event parameters, the recording social SDK and the desktop analytics SDKs, which write
 * their calls as JSON lines. The three desktop SDKs share one file, and its lines follow the order
 * of the calls. Those tests work in a temporary folder named after the process id, let the SDKs go
 * out of scope, then read the results back from disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/sdk/analytics/AnalyticsSdks.h"

namespace sdk::analytics {
namespace {

namespace fs = std::filesystem;

TEST(EventParams, KeepsOrderAndRefusesDuplicates) {
    EventParams params{{"source", "shop"}, {"count", int64_t{12}}};
    EXPECT_TRUE(params.Add("day", "3"));
    // A refused Add returns false and leaves the first value in place, as the next line checks.
    EXPECT_FALSE(params.Add("source", "other"));
    EXPECT_EQ(*params.Find("source")->Text(), "shop");
    // Set on an existing key replaces its value and adds no second entry, so day appears once in
    // the key list.
    params.Set("day", "4");
    std::vector<std::string> keys;
    for (const auto& [key, value] : params) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"source", "count", "day"}));

    // Kinds stay apart: a 32-bit and a 64-bit integer of the same value are different values.
    EXPECT_EQ(ParamValue(5).GetKind(), ParamValue::Kind::Int32);
    EXPECT_EQ(ParamValue(int64_t{5}).GetKind(), ParamValue::Kind::Int64);
    EXPECT_FALSE(ParamValue(5) == ParamValue(int64_t{5}));
    EXPECT_EQ(ParamValue(4.99f).GetKind(), ParamValue::Kind::Double);
    EXPECT_EQ(ParamValue("x").GetKind(), ParamValue::Kind::Text);

    EventParams nested{{"7", EventParams{{"amount", "120"}}}, {"none", nullptr}};
    EXPECT_EQ(ToJson(nested).dump(), R"({"7":{"amount":"120"},"none":null})");
    // The right side is built separately, so equality has to compare nested parameters by content.
    EXPECT_EQ(nested, (EventParams{{"7", EventParams{{"amount", "120"}}}, {"none", nullptr}}));
}

TEST(RecordingSocialSdk, DeferredInitCompletesLater) {
    RecordingSocialSdk sdk;
    // With deferInit set, Init holds its callback until CompleteInit. The second CompleteInit
    // finds nothing left to run, so the count stays at 1.
    sdk.deferInit = true;
    int completed = 0;
    sdk.Init([&] { ++completed; });
    EXPECT_FALSE(sdk.IsInitialized());
    EXPECT_EQ(completed, 0);
    sdk.CompleteInit();
    EXPECT_TRUE(sdk.IsInitialized());
    EXPECT_EQ(completed, 1);
    sdk.CompleteInit();
    EXPECT_EQ(completed, 1);
}

TEST(DesktopAnalytics, EveryCallIsOneLineInTheDataFolder) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    // remove_all then clears anything left by an earlier process with the same id.
    const fs::path dir = fs::temp_directory_path() / ("delvmar_analytics_" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        // The inner scope destroys the SDKs before the file is read, so the test does not depend
        // on when they write out.
        Sdks sdks = MakeDesktopSdks(dir);
        sdks.appMetrics->ReportEvent("ads_rew_view", EventParams{{"platform", "applovin_max"}, {"session", int64_t{12}}});
        UserProfile profile;
        profile.AddCounter("clans_joined", 1);
        profile.SetText("tier", "gold");
        sdks.appMetrics->ReportUserProfile(profile);
        sdks.appMetrics->ReportRevenue({4.99, "USD", 1, "gold_pack_1", "{\"orderId\":\"GPA.1\"}", "c2ln", "{}"});
        bool ready = false;
        sdks.social->Init([&] { ready = true; });
        EXPECT_TRUE(ready && sdks.social->IsInitialized());
        sdks.general->LogEvent("Post install", {{"player_id", std::string("p-1")}, {"amount", 2.5}});
        sdks.general->SetUserId("p-1");
    }
    std::ifstream in(dir / kDesktopFileName);
    // ordered_json keeps keys in file order, where plain json would sort them, so the dumps below
    // can be compared as exact text.
    std::vector<nlohmann::ordered_json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::ordered_json::parse(line));
    fs::remove_all(dir);

    // Six calls give six lines: event, profile, revenue, init, event and user id. The profile's
    // two updates share one line.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].dump(),
              R"({"sdk":"app_metrics","call":"event","name":"ads_rew_view","params":{"platform":"applovin_max","session":12}})");
    // The counter was added as the integer 1 but is written as a floating-point number.
    EXPECT_EQ(lines[1]["updates"][0].dump(), R"({"kind":"counter","key":"clans_joined","value":1.0})");
    EXPECT_EQ(lines[2]["price"], 4.99);
    // The order id inside the JSON passed to ReportRevenue must not reach the file.
    EXPECT_EQ(lines[2].dump().find("GPA.1"), std::string::npos);
    EXPECT_EQ(lines[3]["call"], "init");
    EXPECT_EQ(lines[4]["params"].dump(), R"({"player_id":"p-1","amount":2.5})");
    EXPECT_EQ(lines[5]["id"], "p-1");
}

TEST(DesktopAnalytics, ALinkNamedLikeTheFileIsMovedAsideWithItsTargetUntouched) {
    const fs::path dir = fs::temp_directory_path() / ("delvmar_analytics_link_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path victim = dir / "victim";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(victim) << "victim's own text";
    // Set explicitly so the starting mode does not depend on the umask. The check at the end can
    // then show that it did not change.
    fs::permissions(victim, fs::perms(0644), fs::perm_options::replace);
    fs::create_symlink(victim, dir / kDesktopFileName);
    {
        Sdks sdks = MakeDesktopSdks(dir);
        sdks.general->SetUserId("p-1");
    }
    EXPECT_TRUE(fs::is_symlink(dir / (std::string(kDesktopFileName) + ".damaged")));
    // status() below follows links, so this must hold first for the permissions to be those of the
    // new file, which only its owner may read and write.
    EXPECT_FALSE(fs::is_symlink(dir / kDesktopFileName));
    EXPECT_EQ(fs::status(dir / kDesktopFileName).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim's own text");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sdk::analytics

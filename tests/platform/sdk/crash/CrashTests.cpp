/*
 * Tests the desktop crash reporter, the size-limited JSON lines file and the slot for the active
 * reporter. File tests start from an empty folder for this process and check the records, the
 * moved files or the log. The slot test goes through the free RecordNonFatal function, which hands
 * a report to whichever reporter is active.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Log.h"
#include "platform/sdk/crash/CrashReporter.h"

namespace sdk::crash {
namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::ordered_json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::ordered_json> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Parses without exceptions, so an unreadable line stays in the list as a discarded value
        // and still counts towards its size.
        records.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    }
    return records;
}

class CrashFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("delvmar_crash_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(CrashFileTest, DesktopAppendsOneLinePerReportAcrossRuns) {
    {
        DesktopCrashReporter reporter(dir_);
        // Recorded before any user id is set, so its user_id is null. Setting the id later does
        // not change lines already written.
        reporter.RecordNonFatal("before login");
        reporter.SetUserId("p-7");
        // The message holds quotes and a real line feed. Both must be escaped, or getline would
        // split the record and the count would not be 3.
        reporter.RecordNonFatal("NullReferenceException in NetworkApiRequest. url: u; data: {\"a\":\"b\n\"}");
    }
    DesktopCrashReporter nextRun(dir_);
    // The byte FF cannot occur in UTF-8, and the JSON library's default dump throws on such text.
    // The report must still be written with its message as a string.
    nextRun.RecordNonFatal("bad \xFF byte");

    const auto records = ReadLines(dir_ / DesktopCrashReporter::kFileName);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(records[0]["user_id"].is_null());
    EXPECT_EQ(records[1]["user_id"], "p-7");
    EXPECT_EQ(records[1]["message"], "NullReferenceException in NetworkApiRequest. url: u; data: {\"a\":\"b\n\"}");
    EXPECT_EQ(records[2]["type"], "non_fatal");
    EXPECT_TRUE(records[2]["message"].is_string());
}

TEST_F(CrashFileTest, FullFileMovesAsideAndUnwritableFileWarnsOnce) {
    JsonLinesFile file(dir_ / "log.jsonl", 64);
    // In compact form a record takes 28 characters plus a line end. Two make 58 and fit the limit
    // of 64, but a third would make 87, so the full file moves to the .1 name first.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(file.Append({{"n", std::string(20, 'x')}}));
    EXPECT_TRUE(fs::exists(dir_ / "log.jsonl.1"));
    EXPECT_LE(fs::file_size(dir_ / "log.jsonl"), 64u);

    fs::create_directories(dir_ / "blocked.jsonl");  // a folder where the file should be
    JsonLinesFile blocked(dir_ / "blocked.jsonl");
    engine::LogCapture log;
    EXPECT_FALSE(blocked.Append({{"a", 1}}));
    EXPECT_FALSE(blocked.Append({{"a", 2}}));
    // Both appends report failure to the caller, but only the first one logs.
    EXPECT_EQ(log.Count("Could not append"), 1u);
}

TEST_F(CrashFileTest, ALinkInTheFilesPlaceIsMovedAsideAndItsTargetUntouched) {
    fs::create_directories(dir_);
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "victim's own text";
    fs::permissions(victim, fs::perms(0644), fs::perm_options::replace);
    fs::create_symlink(victim, dir_ / DesktopCrashReporter::kFileName);
    DesktopCrashReporter reporter(dir_);
    reporter.RecordNonFatal("report");
    EXPECT_TRUE(fs::is_symlink(dir_ / (std::string(DesktopCrashReporter::kFileName) + ".damaged")));
    EXPECT_FALSE(fs::is_symlink(dir_ / DesktopCrashReporter::kFileName));
    // Exactly one record shows that a new file took the link's place and received the report.
    EXPECT_EQ(ReadLines(dir_ / DesktopCrashReporter::kFileName).size(), 1u);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim's own text");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
}

TEST(CrashReporting, ActiveReporterGetsTheReportsAndNoneDropsThem) {
    // No reporter is active yet, so this report is lost and not held back: the recorder installed
    // below ends with one report, not two.
    RecordNonFatal("dropped");
    auto recorder = std::make_shared<RecordingCrashReporter>();
    {
        ScopedReporter scope(recorder);
        Active()->SetUserId("p-1");
        RecordNonFatal("kept");
    }
    EXPECT_EQ(Active(), nullptr);
    ASSERT_EQ(recorder->reports.size(), 1u);
    EXPECT_EQ(recorder->reports[0].message, "kept");
    EXPECT_EQ(recorder->reports[0].userId, "p-1");
}

}  // namespace
}  // namespace sdk::crash

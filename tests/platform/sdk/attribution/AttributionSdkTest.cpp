/*
 * Tests the desktop attribution SDK, which appends each tracked event as a JSON line, and the slot
 * that holds the active SDK. The file tests share a fixture that gives them an empty folder and
 * read the file back as JSON records. The slot test uses a recording SDK and touches no file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/sdk/attribution/AttributionSdk.h"

namespace sdk::attribution {
namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::ordered_json> ReadLines(const fs::path& path) {
    std::vector<nlohmann::ordered_json> records;
    std::ifstream in(path);
    // The false turns parse exceptions off: a broken line becomes a discarded value that a test
    // can check. A file that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    return records;
}

class AttributionFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("delvmar_attribution_" + std::to_string(getpid()));
        // Also clears a folder left by a run that ended before TearDown.
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(AttributionFile, DesktopAppendsOneLinePerEventAcrossRuns) {
    {
        DesktopAttributionSdk sdk(dir_);
        sdk.Track("abc123");
        sdk.Track("rev456", 4.99, "USD");
    }
    // A second object on the same folder acts as a later run. It must append and not truncate,
    // giving 2 + 1 = 3 lines.
    DesktopAttributionSdk again(dir_);
    again.Track("abc123");
    EXPECT_EQ(again.File(), dir_ / "attribution.jsonl");

    // The second SDK is still alive here, so Track must have written its line out by the time it
    // returned.
    const auto lines = ReadLines(dir_ / "attribution.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "abc123");
    // An event without revenue leaves the key out and does not write null.
    EXPECT_FALSE(lines[0].contains("revenue"));
    EXPECT_EQ(lines[1]["event"], "rev456");
    EXPECT_DOUBLE_EQ(lines[1]["revenue"].get<double>(), 4.99);
    EXPECT_EQ(lines[1]["currency"], "USD");
    EXPECT_TRUE(lines[1]["time_ms"].is_number_integer());
    EXPECT_EQ(lines[2]["event"], "abc123");
}

TEST_F(AttributionFile, ANonFiniteRevenueStillWritesAValidLine) {
    DesktopAttributionSdk sdk(dir_);
    // JSON has no notation for NaN or infinity, so both must come back as null in a line that
    // still parses.
    sdk.Track("rev456", std::numeric_limits<double>::quiet_NaN(), "USD");
    sdk.Track("rev456", std::numeric_limits<double>::infinity(), "USD");
    const auto lines = ReadLines(dir_ / "attribution.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        ASSERT_FALSE(line.is_discarded());
        EXPECT_TRUE(line["revenue"].is_null());
    }
}

TEST(AttributionSlot, ScopedSdkIsActiveAndThePreviousComesBack) {
    EXPECT_EQ(Active(), nullptr);
    auto recording = std::make_shared<RecordingAttributionSdk>();
    {
        // Fills the slot until the end of the block, then restores what was there before, here
        // null. The test's own shared_ptr keeps the recorder readable afterwards.
        ScopedAttribution scoped(recording);
        ASSERT_EQ(Active(), recording.get());
        Active()->Track("aaaaaa");
        Active()->Track("bbbbbb", 1.5, "USD");
    }
    EXPECT_EQ(Active(), nullptr);
    ASSERT_EQ(recording->events.size(), 2u);
    EXPECT_EQ(recording->Tokens(), (std::vector<std::string>{"aaaaaa", "bbbbbb"}));
    EXPECT_FALSE(recording->events[0].revenue.has_value());
    EXPECT_EQ(recording->events[1].revenue, 1.5);
    EXPECT_EQ(recording->events[1].currency, "USD");
}

}  // namespace
}  // namespace sdk::attribution

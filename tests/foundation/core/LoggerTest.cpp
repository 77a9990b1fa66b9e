/*
 * Logs through both levels and checks that each line is the tag, a colon, a blank and the message,
 * with only the level differing. The lines are compared by index, so the calls and the checks must
 * keep the same order.
 */
#include "foundation/core/Logger.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

TEST(Logger, LogAndWarningWriteTheSameTextAtTheirLevels) {
    engine::LogCapture capture;
    GameCore::Logger::Log("CoreDefaults Feature", "Initialized");
    GameCore::Logger::Warning("CoreDefaults Feature", "Initialized");
    GameCore::Logger::Log("DOZA", "");
    GameCore::Logger::Warning("", "");
    GameCore::Logger::Log("ClanCore", "OnLoadFeedFailed: {0}; {1}");  // braces are not a format
    // Stops the test on a wrong count, since the checks below index up to 4.
    ASSERT_EQ(capture.Lines().size(), 5u);
    EXPECT_EQ(capture.Lines()[0].text, "CoreDefaults Feature: Initialized");
    EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(capture.Lines()[1].text, capture.Lines()[0].text);
    EXPECT_EQ(capture.Lines()[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[2].text, "DOZA: ");  // absent message: colon and blank remain
    EXPECT_EQ(capture.Lines()[3].text, ": ");
    EXPECT_EQ(capture.Lines()[4].text, "ClanCore: OnLoadFeedFailed: {0}; {1}");
}

}  // namespace

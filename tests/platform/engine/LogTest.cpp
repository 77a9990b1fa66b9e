/*
 * Checks that nested log captures keep their lines apart, and that the outer one collects again
 * once the inner one is gone.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"

TEST(Log, CaptureCollectsLinesAndRestoresPreviousSink) {
    engine::LogCapture outer;
    {
        engine::LogCapture inner;
        engine::LogWarning("inner line");
        EXPECT_TRUE(inner.Contains("inner"));
        EXPECT_EQ(inner.Lines()[0].level, engine::LogLevel::Warning);
    }
    engine::LogInfo("outer line");
    ASSERT_EQ(outer.Lines().size(), 1u);
    EXPECT_EQ(outer.Lines()[0].text, "outer line");
}

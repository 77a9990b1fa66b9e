/*
 * Checks that the desktop vibrator logs one line for a positive duration and none for zero or a
 * negative one, and that an installed vibrator stays active just as long as its scope object
 * lives.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/sdk/vibration/Vibrator.h"

namespace sdk::vibration {
namespace {

TEST(DesktopVibrator, LogsPositiveDurationsOnly) {
    DesktopVibrator vibrator;
    engine::LogCapture log;
    EXPECT_TRUE(vibrator.HasVibrator());
    vibrator.Vibrate(100);
    vibrator.Vibrate(0);
    vibrator.Vibrate(-5);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Vibrate 100 ms");
}

TEST(ActiveVibrator, ScopedInstall) {
    auto fake = std::make_shared<FakeVibrator>();
    {
        ScopedVibrator scope(fake);
        Active()->Vibrate(200);
    }
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(fake->vibrations, std::vector<int64_t>{200});
}

}  // namespace
}  // namespace sdk::vibration

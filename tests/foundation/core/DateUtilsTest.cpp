/*
 * Converts between Unix seconds, UTC days, clock texts and messages about elapsed time, and checks
 * the results at the borders where a unit changes. Inputs are mostly built from one known midnight
 * plus offsets, so expected values can be worked out by hand. Extreme inputs must clamp to the
 * range of the result type.
 */
#include "foundation/core/DateUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kDay = 86400;
// 2024-03-10 00:00:00 UTC
constexpr int64_t kMidnight = 1710028800;

TEST(DateUtils, DayBoundariesAreUtc) {
    EXPECT_EQ(DateUtils::GetDayStartTimestamp(kMidnight), kMidnight);
    EXPECT_EQ(DateUtils::GetDayStartTimestamp(kMidnight + kDay - 1), kMidnight);  // 23:59:59
    // Days are rounded down, not toward zero: plain integer division would put -1 into day 0 and
    // return 0.
    EXPECT_EQ(DateUtils::GetDayStartTimestamp(-1), -kDay);                         // day before the epoch
    // The time of day is dropped, so the 5000 seconds do not show in the result.
    EXPECT_EQ(DateUtils::AddDays(kMidnight + 5000, 2), kMidnight + 2 * kDay);
    EXPECT_EQ(DateUtils::AddDays(kMidnight + 5000, -1), kMidnight - kDay);
    // Only full days count: 47 hours hold one, and the reversed order gives -1, not -2.
    EXPECT_EQ(DateUtils::GetDaysCount(kMidnight, kMidnight + 47 * 3600), 1);
    EXPECT_EQ(DateUtils::GetDaysCount(kMidnight + 47 * 3600, kMidnight), -1);
    EXPECT_EQ(DateUtils::SecondsToFullDays(2 * kDay - 1), 1);

    using namespace std::chrono;
    const sys_time<milliseconds> t = sys_days(year{2024} / March / 10) + hours(1) + milliseconds(999);
    EXPECT_EQ(DateUtils::UnixTimestamp(t), kMidnight + 3600);  // fraction cut off
    EXPECT_EQ(DateUtils::FromUnixTimestamp(kMidnight), sys_days(year{2024} / March / 10));
}

TEST(DateUtils, ExtremeTimestampsSaturateInsteadOfOverflowing) {
    constexpr auto lo = std::numeric_limits<int64_t>::min();
    constexpr auto hi = std::numeric_limits<int64_t>::max();
    // The true day start lies below the smallest int64_t, so only the sign is checked.
    EXPECT_LE(DateUtils::GetDayStartTimestamp(lo), 0);
    EXPECT_EQ(DateUtils::AddDays(hi, 1000), hi);
    // The difference itself clamps to hi before it is divided by a day.
    EXPECT_EQ(DateUtils::GetDaysCount(lo, hi), hi / kDay);
    EXPECT_EQ(DateUtils::SecondsToFullDays(hi), std::numeric_limits<int>::max());
}

TEST(DateUtils, HhMmSsCountsTotalHours) {
    EXPECT_EQ(DateUtils::SecondsToHHMMSS(kDay + 3600 + 60 + 1), "25:01:01");
    EXPECT_EQ(DateUtils::SecondsToHHMMSS(0), "00:00:00");
    EXPECT_EQ(DateUtils::SecondsToHHMMSS(std::chrono::seconds(100 * 3600 + 59)), "100:00:59");
}

TEST(DateUtils, TimedMessageTable) {
    // Months count as 30 days, and the larger unit starts one day late: 365 days are still 365 /
    // 30 = 12 months, 366 make a year. Anything under a minute, negatives included, is JUST_NOW.
    const struct {
        int64_t seconds;
        TimedMessage expected;
    } cases[] = {
        {366 * kDay, {"PLURAL_YEARS", 1}},
        {365 * kDay, {"PLURAL_MONTH", 12}},
        {31 * kDay, {"PLURAL_MONTH", 1}},
        {30 * kDay, {"PLURAL_DAYS", 30}},
        {kDay, {"PLURAL_DAYS", 1}},
        {kDay - 1, {"PLURAL_HOURS", 23}},
        {3600, {"PLURAL_HOURS", 1}},
        {3599, {"PLURAL_MINUTES", 59}},
        {59, {"JUST_NOW", 0}},
        {-5 * kDay, {"JUST_NOW", 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateUtils::SecondsToTimedMessage(c.seconds), c.expected) << c.seconds;
        EXPECT_EQ(DateUtils::ToTimedMessage(std::chrono::seconds(c.seconds)), c.expected);
    }
    // The year and month builders take days: 800 / 365 = 2 and 59 / 30 = 1.
    EXPECT_EQ(TimedMessage::BuildYearsMessage(800), (TimedMessage{"PLURAL_YEARS", 2}));
    EXPECT_EQ(TimedMessage::BuildMonthsMessage(59), (TimedMessage{"PLURAL_MONTH", 1}));
    EXPECT_EQ(TimedMessage::BuildSecondsMessage(42), (TimedMessage{"PLURAL_SECONDS", 42}));
}

}  // namespace

/*
 * Does day arithmetic on second counts and turns durations into clock text or a coarse message.
 * Day starts round down, also below zero, while day counts and durations drop the remainder toward
 * zero. Results that would not fit are held at the limit of their type.
 */
#include "foundation/core/DateUtils.h"

#include <limits>

namespace {
// "D2": at least two digits, sign in front.
std::string D2(int64_t value) {
    // Adding 1 before negating keeps the lowest int64_t in range, and the unsigned 1 restores the
    // magnitude: -5 gives 4 + 1 = 5, written "-05".
    std::string digits = std::to_string(value < 0 ? -(value + 1) + 1ULL : static_cast<uint64_t>(value));
    if (digits.size() < 2) digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Timestamps from outside may be anything; saturate instead of overflowing.
int64_t SatMul(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t SatAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum overflows only when both terms have the same sign, so the sign of b alone tells the
    // direction.
    return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Integer division rounds toward zero, so an inexact negative quotient needs one less: -7 / 3
    // gives -2 and becomes -3. Without this, timestamps just below zero would fall into day 0.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

int64_t DateUtils::GetDayStartTimestamp(int64_t timestamp) {
    const int64_t start = SatMul(FloorDiv(timestamp, secondsInDay), secondsInDay);
    // The first whole day before the lowest timestamp does not fit; keep the lowest.
    return start > timestamp ? timestamp : start;
}

// Counts from the start of the timestamp's day, so the time of day is dropped even for offset 0.
int64_t DateUtils::AddDays(int64_t timestamp, int offset) {
    return SatAdd(GetDayStartTimestamp(timestamp), static_cast<int64_t>(offset) * secondsInDay);
}

// Counts full 24-hour spans, not midnights passed: 23:00 to 01:00 the next day is 0. Pass day
// starts to count calendar days.
int64_t DateUtils::GetDaysCount(int64_t first, int64_t next) {
    int64_t span = 0;
    if (__builtin_sub_overflow(next, first, &span))
        return next < first ? std::numeric_limits<int64_t>::min() / secondsInDay
                            : std::numeric_limits<int64_t>::max() / secondsInDay;
    return span / secondsInDay;
}

int DateUtils::SecondsToFullDays(int64_t seconds) {
    const int64_t days = seconds / secondsInDay;
    // Clamped before the cast, which would otherwise change a value outside the int range.
    if (days > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (days < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(days);
}

// Hours are not wrapped into days: 90061 seconds gives "25:01:01".
std::string DateUtils::SecondsToHHMMSS(int64_t seconds) {
    const int64_t hours = seconds / 3600;
    const int64_t minutes = (seconds / 60) % 60;
    const int64_t secs = seconds % 60;
    return D2(hours) + ":" + D2(minutes) + ":" + D2(secs);
}

TimedMessage DateUtils::SecondsToTimedMessage(int64_t seconds) { return BuildTimedMessage(std::chrono::seconds(seconds)); }

TimedMessage DateUtils::BuildTimedMessage(std::chrono::seconds span) {
    const int64_t seconds = span.count();
    const int64_t days = seconds / secondsInDay;
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60;
    // The largest unit is tested first. The year and month limits are strict, so exactly
    // daysInMonth days is still a days message, while one day, hour or minute is enough for its
    // own unit. Spans under a minute reach the last line.
    if (days > daysInYear) return TimedMessage::BuildYearsMessage(days);
    if (days > daysInMonth) return TimedMessage::BuildMonthsMessage(days);
    if (days >= 1) return TimedMessage::BuildDaysMessage(days);
    if (hours >= 1) return TimedMessage::BuildHoursMessage(hours);
    if (minutes >= 1) return TimedMessage::BuildMinutesMessage(minutes);
    return TimedMessage::BuildJustNowMessage();
}

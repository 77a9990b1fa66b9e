#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// A relative-time message: a localisation key and the count its plural form needs.
struct TimedMessage {
    std::string key;
    int64_t valueCount = 0;

    TimedMessage(std::string k, int64_t count) : key(std::move(k)), valueCount(count) {}

    static TimedMessage BuildYearsMessage(int64_t days) { return {"PLURAL_YEARS", days / 365}; }
    static TimedMessage BuildMonthsMessage(int64_t days) { return {"PLURAL_MONTH", days / 30}; }
    static TimedMessage BuildDaysMessage(int64_t days) { return {"PLURAL_DAYS", days}; }
    static TimedMessage BuildHoursMessage(int64_t hours) { return {"PLURAL_HOURS", hours}; }
    static TimedMessage BuildMinutesMessage(int64_t minutes) { return {"PLURAL_MINUTES", minutes}; }
    static TimedMessage BuildSecondsMessage(int64_t seconds) { return {"PLURAL_SECONDS", seconds}; }
    static TimedMessage BuildJustNowMessage() { return {"JUST_NOW", 0}; }

    bool operator==(const TimedMessage&) const = default;
};

// Unix seconds (UTC) and spans of whole seconds.
class DateUtils {
public:
    static constexpr std::chrono::sys_seconds epoch{};  // 1970-01-01 00:00:00 UTC
    static constexpr int64_t daysInMonth = 30;
    static constexpr int64_t daysInYear = 365;
    static constexpr int64_t secondsInDay = 86400;

    // Whole seconds since the epoch, the fraction cut toward zero.
    template <typename Duration>
    static int64_t UnixTimestamp(std::chrono::sys_time<Duration> utc) {
        return std::chrono::duration_cast<std::chrono::seconds>(utc.time_since_epoch()).count();
    }
    static std::chrono::sys_seconds FromUnixTimestamp(int64_t timestamp) {
        return epoch + std::chrono::seconds(timestamp);
    }

    // 00:00 UTC of the day holding the timestamp (also before the epoch).
    static int64_t GetDayStartTimestamp(int64_t timestamp);
    // 00:00 UTC of the day `offset` days after the timestamp's day.
    static int64_t AddDays(int64_t timestamp, int offset);
    // Whole days in next - first, cut toward zero.
    static int64_t GetDaysCount(int64_t first, int64_t next);
    static int SecondsToFullDays(int64_t seconds);

    // "HH:MM:SS" with the total hours (may exceed 23).
    static std::string SecondsToHHMMSS(int64_t seconds);
    static std::string SecondsToHHMMSS(std::chrono::seconds span) { return SecondsToHHMMSS(span.count()); }

    static TimedMessage SecondsToTimedMessage(int64_t seconds);
    static TimedMessage ToTimedMessage(std::chrono::seconds span) { return BuildTimedMessage(span); }
    // Years above 365 days, months above 30, then days, hours, minutes, else "JUST_NOW".
    static TimedMessage BuildTimedMessage(std::chrono::seconds span);
};

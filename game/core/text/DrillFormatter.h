#pragma once

#include <string>

namespace Korvel::Delvmar {

// The game's money and time texts.
class DrillFormatter {
public:
    DrillFormatter() = delete;

    // The short money text of every money label: two decimals at most and the thousand-step
    // suffix ("1.25k").
    static std::string MoneyKFormatter(double money);
    // "hh:mm:ss" of the seconds rounded up; hours do not wrap (61 hours give "61:00:00").
    // Negative and not-a-number seconds count as 0.
    static std::string TimeFormatter(double second);
    // "-[h H ]m MIN s SEC " of the seconds rounded up, with the localised upper-case unit words
    // "TIME_HOUR", "TIME_MIN" and "TIME_SEC"; the hour part only above 0 hours.
    static std::string TimeFormatterForBtn(float second);
};

}  // namespace Korvel::Delvmar

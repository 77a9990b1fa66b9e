/*
 * Turns money amounts and seconds into label text. Both time formats take their parts from Split,
 * so they round alike and differ only in layout.
 */
#include "game/core/text/DrillFormatter.h"

#include <cmath>
#include <cstdint>

#include "foundation/core/AmountUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "framework/localization/LocalizationFeature.h"
#include "game/core/text/DelvmarLocalizator.h"

namespace Korvel::Delvmar {

namespace {

struct Clock {
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
};

// Whole seconds rounded up (as a float, as the counters show them), split into clock parts.
Clock Split(double second) {
    // Rounding up comes before the split, so 59.2 becomes 60 and shows as 00:01:00, never as 60
    // seconds. 3725.2 becomes 3726, which gives 1 hour, 2 minutes and 6 seconds. The float step
    // drops tiny double remainders: 5.0000000001 stays 5 instead of rising to 6.
    double t = std::ceil(static_cast<double>(static_cast<float>(second)));
    if (!(t > 0)) t = 0;  // negative and NaN
    Clock c;
    c.seconds = InvariantNumber::SaturateToInt64(std::fmod(t, 60.0));
    c.minutes = InvariantNumber::SaturateToInt64(std::fmod(t / 60.0, 60.0));
    c.hours = InvariantNumber::SaturateToInt64(t / 3600.0);
    return c;
}

std::string TwoDigits(int64_t value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string Unit(const char* key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

}  // namespace

std::string DrillFormatter::MoneyKFormatter(double money) {
    return AmountUtils::ToPrettyString(money, false, "{0:0.##}{1}", false);
}

std::string DrillFormatter::TimeFormatter(double second) {
    const Clock c = Split(second);
    return TwoDigits(c.hours) + ":" + TwoDigits(c.minutes) + ":" + TwoDigits(c.seconds);
}

std::string DrillFormatter::TimeFormatterForBtn(float second) {
    const Clock c = Split(second);
    std::string text = "-";
    if (c.hours > 0) text += std::to_string(c.hours) + " " + Unit("TIME_HOUR") + " ";
    // Minutes and seconds appear even when they are 0, and each part ends with a space, the last
    // one included.
    text += std::to_string(c.minutes) + " " + Unit("TIME_MIN") + " ";
    text += std::to_string(c.seconds) + " " + Unit("TIME_SEC") + " ";
    return text;
}

}  // namespace Korvel::Delvmar

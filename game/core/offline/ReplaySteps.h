#pragma once

// Many seconds of the offline replay at once, with the rounding of doing them one by one.
//
// Inside one binade [2^(e-1), 2^e) of x every representable value is a multiple of the same ulp
// u, so x + c rounds to x + (c rounded to a multiple of u) for every x of the binade as long as
// the exact sum stays at or below 2^e, unless c falls on a tie (then the parity of x decides,
// and those additions are done one by one). The sums in units of u are whole numbers below 2^55,
// exact in long double.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Korvel::Delvmar::ReplaySteps {

using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits >= 64, "the unit sums need a 64-bit mantissa");

// The number of leading j in [0, cap) for which ok(j) holds (ok true up to some j, then false),
// from a guess that is off by a little at most.
template <class Ok>
int64_t CountLeading(Wide guess, int64_t cap, Ok ok) {
    int64_t n = guess <= 0 ? 0 : guess >= static_cast<Wide>(cap) ? cap : static_cast<int64_t>(guess);
    while (n > 0 && !ok(n - 1)) --n;
    while (n < cap && ok(n)) ++n;
    return n;
}

// c in units of u, rounded to nearest; false on a tie.
inline bool RoundedUnits(Wide c, Wide u, Wide& units) {
    const Wide exact = c / u;
    const Wide whole = std::floor(exact);
    if (exact - whole == Wide(0.5)) return false;
    units = exact - whole < Wide(0.5) ? whole : whole + 1;
    return true;
}

// Does x = x + c (in T) while fewer than limit steps are done and x is below stop; returns the
// steps done.
template <class T>
int64_t Walk(T& x, T c, double stop, int64_t limit) {
    constexpr int kDigits = std::numeric_limits<T>::digits;
    int64_t steps = 0;
    while (steps < limit && static_cast<double>(x) < stop) {
        if (c == T(0) && std::isfinite(x)) {
            x = x + c;
            return limit;
        }
        Wide units = 0;
        int e = 0;
        const bool plain = c > T(0) && std::isfinite(c) && std::isfinite(x) && x >= std::numeric_limits<T>::min();
        if (plain) std::frexp(x, &e);
        const Wide u = std::ldexp(Wide(1), e - kDigits);
        if (!plain || !RoundedUnits(c, u, units)) {
            x = x + c;
            ++steps;
            continue;
        }
        if (units == 0) return limit;  // every x of the binade stays where it is
        const Wide at = static_cast<Wide>(x) / u;
        const Wide room = std::ldexp(Wide(1), kDigits) - std::ceil(static_cast<Wide>(c) / u) - at;
        if (room < 0) {
            x = x + c;
            ++steps;
            continue;
        }
        const int64_t left = limit - steps;
        int64_t n = CountLeading(room / units + 1, left, [&](int64_t j) { return static_cast<Wide>(j) * units <= room; });
        if (stop < std::numeric_limits<double>::infinity()) {
            const Wide end = static_cast<Wide>(stop) / u;
            n = CountLeading((end - at) / units, n, [&](int64_t j) { return at + static_cast<Wide>(j) * units < end; });
        }
        x = static_cast<T>((at + static_cast<Wide>(n) * units) * u);
        steps += n;
    }
    return steps;
}

// Seconds of production (at most limit) in which `filled` stays below `free` and inside its
// binade, each second adding the non-zero amounts in order; filled is moved by them. 0 when the
// next second must be done on its own.
inline int64_t QuietProduction(double& filled, const std::vector<double>& amounts, double free, int64_t limit) {
    if (limit <= 0 || !std::isfinite(filled) || !(filled >= DBL_MIN) || !(filled < free)) return 0;
    int e = 0;
    std::frexp(filled, &e);
    const Wide u = std::ldexp(Wide(1), e - DBL_MANT_DIG);
    Wide perSecond = 0, reach = 0;
    for (double amount : amounts) {
        if (amount == 0.0) continue;
        if (!(amount > 0.0) || !std::isfinite(amount)) return 0;
        Wide units = 0;
        if (!RoundedUnits(amount, u, units)) return 0;
        reach = std::max(reach, perSecond + std::ceil(static_cast<Wide>(amount) / u));
        perSecond += units;
    }
    const Wide at = static_cast<Wide>(filled) / u;
    const Wide room = std::ldexp(Wide(1), DBL_MANT_DIG) - reach - at;
    if (room < 0) return 0;
    if (perSecond == 0) return limit;
    int64_t n = CountLeading(room / perSecond + 1, limit, [&](int64_t j) { return static_cast<Wide>(j) * perSecond <= room; });
    const Wide end = static_cast<Wide>(free) / u;
    n = CountLeading((end - at) / perSecond - 1, n,
                     [&](int64_t j) { return at + static_cast<Wide>(j + 1) * perSecond < end; });
    filled = static_cast<double>((at + static_cast<Wide>(n) * perSecond) * u);
    return n;
}

// A spawn timer past its start depth after k seconds of drilling: one less a second, restarting
// at period in the second after it fell below 1.
inline int32_t CountDown(int32_t timer, int32_t period, int64_t k) {
    if (k <= 0) return timer;
    int64_t t = timer;
    if (t >= 1) {
        if (k <= t) return static_cast<int32_t>(t - k);
        k -= t;
    }
    if (period < 1) return period;
    return static_cast<int32_t>(period - (k - 1) % (static_cast<int64_t>(period) + 1));
}

}  // namespace Korvel::Delvmar::ReplaySteps

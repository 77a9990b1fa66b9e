/*
 * Forwards each time question to the clock that Clock() finds at the moment of the call, so a
 * clock set or removed later takes effect at once. The readers check for null themselves and
 * supply the fallback.
 */
#include "game/core/state/TrustedTime.h"

#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"

namespace Korvel::Delvmar {

ITimeModule* TrustedTime::Clock() {
    // The test clock wins, and the feature storage is not asked while one is set.
    if (testClock_ != nullptr) return testClock_;
    auto* feature = FeatureStorageUtils::Get<ChronometerFeature>();
    return feature != nullptr ? feature->Clock() : nullptr;
}

int64_t TrustedTime::ActualTime() {
    auto* clock = Clock();
    return clock != nullptr ? clock->ActualTime() : 0;
}

int64_t TrustedTime::TimeFromLastSave() {
    auto* clock = Clock();
    return clock != nullptr ? clock->TimeFromLastSave() : 0;
}

int64_t TrustedTime::OnlineTime() {
    auto* clock = Clock();
    return clock != nullptr ? clock->OnlineTime() : 0;
}

bool TrustedTime::IsValid() {
    auto* clock = Clock();
    return clock != nullptr && clock->IsValid();
}

bool TrustedTime::IsOffline() {
    auto* clock = Clock();
    return clock != nullptr && clock->IsOffline();
}

}  // namespace Korvel::Delvmar

#pragma once

#include <string>

#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorage.h"

// Lookups on the process registry.
struct FeatureStorageUtils {
    // The process registry's feature T; null without a framework instance. Does not log.
    template <class T>
    static T* Get() {
        return DOZA::IsInternalInitiated() ? DOZA::Features()->GetFeature<T>() : nullptr;
    }

    // For callers that go on without an optional feature: writes "{feature} is absent; {what}"
    // under the caller's tag, once per caller and feature for the process.
    static void WarnAbsentOnce(const std::string& callerTag, const std::string& featureName, const std::string& what);
};

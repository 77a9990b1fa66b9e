/*
 * Wraps the app id for NativeUtils and reduces its answer to a bool.
 */
#include "framework/rate/RateStore.h"

#include "foundation/intents/NativeUtils.h"

bool OpenRateStorePage(const std::string& appId) { return NativeUtils::OpenRate(RateData{appId}).Ok(); }

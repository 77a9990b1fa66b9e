#include "framework/rate/RateStore.h"

#include "foundation/intents/NativeUtils.h"

// The same store page as NativeUtils::OpenRate, without building its RateData.
bool OpenRateStorePage(const std::string& appId) { return NativeUtils::OpenApplicationStore(appId).Ok(); }

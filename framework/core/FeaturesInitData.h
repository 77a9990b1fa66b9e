#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/AlertsRoot.h"

// What start-up hands to every feature's initialisation.
struct FeaturesInitData {
    // The screen area under which alerts are shown (the alerts feature takes it).
    AlertsRoot alertsRoot;
    // Run by the clans feature when it is ready.
    Block<> onClansFeatureActivated;
    // Told of every start-up failure with its code and message.
    Block<int64_t, const std::string&> onError;
};

#pragma once

#include <memory>

#include "framework/core/AppEvents.h"
#include "framework/core/ExternalServices.h"
#include "framework/core/FeatureStorage.h"
#include "framework/core/GCConfig.h"

// Builds the registry in the fixed builder order; the order is also the initialisation order and
// the order of the features' parts in the save document.
class FeatureStorageBuilder {
public:
    FeatureStorageBuilder(const GCConfig* config, IAppEvents& appEvents, ExternalServices services);

    // A null config throws NoGameCoreConfigException.
    std::unique_ptr<FeatureStorage> Build() const;

private:
    const GCConfig* config_;
    IAppEvents& appEvents_;
    ExternalServices services_;
};

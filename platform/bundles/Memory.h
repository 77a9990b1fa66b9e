#pragma once

#include <cstddef>
#include <memory>

#include "platform/bundles/Assets.h"

namespace bundles {

// Loaded objects stay resident until a release finds that nothing else holds them.
void KeepResident(std::shared_ptr<Object> object);
size_t ResidentCount();

// Starts the release of every resident object nothing references; it runs on the next pump.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
// Releases started since the process began (for diagnostics and tests).
size_t UnloadUnusedAssetsStarted();

}  // namespace bundles

#include "foundation/assets/ResourceUnloadManager.h"

#include "foundation/ui/InfiniteList.h"
#include "platform/bundles/Memory.h"

namespace Korvel {

namespace {
// Recycling lists sit below this layer and cannot call the gate themselves: their one request
// after a reset is routed here as soon as the gate is part of the program.
[[maybe_unused]] const bool listsConnected = [] {
    UI::Additional::SetUnloadRequester([] { ResourceUnloadManager::RequestUnload(); });
    return true;
}();
}  // namespace

int32_t ResourceUnloadManager::unloadRequestCount = 0;
std::set<const void*> ResourceUnloadManager::unloadBlockers;

void ResourceUnloadManager::RequestUnload() {
    if (unloadRequestCount < INT32_MAX) ++unloadRequestCount;
    TryUnload();
}

void ResourceUnloadManager::BlockUnload(const void* blocker) {
    if (blocker) unloadBlockers.insert(blocker);
}

void ResourceUnloadManager::UnblockUnload(const void* blocker) {
    unloadBlockers.erase(blocker);
    TryUnload();
}

void ResourceUnloadManager::TryUnload() {
    if (unloadRequestCount <= 0) return;
    if (!unloadBlockers.empty()) return;
    unloadRequestCount = 0;
    bundles::UnloadUnusedAssets();  // runs later; nobody waits for it
}

int32_t ResourceUnloadManager::PendingRequests() { return unloadRequestCount; }

size_t ResourceUnloadManager::BlockerCount() { return unloadBlockers.size(); }

}  // namespace Korvel

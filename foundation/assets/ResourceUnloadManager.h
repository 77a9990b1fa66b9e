#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

namespace Korvel {

// Gate for releasing the engine assets nothing references: screens post requests, loaders
// hold the gate shut while a download that fills a texture runs.
class ResourceUnloadManager {
public:
    static void RequestUnload();
    // A null blocker is ignored; blocking twice needs one unblock.
    static void BlockUnload(const void* blocker);
    static void UnblockUnload(const void* blocker);
    static void TryUnload();

    static int32_t PendingRequests();
    static size_t BlockerCount();

private:
    static int32_t unloadRequestCount;
    static std::set<const void*> unloadBlockers;
};

}  // namespace Korvel

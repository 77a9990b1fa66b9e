#include <gtest/gtest.h>

#include "foundation/assets/ResourceUnloadManager.h"
#include "platform/bundles/Memory.h"

using Korvel::ResourceUnloadManager;

namespace {

// Releases started by the gate since the start of the test.
struct Releases {
    size_t base = bundles::UnloadUnusedAssetsStarted();
    size_t operator()() const { return bundles::UnloadUnusedAssetsStarted() - base; }
};

TEST(ResourceUnloadManagerTest, GateReleasesOncePerOpenRequestAndOnceAfterTheLastBlocker) {
    Releases releases;
    for (int i = 0; i < 3; ++i) ResourceUnloadManager::RequestUnload();
    EXPECT_EQ(releases(), 3u);

    int a = 0, b = 0;
    ResourceUnloadManager::BlockUnload(&a);
    ResourceUnloadManager::BlockUnload(&a);  // twice: still one blocker
    ResourceUnloadManager::BlockUnload(&b);
    ResourceUnloadManager::BlockUnload(nullptr);
    EXPECT_EQ(ResourceUnloadManager::BlockerCount(), 2u);
    ResourceUnloadManager::RequestUnload();
    ResourceUnloadManager::RequestUnload();
    ResourceUnloadManager::UnblockUnload(&a);
    EXPECT_EQ(releases(), 3u);
    EXPECT_EQ(ResourceUnloadManager::PendingRequests(), 2);
    ResourceUnloadManager::UnblockUnload(&b);
    EXPECT_EQ(releases(), 4u);
    EXPECT_EQ(ResourceUnloadManager::PendingRequests(), 0);

    // Unblocking a stranger with nothing pending does nothing; a null blocker never shuts the gate.
    int stranger = 0;
    ResourceUnloadManager::UnblockUnload(&stranger);
    EXPECT_EQ(releases(), 4u);
    ResourceUnloadManager::BlockUnload(nullptr);
    ResourceUnloadManager::RequestUnload();
    EXPECT_EQ(releases(), 5u);
}

}  // namespace

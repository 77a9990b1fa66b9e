/*
 * Exercises a shared gate that starts a release of unused assets for each request while it is open
 * and holds requests back while a blocker is registered. Held requests merge into one release when
 * the last blocker leaves. The gate is static, so a test must remove its blockers before it ends,
 * or the next would begin with the gate shut. The second test reaches the gate through a recycling
 * list instead of calling it directly.
 */
#include <gtest/gtest.h>

#include "foundation/assets/ResourceUnloadManager.h"
#include "platform/bundles/Memory.h"

using Korvel::ResourceUnloadManager;

namespace {

// Releases started by the gate since the start of the test.
struct Releases {
    // Taken on construction from a running total, so build this after any setup whose releases
    // should not count.
    size_t base = bundles::UnloadUnusedAssetsStarted();
    size_t operator()() const { return bundles::UnloadUnusedAssetsStarted() - base; }
};

TEST(ResourceUnloadManagerTest, GateReleasesOncePerOpenRequestAndOnceAfterTheLastBlocker) {
    Releases releases;
    for (int i = 0; i < 3; ++i) ResourceUnloadManager::RequestUnload();
    EXPECT_EQ(releases(), 3u);

    int a = 0, b = 0;
    // Blockers are told apart by address; the ints only lend two distinct ones.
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
    // Two requests were held, but the total goes from 3 to 4, not 5.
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

#include <memory>

#include "foundation/ui/InfiniteList.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UiFactory.h"

namespace {

class Rows : public Korvel::UI::Additional::InfiniteAdapter {
public:
    bool IsValidIndex(int i) override { return i >= 0 && i < 50; }
    engine::GameObject* InstantiatePrefab(engine::GameObject* prefab) override {
        return engine::Instantiate(prefab, nullptr);
    }
    // The rows are copied from an inactive template, so binding has to switch them on.
    void BindItem(engine::GameObject* item, int, int) override { item->SetActive(true); }
};

TEST(ResourceUnloadManagerTest, ARecyclingListResetPostsOneRequestThroughTheGate) {
    // There is no fixture here, so the engine is created before any object.
    engine::Engine engine;
    ui::RectTransform* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
    auto view = ui::CreateScrollView("list", root, {400, 300}, {400, 300});
    ui::RectTransform* item = ui::CreateRect("item", root, {400, 100});
    item->SetAnchors({0, 1}, {0, 1});
    item->SetPivot({0, 1});
    item->GetGameObject()->SetActive(false);
    auto* list = view.scroll->GetGameObject()->AddComponent<Korvel::UI::Additional::VerticalInfiniteController>();
    list->prefabs.emplace_back(item->GetGameObject());
    list->SetAdapter(std::make_shared<Rows>());
    // The list must be initiated first, since the reset below depends on it.
    list->Initiate(0);

    Releases releases;
    list->SetAdapter(std::make_shared<Rows>());  // a new adapter on an initiated list resets it
    EXPECT_EQ(releases(), 1u);

    // With the gate shut the request waits for the last blocker.
    int loader = 0;
    ResourceUnloadManager::BlockUnload(&loader);
    list->SetAdapter(std::make_shared<Rows>());
    EXPECT_EQ(releases(), 1u);
    EXPECT_EQ(ResourceUnloadManager::PendingRequests(), 1);
    ResourceUnloadManager::UnblockUnload(&loader);
    EXPECT_EQ(releases(), 2u);
}

}  // namespace

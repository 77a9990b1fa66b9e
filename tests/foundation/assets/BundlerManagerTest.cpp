/*
 * Checks sharing, failure, retry, asset lookup, pre-caching and cache clearing of bundles through
 * a manager component, with a downloader that copies built bundles from disk in place of the
 * network. The fixture puts that downloader into the shared bundle cache before it adds the
 * manager, and each fetch leaves its URL in a list. The tests count those URLs to tell a new
 * download from a shared load or a cache hit. An ordinary first load is answered only while frames
 * are pumped, so checks before Frames(n) see the pending state and checks after it see the
 * answers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AssetsFixture.h"
#include "foundation/assets/BundlerManager.h"

using namespace Korvel::Bundler;
namespace fs = std::filesystem;

namespace {

// Serves "https://cdn.test/<path>" from the built test bundles; anything else fails.
class LocalCdn : public bundles::IFileDownloader {
public:
    // The copy is over before Start returns, so the first poll already finds it done and ok alone
    // tells success from failure.
    struct Done : bundles::IFileDownload {
        bool ok = false;
        bool IsDone() const override { return true; }
        float Progress() const override { return 1.0f; }
        bool Succeeded() const override { return ok; }
        std::string Error() const override { return ok ? "" : "404 Not Found"; }
    };
    std::unique_ptr<bundles::IFileDownload> Start(const std::string& url, const std::string& file) override {
        // Recorded before the copy, so failed fetches count as well.
        urls.push_back(url);
        auto done = std::make_unique<Done>();
        const fs::path source = fs::path(TEST_BUNDLES_DIR).parent_path() / url.substr(std::string("https://cdn.test/").size());
        std::error_code ec;
        // With the error_code overload a missing source gives ok = false instead of an exception.
        // Overwriting lets a repeated download write to the same file.
        done->ok = fs::copy_file(source, file, fs::copy_options::overwrite_existing, ec) && !ec;
        return done;
    }
    std::vector<std::string> urls;
};

// The path goes into the Android slot only; joined to the base URL it forms the address that
// LocalCdn sees.
BundleInfoPtr Remote(int id, const std::string& path) {
    auto info = std::make_shared<BundleInfo>();
    info->id = id;
    info->name = path;
    info->version = 1;
    info->remotePathAndroid = path;
    return info;
}

// Hands out list as it stands at the time of the call, so a test can change what is cached between
// two runs.
class ListConfiguration : public BundleMetaConfiguration {
public:
    std::vector<BundleInfoPtr> GenerateBundleInfoToCacheList() override { return list; }
    // This override hides the base overloads of the same name, so the two-argument one has to be
    // called by its qualified name.
    void ApplyPatch(const nlohmann::ordered_json& node) override { BundleMetaConfiguration::ApplyPatch(config, node); }
    std::vector<BundleInfoPtr> list;
    BundleConfiguration config;
};

class BundlerManagerTest : public AssetsTest {
protected:
    void SetUp() override {
        AssetsTest::SetUp();
        bundles::BundleCache::Main().SetDownloader(cdn);
        manager = engine::GameObject::Create("Bundler")->AddComponent<BundlerManager>();
        manager->SetBaseUrl("https://cdn.test");
    }
    // gtest builds a new fixture for each test, so the URL list starts empty and the counts cover
    // one test only.
    std::shared_ptr<LocalCdn> cdn = std::make_shared<LocalCdn>();
    BundlerManager* manager = nullptr;
};

// Counter is a reference count per info: each load with a callback adds one, whether the bundle is
// pending or loaded, and each unload takes one away. Three waiting requesters and one late one
// make 4, so only the fourth unload frees the bundle.
TEST_F(BundlerManagerTest, ThreeRequestersShareOneLoadAndOneUnload) {
    auto info = Remote(1, "test_bundles/core_x2.bundle");
    std::vector<int> order;
    std::vector<BundleProxyPtr> got;
    // i is captured by value because the callbacks run in later frames, when the loop variable is
    // gone.
    for (int i = 1; i <= 3; ++i)
        manager->LoadAssetBundle(info, [&, i](const BundleLoadInfo& r) {
            order.push_back(i);
            got.push_back(r.bundle);
            EXPECT_EQ(r.info, info);
        });
    ASSERT_NE(manager->UsingInfo(info), nullptr);
    EXPECT_EQ(manager->UsingInfo(info)->Counter, 3);
    EXPECT_TRUE(order.empty());  // never inside the asking frame
    Frames(4);
    ASSERT_EQ(order, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    EXPECT_EQ(cdn->urls.size(), 1u);

    bool fourth = false;
    manager->LoadAssetBundle(info, [&](const BundleLoadInfo& r) { fourth = r.bundle == got[0]; });
    EXPECT_TRUE(fourth);  // at once, inside the call
    EXPECT_EQ(manager->UsingInfo(info)->Counter, 4);

    // Takes the count from 4 to 1, which must keep the bundle loaded.
    for (int i = 0; i < 3; ++i) manager->UnloadAssetBundle(got[0]);
    EXPECT_FALSE(got[0]->Unloaded());
    manager->UnloadAssetBundle(got[0]);
    EXPECT_TRUE(got[0]->Unloaded());
    EXPECT_EQ(manager->UsingInfo(info), nullptr);
    manager->UnloadAssetBundle(got[0]);  // no record any more: nothing
    manager->UnloadAssetBundle(nullptr);

    // Null callback counts nothing; null info answers at once with nothing.
    manager->LoadAssetBundle(info, nullptr);
    // The record was removed by the last unload, so a non-null result here would mean the load
    // without a callback had made a new one.
    EXPECT_EQ(manager->UsingInfo(info), nullptr);
    bool answered = false;
    manager->LoadAssetBundle(nullptr, [&](const BundleLoadInfo& r) { answered = !r.bundle && !r.info; });
    EXPECT_TRUE(answered);
}

// Both requesters wait on one download. Its failure must answer each of them and drop the record,
// or the later request would join a load that is already over.
TEST_F(BundlerManagerTest, FailedLoadReachesEveryRequesterAndIsForgotten) {
    auto info = Remote(2, "test_bundles/missing.bundle");
    int nulls = 0;
    // Adds 1 only when the bundle is null and the info is still the one asked for.
    for (int i = 0; i < 2; ++i)
        manager->LoadAssetBundle(info, [&](const BundleLoadInfo& r) { nulls += r.bundle == nullptr && r.info == info; });
    Frames(4);
    EXPECT_EQ(nulls, 2);
    EXPECT_EQ(manager->UsingInfo(info), nullptr);
    EXPECT_TRUE(log.Contains("Download of bundle https://cdn.test/test_bundles/missing.bundle failed: 404 Not Found"));
    manager->LoadAssetBundle(info, [&](const BundleLoadInfo&) { ++nulls; });
    Frames(4);
    EXPECT_EQ(nulls, 3);
    EXPECT_EQ(cdn->urls.size(), 2u);  // a new download, not a stale record
}

// The second load is asked for while the first failure is still being reported. If the failed
// record were still joinable at that point, the retry could attach to a finished load and answers
// would stay at 1.
TEST_F(BundlerManagerTest, ARetryFromTheFailureCallbackStartsANewDownloadAndIsAnswered) {
    auto info = Remote(2, "test_bundles/missing.bundle");
    int answers = 0;
    // The callback captures itself by reference, so it needs a named type rather than auto and
    // must outlive the frames below. The check on answers limits it to one retry.
    Block<const BundleLoadInfo&> retryOnce = [&](const BundleLoadInfo& r) {
        ++answers;
        EXPECT_EQ(r.bundle, nullptr);
        if (answers == 1) manager->LoadAssetBundle(info, retryOnce);
    };
    manager->LoadAssetBundle(info, retryOnce);
    Frames(8);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(cdn->urls.size(), 2u);
    EXPECT_EQ(manager->UsingInfo(info), nullptr);
}

TEST_F(BundlerManagerTest, ALoaderWhoseObjectIsInactiveFailsAtOnce) {
    auto info = Remote(1, "test_bundles/core_x2.bundle");
    manager->GetGameObject()->SetActive(false);
    auto request = manager->LoadAssetBundleAsync(info);
    request->Load();
    EXPECT_TRUE(request->IsFailed());  // not a wait that never ends
    int answers = 0;
    // A null bundle adds 1 and a real one 100, so a total of 1 means exactly one answer, and a
    // failed one.
    manager->LoadAssetBundle(info, [&](const BundleLoadInfo& r) { answers += r.bundle == nullptr ? 1 : 100; });
    EXPECT_EQ(answers, 1);  // inside the call
    EXPECT_EQ(manager->UsingInfo(info), nullptr);
    auto caching = std::make_shared<LoadCacheRequest>(manager, std::vector<BundleInfoPtr>{info}, manager->BaseUrl());
    caching->Load();
    EXPECT_TRUE(caching->IsFailed());
    // Frames pass before the URL check to show that no fetch was left queued.
    Frames(4);
    EXPECT_TRUE(cdn->urls.empty());
    EXPECT_TRUE(log.Contains("Bundle loader is not active"));
}

// The two ".." steps would take the joined path above its folder. The empty URL list shows that
// the refusal comes before the downloader is asked.
TEST_F(BundlerManagerTest, BundlePathThatLeavesTheFolderIsRefusedBeforeAnyFetch) {
    auto info = Remote(3, "../../escape.bundle");
    auto request = manager->LoadAssetBundleAsync(info);
    request->Load();
    Frames(2);
    EXPECT_TRUE(request->IsFailed());
    EXPECT_EQ(request->ProxyBundle(), nullptr);
    EXPECT_TRUE(log.Contains("refused: unsafe path \"../../escape.bundle\""));
    EXPECT_TRUE(cdn->urls.empty());
}

TEST_F(BundlerManagerTest, SingleAssetLoadsGiveNullForMissingNamesWrongTypesAndUnloadedBundles) {
    auto request = manager->LoadAssetBundleAsync(Remote(1, "test_bundles/core_x2.bundle"));
    request->Load();
    Frames(4);
    auto bundle = request->ProxyBundle();
    ASSERT_TRUE(bundle);
    const std::string sheet = "Assets/Atlases/x2/ui.sprites.json";
    std::shared_ptr<bundles::Texture> texture;
    // These start out null, so the final null check would also pass if no callback ran; answers ==
    // 3 rules that out.
    std::shared_ptr<bundles::TextAsset> wrongType, noName, missing;
    bool textureDone = false;
    int answers = 0;
    manager->LoadAsset<bundles::Texture>(bundle, sheet, [&](const AssetLoadInfo<bundles::Texture>& r) {
        texture = r.asset;
        textureDone = r.bundle == bundle;
    });
    manager->LoadAsset<bundles::TextAsset>(bundle, sheet, [&](const AssetLoadInfo<bundles::TextAsset>& r) { wrongType = r.asset; ++answers; });
    manager->LoadAsset<bundles::TextAsset>(bundle, "", [&](const AssetLoadInfo<bundles::TextAsset>& r) { noName = r.asset; ++answers; });
    manager->LoadAsset<bundles::TextAsset>(bundle, "nothing", [&](const AssetLoadInfo<bundles::TextAsset>& r) { missing = r.asset; ++answers; });
    Frames(3);
    EXPECT_TRUE(textureDone);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 512);  // the scale-1 sheet doubled
    EXPECT_EQ(answers, 3);
    EXPECT_FALSE(wrongType || noName || missing);

    // Unload(true) destroys loaded assets too. The shared pointer still holds the texture object,
    // which now reports itself destroyed.
    bundle->Unload(true);
    EXPECT_TRUE(texture->IsDestroyed());
    bool unloadedAnswer = false;
    manager->LoadAsset<bundles::Texture>(bundle, sheet, [&](const AssetLoadInfo<bundles::Texture>& r) { unloadedAnswer = !r.asset; });
    Frames(2);
    EXPECT_TRUE(unloadedAnswer);
}

TEST_F(BundlerManagerTest, PreCachingReportsStartProgressAndEnd) {
    std::vector<std::string> states;
    std::vector<int> items;
    manager->PrepareCache();  // no configuration: nothing
    EXPECT_FALSE(manager->OnCachePreparing());

    auto config = std::make_shared<ListConfiguration>();
    manager->configuration = config;
    manager->OnCachingStateChanged.Add([&](BundlerManager*, const BundlerEventArgs& e) {
        // Gives "start", "end", or "end:" followed by the error text.
        states.push_back(std::string(e.started ? "start" : "end") + (e.HasError() ? ":" + e.error : ""));
    });
    manager->PrepareCache();
    Frames(2);
    EXPECT_EQ(states, (std::vector<std::string>{"start", "end"}));  // an empty list succeeds at once
    EXPECT_TRUE(manager->CachePrepared());
    // A second run would add two more states, so a size of 2 shows that no event was raised.
    manager->PrepareCache();  // prepared is final
    Frames(2);
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(BundlerManagerTest, PreCachingStopsAtTheFirstFailureAndCanRunAgain) {
    auto config = std::make_shared<ListConfiguration>();
    auto good = Remote(1, "test_bundles/core_x2.bundle");
    auto bad = Remote(2, "test_bundles/missing.bundle");
    auto never = Remote(3, "test_bundles/core_x3.bundle");
    // Items are cached in list order, so the failure at index 1 keeps index 2 from being reached.
    config->list = {good, bad, never};
    manager->configuration = config;
    std::vector<std::string> states;
    std::vector<int> indexes;
    manager->OnCachingStateChanged.Add([&](BundlerManager*, const BundlerEventArgs& e) {
        states.push_back(std::string(e.started ? "start" : "end") + (e.HasError() ? ":" + e.error : ""));
    });
    manager->OnCachingItemStatusChanged.Add([&](BundlerManager*, const CachingStatusEventArgs& e) {
        // One item can report its status several times; only a change of index is kept.
        if (indexes.empty() || indexes.back() != e.ItemIndex) indexes.push_back(e.ItemIndex);
    });
    manager->PrepareCache();
    EXPECT_EQ(manager->CacheItemCount(), 3);
    Frames(20);
    EXPECT_EQ(states, (std::vector<std::string>{"start", "end:Caching failed"}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1}));
    EXPECT_FALSE(manager->CachePrepared());
    EXPECT_EQ(manager->CacheItemCount(), 0);
    // The item handlers are dropped when the run ends, while the state handler stays and reports
    // the second run below.
    EXPECT_TRUE(manager->OnCachingItemStatusChanged.Empty());
    EXPECT_EQ(cdn->urls.size(), 2u);  // the third is never fetched
    // A bundle fetched before the failure stays cached, which lets the second run finish without a
    // download.
    EXPECT_TRUE(fs::exists(bundles::BundleCache::Main().CachedFile("https://cdn.test/test_bundles/core_x2.bundle", 1)));

    config->list = {good};
    manager->PrepareCache();
    Frames(10);
    EXPECT_EQ(states.back(), "end");
    EXPECT_TRUE(manager->CachePrepared());
    EXPECT_EQ(cdn->urls.size(), 2u);  // served from the cache
}

// The same URL is loaded as version 1 and then 2, and both versions lie in one folder for that
// URL.
TEST_F(BundlerManagerTest, ClearBundleCacheRemovesEveryVersion) {
    auto info = Remote(1, "test_bundles/core_x2.bundle");
    for (uint32_t v : {1u, 2u}) {
        info->version = v;
        auto request = manager->LoadAssetBundleAsync(info);
        request->Load();
        Frames(4);
        ASSERT_TRUE(request->IsSuccess());
    }
    const std::string url = "https://cdn.test/test_bundles/core_x2.bundle";
    const auto folder = bundles::BundleCache::Main().CachedFile(url, 1).parent_path();
    EXPECT_EQ(folder.parent_path(), engine::Paths::DataDir() / "BundleCache");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
    // info holds version 2 by now, yet the folder goes with version 1 in it.
    manager->ClearBundleCache(info);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace

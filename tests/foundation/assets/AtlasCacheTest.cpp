/*
 * Loads sprite atlases from bundles and checks both the results and the ways a load can fail. A
 * canvas scaler registers under a key as the scale selector, the cache of that key asks it for a
 * scale, picks the matching bundle from its storage and lets the bundler fetch it, and the sprites
 * end up in the atlas that UICache hands out. The selector, storage and bundler must therefore be
 * in place before Initialize. Loading takes several frames, so the tests poll the state with
 * WaitFor. The last two tests cover image helpers copied from templates.
 */
#include <gtest/gtest.h>

#include "AssetsFixture.h"
#include "foundation/assets/CanvasScalers.h"
#include "foundation/assets/ImageHelpers.h"
#include "foundation/assets/ResourceCache.h"
#include "foundation/assets/UICache.h"

using namespace Korvel;
using Dodevirur::BundleStorage;
using Dodevirur::CacheState;
using Dodevirur::Scale;
using GameCore::Graphic::CoreCache;
using GameCore::Graphic::GameCache;
using GameCore::Graphic::UICache;
namespace fs = std::filesystem;

namespace {

class AtlasCacheTest : public AssetsTest {
protected:
    void SetUp() override {
        // The base comes first because it creates the engine that the bundler object needs.
        AssetsTest::SetUp();
        bundler = engine::GameObject::Create("Bundler")->AddComponent<Bundler::BundlerManager>();
        bundler->SetBaseUrl(BundlesBase());
    }
    // Returns the cache before any loading, so a test can still change its storage or add
    // listeners ahead of Initialize.
    template <class Cache>
    Cache* MakeCache(const std::string& key) {
        auto* cache = engine::GameObject::Create(key + " cache")->AddComponent<Cache>();
        cache->storage = std::make_shared<BundleStorage>(BundleStorage::ForAtlases(key, "test_bundles"));
        cache->bundler = bundler;
        return cache;
    }
    // The start-up's wait: poll every frame until initialised or failed.
    void WaitFor(Dodevirur::ResourceCache* cache, int maxFrames = 30) {
        // Running out of frames is not reported here, so callers must check the state themselves.
        // On a retry the loop relies on Initialize having left the failed state at once; otherwise
        // it would end before its first frame.
        for (int i = 0; i < maxFrames && cache->State() != CacheState::Initialized &&
                        cache->State() != CacheState::InitializeFailed;
             ++i)
            Frames(1);
    }
    Bundler::BundlerManager* bundler = nullptr;
};

TEST_F(AtlasCacheTest, CoreCacheFillsTheAtlasOfTheCanvasScale) {
    EXPECT_EQ(UICache::Instance().TakeAtlas("core"), nullptr);
    auto* canvas = engine::GameObject::Create("Service canvas");
    canvas->AddComponent<ui::CanvasScaler>();
    canvas->AddComponent<Utils::Scaling::DpiCanvasScaler>();
    canvas->AddComponent<Utils::CoreDpiCanvasScalerKey>();  // after the scaler: the key still moves

    auto* cache = MakeCache<CoreCache>("core");
    // This pointer is kept across the load and asked for sprites again afterwards, which shows
    // that the load fills the same atlas object instead of replacing it. Whoever took the atlas
    // early sees the sprites too.
    auto atlas = UICache::Instance().TakeAtlas("core");
    ASSERT_TRUE(atlas);  // registered empty before it is filled
    EXPECT_EQ((*atlas)["alert_bg"], nullptr);

    std::vector<CacheState> states;
    cache->OnCacheStateChanged.Add([&](Dodevirur::ResourceCache* sender, const Dodevirur::ResourceCacheEventArgs& e) {
        EXPECT_EQ(sender, cache);
        states.push_back(e.state);
    });
    cache->Initialize();
    cache->Initialize();  // same frame: the second finds it initialising
    WaitFor(cache);
    ASSERT_EQ(cache->State(), CacheState::Initialized) << cache->ErrorMessage();
    // Exactly one pass through the states is expected, although Initialize was called twice.
    EXPECT_EQ(states, (std::vector<CacheState>{CacheState::Initialising, CacheState::Initialized}));
    EXPECT_EQ(cache->GraphicScale(), Scale::x3);  // 1080 x 1920: canvas factor 3
    auto sprite = (*atlas)["alert_bg"];
    ASSERT_TRUE(sprite);
    // The scale-1 rectangle is {96, 0, 64, 64}: 96 * 3 = 288 and 64 * 3 = 192.
    EXPECT_EQ(sprite->rect, (engine::Rect{288, 0, 192, 192}));  // scale-1 rectangle times 3
    EXPECT_TRUE((*atlas)["clan_role_admin"]);
    EXPECT_EQ((*atlas)["no_such_sprite"], nullptr);
    EXPECT_EQ(bundles::BundleCache::Main().Root(), engine::Paths::DataDir() / "BundleCache");

    // An image waiting for its key's atlas takes the sprite and its helper goes.
    auto* icon = engine::GameObject::Create("Icon");
    auto* image = icon->AddComponent<ui::Image>();
    auto* scaler = icon->AddComponent<GameCore::Graphic::ImageScaler>();
    icon->AddComponent<GameCore::Graphic::CoreScalerKey>();
    scaler->spriteName = "toast_icon_info";
    // Adding the key component has already set the scaler's key, before any frame has run.
    EXPECT_EQ(scaler->key, "core");
    Frames(2);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "toast_icon_info");
    EXPECT_EQ(icon->GetComponent<GameCore::Graphic::ImageScaler>(), nullptr);
}

TEST_F(AtlasCacheTest, CacheWithoutASelectorFailsWithAMessageAndCanRetry) {
    auto* cache = MakeCache<GameCache>("game");
    cache->Initialize();
    WaitFor(cache);
    EXPECT_EQ(cache->State(), CacheState::InitializeFailed);
    EXPECT_EQ(cache->ErrorMessage(), "No scale selector registered for key game");

    // The game canvas's scaler registers itself; a retry then succeeds.
    auto* canvas = engine::GameObject::Create("Game canvas");
    canvas->AddComponent<Utils::Scaling::SafeAreaCanvasScaler>();
    canvas->AddComponent<Utils::GameSimpleCanvasScalerKey>();
    // The selector can be found under the key as soon as both components are added, so the retry
    // needs no frame before it.
    ASSERT_NE(UICache::Instance().TakeSelector("game"), nullptr);
    cache->Initialize();
    // The game atlas has many sheets (each cave, the garage's drill): give it more frames.
    WaitFor(cache, 120);
    EXPECT_EQ(cache->State(), CacheState::Initialized) << cache->ErrorMessage();
    EXPECT_TRUE((*cache->GetAtlas())["res_13"]);
    // Destroying the canvas also takes its selector out of the cache, so no pointer to a dead
    // component stays registered. DestroyImmediate lets this be checked without running a frame.
    engine::DestroyImmediate(canvas);
    EXPECT_EQ(UICache::Instance().TakeSelector("game"), nullptr);
}

TEST_F(AtlasCacheTest, MissingOrDamagedBundleFailsTheCache) {
    auto* canvas = engine::GameObject::Create("Service canvas");
    auto* selector = canvas->AddComponent<Utils::Scaling::DpiCanvasScaler>();
    selector->SetKey("core");
    auto* cache = MakeCache<CoreCache>("core");
    // Entry 1 has to be the x3 one, the scale chosen for this screen, as the expected message
    // shows. If ForAtlases listed the scales in another order, this would change a bundle that is
    // not requested.
    cache->storage->items[1].info->localPath = "test_bundles/absent_x3.bundle";
    cache->Initialize();
    WaitFor(cache);
    EXPECT_EQ(cache->State(), CacheState::InitializeFailed);
    EXPECT_EQ(cache->ErrorMessage(), "Request for bundleInfo core_x3 is Failed");
    EXPECT_TRUE(log.Contains("was not found"));

    // A damaged copy in the cache is removed, so the next start fetches it again.
    cache->storage = std::make_shared<BundleStorage>(BundleStorage::ForAtlases("core", "test_bundles"));
    // The address and the version 1 used below must match what the bundler asks for; otherwise the
    // planted file would not be found and a good copy would be fetched.
    const std::string url = BundlesBase() + "/test_bundles/core_x3.bundle";
    const auto cached = bundles::BundleCache::Main().CachedFile(url, 1);
    fs::create_directories(cached.parent_path());
    fs::copy_file(fs::path(TEST_BUNDLES_DIR) / "core_x3.bundle", cached);
    // Cutting the last 20 bytes leaves a file that exists in the cache but cannot be read as a
    // whole bundle.
    fs::resize_file(cached, fs::file_size(cached) - 20);
    cache->Initialize();
    WaitFor(cache);
    EXPECT_EQ(cache->State(), CacheState::InitializeFailed);
    EXPECT_TRUE(log.Contains("is damaged and was removed from the cache"));
    EXPECT_FALSE(fs::exists(cached));
    // With the damaged file gone, the same call now gets the intact bundle and succeeds. No new
    // cache object is needed after a failure.
    cache->Initialize();
    WaitFor(cache);
    EXPECT_EQ(cache->State(), CacheState::Initialized);

    // Empty storage: failed without a message change.
    auto* other = MakeCache<GameCache>("game");
    auto* gameSelector = engine::GameObject::Create("g")->AddComponent<Utils::Scaling::SafeAreaCanvasScaler>();
    gameSelector->SetKey("game");
    // Without any entry the storage has no bundle to offer for the chosen scale, so nothing is
    // requested.
    other->storage = std::make_shared<BundleStorage>();
    other->Initialize();
    WaitFor(other);
    EXPECT_EQ(other->State(), CacheState::InitializeFailed);
    EXPECT_EQ(other->ErrorMessage(), "");
}

TEST_F(AtlasCacheTest, LowerCaseAtlasNamesMatchAndOtherAssetsAreReported) {
    auto* canvas = engine::GameObject::Create("c");
    canvas->AddComponent<Utils::Scaling::DpiPrefsScaler>();
    auto* prefs = canvas->GetComponent<Utils::Scaling::DpiPrefsScaler>();
    // A constant selector fixes the scale at x2 whatever the screen size, so the single x2 entry
    // stored below is the one that gets loaded.
    prefs->selectorPrefs = std::make_shared<Dodevirur::Scaling::ConstantScaleSelector>(Scale::x2);
    prefs->SetKey("core");
    auto* cache = MakeCache<CoreCache>("core");
    auto info = std::make_shared<Bundler::BundleInfo>();
    info->name = "mixed_x2";
    info->isLocal = true;
    info->localPath = "test_bundles/mixed_x2.bundle";
    cache->storage->items = {{Scale::x2, info}};
    cache->Initialize();
    WaitFor(cache);
    ASSERT_EQ(cache->State(), CacheState::Initialized);
    EXPECT_TRUE((*cache->GetAtlas())["coin"]);
    EXPECT_TRUE((*cache->GetAtlas())["ribbon"]);
    // An asset that is not taken into the atlas is only logged: the cache has still reached
    // Initialized and the sprites beside it are usable. The odd spelling is part of the expected
    // message.
    EXPECT_TRUE(log.Contains("Undefindes asset with name 'assets/notes.txt' in ResourceCache"));
}

}  // namespace

namespace {

TEST_F(AtlasCacheTest, ImageScalerCopiedFromATemplateFindsItsOwnImage) {
    auto* templ = engine::GameObject::Create("scaled icon template");
    templ->SetActive(false);
    templ->AddComponent<ui::Image>();
    auto* original = templ->AddComponent<GameCore::Graphic::ImageScaler>();
    // Asking the template for its image before the copy is made matters: a remembered pointer is
    // what a copy could wrongly take over.
    ASSERT_NE(original->GetImage(), nullptr);
    auto* copy = engine::Instantiate(templ);
    auto* copied = copy->GetComponent<GameCore::Graphic::ImageScaler>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetImage(), copy->GetComponent<ui::Image>());
    // With the template destroyed, a copy that still pointed at the template's image would be left
    // with a dangling pointer, so the lookup is repeated.
    engine::DestroyImmediate(templ);
    EXPECT_EQ(copied->GetImage(), copy->GetComponent<ui::Image>());
}

TEST_F(AtlasCacheTest, KorvelImageCopiedFromATemplateFindsItsOwnImage) {
    auto* templ = engine::GameObject::Create("icon template");
    templ->SetActive(false);
    templ->AddComponent<ui::Image>();
    auto* original = templ->AddComponent<GameCore::Graphic::KorvelImage>();
    ASSERT_NE(original->Image(), nullptr);  // the template has looked its image up once

    auto* copy = engine::Instantiate(templ);
    auto* copied = copy->GetComponent<GameCore::Graphic::KorvelImage>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Image(), copy->GetComponent<ui::Image>());

    engine::DestroyImmediate(templ);
    // A frame passes after the template is gone, so the copy is asked again once the engine has
    // ticked without it.
    Frames(1);
    EXPECT_EQ(copied->Image(), copy->GetComponent<ui::Image>());
}

}  // namespace

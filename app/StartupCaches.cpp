#include "app/StartupCaches.h"

#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include "app/BundleVersions.h"
#include "foundation/assets/BundleStorage.h"
#include "foundation/assets/BundlerManager.h"
#include "foundation/assets/CanvasScalers.h"
#include "foundation/assets/ResourceCache.h"
#include "platform/bundles/BundleCache.h"
#include "platform/bundles/BundlePath.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Graphics.h"

namespace app {
namespace {

using Korvel::Bundler::BundlerEventArgs;
using Korvel::Bundler::BundlerManager;
using Korvel::Dodevirur::BundleStorage;
using Korvel::Dodevirur::CacheState;
using Korvel::Dodevirur::ResourceCache;

// A resource cache as the framework's start-up wait sees it. A cache destroyed under the wait
// counts as failed, so start-up reports it instead of waiting for ever.
class ResourceCacheWait : public IWaitingCache {
public:
    ResourceCacheWait(ResourceCache* cache, std::string key) : cache_(cache), key_(std::move(key)) {}

    bool Initialized() const override { return cache_ && cache_->Initialized(); }
    bool Failed() const override { return !cache_ || cache_->State() == CacheState::InitializeFailed; }
    void Initialize() override {
        if (auto* cache = cache_.Get()) cache->Initialize();
    }
    std::string ErrorMessage() const override {
        if (!cache_) return "The " + key_ + " resource cache is gone";
        const std::string& message = cache_->ErrorMessage();
        return message.empty() ? "The " + key_ + " resource cache has no bundle to load" : message;
    }

private:
    engine::Ref<ResourceCache> cache_;
    std::string key_;
};

// The bundle manager's caching events as start-up's bundle step takes them.
class BundlerCacheStep : public IBundlerCache, public std::enable_shared_from_this<BundlerCacheStep> {
public:
    explicit BundlerCacheStep(BundlerManager* manager) : manager_(manager) {}
    ~BundlerCacheStep() override {
        if (auto* manager = manager_.Get(); manager != nullptr && token_ != 0) manager->OnCachingStateChanged.Remove(token_);
    }

    bool HasBundleConfiguration() const override { return manager_ && manager_->ConfigurationIsExist(); }
    uint64_t AddCachingStateChanged(Block<BundleCachingState> handler) override {
        Listen();
        return changed_.Add(std::move(handler));
    }
    void RemoveCachingStateChanged(uint64_t token) override { changed_.Remove(token); }

    void PrepareCache() override {
        auto* manager = manager_.Get();
        if (manager == nullptr) {
            Raise(BundleCachingState::Error);
            return;
        }
        // Already prepared (a repeated step): the manager reports nothing again, so answer here.
        if (manager->CachePrepared()) {
            Raise(BundleCachingState::Ready);
            return;
        }
        Listen();
        manager->PrepareCache();
    }

private:
    void Listen() {
        auto* manager = manager_.Get();
        if (manager == nullptr || token_ != 0) return;
        std::weak_ptr<BundlerCacheStep> weak = weak_from_this();
        token_ = manager->OnCachingStateChanged.Add([weak](BundlerManager*, const BundlerEventArgs& e) {
            auto self = weak.lock();
            if (!self) return;
            self->Raise(!e.IsFinished() ? BundleCachingState::Preparing
                        : e.HasError()  ? BundleCachingState::Error
                                        : BundleCachingState::Ready);
        });
    }
    void Raise(BundleCachingState state) { DelegateUtils::SafeInvoke(changed_, state); }

    engine::Ref<BundlerManager> manager_;
    Event<BundleCachingState> changed_;
    uint64_t token_ = 0;
};

// Folder and base of the bundle paths: "<base>/<folder>/<key>_x<n>.bundle".
std::pair<std::string, std::string> SplitBundlesDir(const std::filesystem::path& bundlesDir) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::absolute(bundlesDir, ec);
    if (ec) dir = bundlesDir;
    dir = dir.lexically_normal();
    if (!dir.has_filename()) dir = dir.parent_path();
    return {dir.parent_path().string(), dir.filename().string()};
}

// The version of a built bundle is its content's hash: the bundle cache reuses a copy of the same
// version, so a rebuilt or updated bundle at the same place would otherwise never be read again.
// The hash is kept with the file's key beside the cache, so unchanged bundles are not read.
void VersionByContent(BundleStorage& storage, const std::string& base) {
    auto& cache = bundles::BundleCache::Main();
    const std::filesystem::path root = cache.Root();
    const std::filesystem::path keyDir = root.empty() ? root : root / "SourceKeys";
    for (auto& item : storage.items) {
        auto& info = *item.info;
        const std::string url = base + "/" + info.localPath;
        info.version = BundleVersion(url, keyDir);
        // Older copies of this address are of no further use.
        std::error_code ec;
        if (!std::filesystem::exists(cache.CachedFile(url, info.version), ec)) cache.ClearCachedVersions(url);
    }
}

template <class Cache>
ResourceCache* MakeAtlasCache(const std::string& key, const std::string& base, const std::string& folder,
                              BundlerManager* bundler) {
    auto* cache = engine::GameObject::Create(key + " cache")->AddComponent<Cache>();
    cache->storage = std::make_shared<BundleStorage>(BundleStorage::ForAtlases(key, folder));
    VersionByContent(*cache->storage, base);
    cache->bundler = bundler;
    // The bundle of the scale the cache will choose is read while the rest of the start-up is
    // built; the cache's own load takes it. A selector without a scale yet reads nothing ahead.
    std::vector<std::string> urls;
    for (const auto& item : cache->storage->items) urls.push_back(base + "/" + item.info->Path());
    if (const auto scale = cache->GraphicScale(); scale != Korvel::Dodevirur::Scale::Undefined)
        if (const auto info = cache->storage->GetBundleInfoForScale(scale); info && bundles::IsSafeRelativePath(info->Path()))
            bundles::BundleCache::Main().Prefetch(base + "/" + info->Path(), info->version);
    // One line per outcome: which scale was loaded, or why not.
    cache->OnCacheStateChanged.Add([key, urls](ResourceCache* sender, const Korvel::Dodevirur::ResourceCacheEventArgs& e) {
        // Whatever its load did not take is of no further use.
        if (e.state == CacheState::Initialized || e.state == CacheState::InitializeFailed)
            for (const auto& url : urls) bundles::BundleCache::Main().DropPrefetch(url);
        auto* atlas = static_cast<Cache*>(sender)->GetAtlas().get();
        if (e.state == CacheState::Initialized) {
            engine::LogInfo("Resource cache " + key + ": " +
                            Korvel::Dodevirur::ScaleUtils::FolderName(sender->GraphicScale()) + " atlas with " +
                            std::to_string(atlas != nullptr ? atlas->Count() : 0) + " sprites");
        } else if (e.state == CacheState::InitializeFailed) {
            engine::LogWarning("Resource cache " + key + " failed: " + sender->ErrorMessage());
        }
    });
    return cache;
}

}  // namespace

StartupCaches MakeStartupCaches(const std::filesystem::path& bundlesDir) {
    namespace Scaling = Korvel::Utils::Scaling;
    using Korvel::GameCore::Graphic::CoreCache;
    using Korvel::GameCore::Graphic::GameCache;

    const auto [base, folder] = SplitBundlesDir(bundlesDir);
    auto* bundler = engine::GameObject::Create("BundlerManager")->AddComponent<BundlerManager>();
    bundler->SetBaseUrl(base);

    // The scale selectors: the service canvas chooses the "core" scale, the game canvas the "game" one.
    auto* serviceScale = engine::GameObject::Create("ServiceCanvasScaler");
    serviceScale->AddComponent<ui::CanvasScaler>();
    serviceScale->AddComponent<Scaling::DpiCanvasScaler>();
    serviceScale->AddComponent<Korvel::Utils::CoreDpiCanvasScalerKey>();
    engine::DontDestroyOnLoad(serviceScale);
    auto* gameScale = engine::GameObject::Create("GameCanvasScaler");
    gameScale->AddComponent<Scaling::SafeAreaCanvasScaler>();
    gameScale->AddComponent<Korvel::Utils::GameSimpleCanvasScalerKey>();
    engine::DontDestroyOnLoad(gameScale);

    StartupCaches caches;
    caches.waiting.push_back(
        std::make_shared<ResourceCacheWait>(MakeAtlasCache<CoreCache>(CoreCache::key, base, folder, bundler), CoreCache::key));
    caches.waiting.push_back(
        std::make_shared<ResourceCacheWait>(MakeAtlasCache<GameCache>(GameCache::key, base, folder, bundler), GameCache::key));
    caches.bundler = std::make_shared<BundlerCacheStep>(bundler);
    return caches;
}

}  // namespace app

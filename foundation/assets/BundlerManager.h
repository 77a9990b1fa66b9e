#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/assets/BundleInfo.h"
#include "foundation/assets/BundleProxy.h"
#include "foundation/assets/LoadRequests.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"

namespace Korvel::Bundler {

struct BundlerEventArgs {
    bool started = false;
    std::string error;  // empty = none
    bool IsFinished() const { return !started; }
    bool HasError() const { return !error.empty(); }
};

struct CachingStatusEventArgs {
    int ItemIndex = 0;
    float ItemProgress = 0.0f;
};

class BundlerManager;
using BundlerEventHandler = Event<BundlerManager*, const BundlerEventArgs&>;
using CachingStatusEventHandler = Event<BundlerManager*, const CachingStatusEventArgs&>;

// Loads bundles through the versioned cache, shares them between requesters by reference
// count, loads single assets and pre-caches a configured list. Survives scene loads.
class BundlerManager : public engine::Component {
public:
    void Awake() override;

    // Set in the scene; may stay unset.
    std::shared_ptr<BundleMetaConfiguration> configuration;

    bool ConfigurationIsExist() const { return configuration != nullptr; }
    void PrepareCache();
    void ApplyPatch(const nlohmann::ordered_json& node);

    void LoadAssetBundle(const BundleInfoPtr& bundleInfo, Block<const BundleLoadInfo&> onFinish);
    void UnloadAssetBundle(const BundleProxyPtr& bundle);
    // Not counted and not shared; the caller starts it with Load() and waits on it.
    std::shared_ptr<LoadBundleRequest> LoadAssetBundleAsync(const BundleInfoPtr& bundleInfo);

    template <class T>
    void LoadAsset(const BundleProxyPtr& bundle, const std::string& name, Block<const AssetLoadInfo<T>&> onFinish);

    void ClearBundleCache(const BundleInfoPtr& bundleInfo);
    void CleanCacheObservables();

    bool OnCachePreparing() const { return onCachePreparing; }
    bool CachePrepared() const { return cachePrepared; }
    int CacheItemCount() const { return cacheItemCount; }
    BundlerEventHandler OnCachingStateChanged;
    CachingStatusEventHandler OnCachingItemStatusChanged;

    // Where bundle paths are joined: the built-in assets folder unless set (an "https://" base
    // downloads through the request layer).
    std::string BaseUrl() const;
    void SetBaseUrl(std::string url) { baseUrl = std::move(url); }

    // The record of a reference-counted bundle (diagnostics and tests).
    const BundleUsingInfo* UsingInfo(const BundleInfoPtr& info) const;

private:
    static engine::Routine LoadRoutine(engine::Ref<BundlerManager> self, std::shared_ptr<BundleUsingInfo> record);
    static engine::Routine CachingRoutine(engine::Ref<BundlerManager> self, std::shared_ptr<LoadCacheRequest> request);
    static engine::Routine LoadAssetRoutine(BundleProxyPtr bundle, std::string name,
                                            Block<std::shared_ptr<BundleRequestProxy>> done);

    std::shared_ptr<LoadCacheRequest> request;
    std::map<BundleInfo*, std::shared_ptr<BundleUsingInfo>> usingInfoByInfo;
    std::map<IBundleProxy*, std::shared_ptr<BundleUsingInfo>> usingInfoByBundle;
    bool onCachePreparing = false;
    bool cachePrepared = false;
    int cacheItemCount = 0;
    std::string baseUrl;
};

template <class T>
void BundlerManager::LoadAsset(const BundleProxyPtr& bundle, const std::string& name,
                               Block<const AssetLoadInfo<T>&> onFinish) {
    auto finish = [bundle, onFinish](std::shared_ptr<BundleRequestProxy> loaded) {
        AssetLoadInfo<T> info{loaded ? std::dynamic_pointer_cast<T>(loaded->asset()) : nullptr, bundle};
        DelegateUtils::SafeInvoke(onFinish, info);
    };
    if (StartRoutine(LoadAssetRoutine(bundle, name, finish)).Empty()) finish(nullptr);
}

}  // namespace Korvel::Bundler

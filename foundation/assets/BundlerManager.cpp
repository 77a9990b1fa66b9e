/*
 * Shares loaded bundles between callers by counting requests, loads assets out of them, and fills
 * the bundle cache ahead of use. A load files a record under its info's address, queues the
 * callback and starts one routine; success also files the record under the proxy's address, which
 * is how an unload finds it. Both maps must therefore change together when a bundle is dropped.
 * Pre-caching runs as a separate routine that polls its request once a frame and reports through
 * two events.
 */
#include "foundation/assets/BundlerManager.h"

#include "platform/bundles/BundleCache.h"
#include "platform/bundles/BundlePath.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace Korvel::Bundler {

void BundlerManager::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

std::string BundlerManager::BaseUrl() const {
    return baseUrl.empty() ? engine::Paths::AssetsDir().string() : baseUrl;
}

void BundlerManager::ApplyPatch(const nlohmann::ordered_json& node) {
    if (configuration) configuration->ApplyPatch(node);
}

std::shared_ptr<LoadBundleRequest> BundlerManager::LoadAssetBundleAsync(const BundleInfoPtr& bundleInfo) {
    return std::make_shared<LoadBundleRequest>(this, bundleInfo, BaseUrl());
}

const BundleUsingInfo* BundlerManager::UsingInfo(const BundleInfoPtr& info) const {
    auto it = usingInfoByInfo.find(info.get());
    return it == usingInfoByInfo.end() ? nullptr : it->second.get();
}

// A call with both a callback and an info adds one to the count, which UnloadAssetBundle later
// takes back. Two calls for one info during a download give a Counter of 2, two queued callbacks
// and a single routine.
void BundlerManager::LoadAssetBundle(const BundleInfoPtr& bundleInfo, Block<const BundleLoadInfo&> onFinish) {
    if (!onFinish) return;
    if (!bundleInfo) {
        DelegateUtils::SafeInvoke(onFinish, BundleLoadInfo{});
        return;
    }
    // The key is the address, so two equal infos held in different objects are loaded and counted
    // apart. The record owns its info, which keeps the address from being reused while the entry
    // exists.
    auto& slot = usingInfoByInfo[bundleInfo.get()];
    const bool created = slot == nullptr;
    if (created) slot = std::make_shared<BundleUsingInfo>(bundleInfo);
    // A copy of the pointer, because erasing the entry further down destroys what slot refers to.
    auto record = slot;
    record->Counter += 1;
    if (record->Loaded()) {
        DelegateUtils::SafeInvoke(onFinish, BundleLoadInfo{record->bundle, bundleInfo});
        return;
    }
    // Queued before the routine starts, so the callback is also reached when the start fails.
    record->requesters.Add(std::move(onFinish));
    if (created && StartRoutine(LoadRoutine(engine::Ref<BundlerManager>(this), record)).Empty()) {
        // The routine cannot run: fail the waiting requesters now instead of never.
        usingInfoByInfo.erase(bundleInfo.get());
        record->Counter = 0;
        record->InvokeAndClean();
    }
}

engine::Routine BundlerManager::LoadRoutine(engine::Ref<BundlerManager> self, std::shared_ptr<BundleUsingInfo> record) {
    auto request = self->LoadAssetBundleAsync(record->bundleInfo);
    auto loaded = request->Load();
    co_await loaded;
    // The manager can be destroyed during the wait, so self is tested before its maps are touched.
    if (!self) co_return;
    if (request->IsSuccess()) {
        record->bundle = request->ProxyBundle();
        self->usingInfoByBundle[record->bundle.get()] = record;
    } else {
        // Forgotten before the requesters hear of it, so a retry from their callback starts anew.
        auto it = self->usingInfoByInfo.find(record->bundleInfo.get());
        // Erased only while the entry still holds this record; a different record under the same
        // address stays.
        if (it != self->usingInfoByInfo.end() && it->second == record) self->usingInfoByInfo.erase(it);
        record->Counter = 0;
    }
    record->InvokeAndClean();
}

// Bundles that did not come from a finished LoadAssetBundle are ignored. With a Counter of 2, the
// first call leaves 1 and keeps the bundle; the second reaches 0, removes both map entries and
// unloads it.
void BundlerManager::UnloadAssetBundle(const BundleProxyPtr& bundle) {
    if (!bundle) return;
    auto it = usingInfoByBundle.find(bundle.get());
    if (it == usingInfoByBundle.end()) return;
    // Keeps the record alive after its entries are erased, as it is still needed for the unload.
    auto record = it->second;
    record->Counter -= 1;
    if (!record->UnloadCandidate()) return;
    usingInfoByBundle.erase(it);
    usingInfoByInfo.erase(record->bundleInfo.get());
    record->UnloadBundle(true);
}

engine::Routine BundlerManager::LoadAssetRoutine(BundleProxyPtr bundle, std::string name,
                                                 Block<std::shared_ptr<BundleRequestProxy>> done) {
    if (!bundle || name.empty() || bundle->Unloaded()) {
        DelegateUtils::SafeInvoke(done, std::shared_ptr<BundleRequestProxy>());
        co_return;
    }
    auto loading = bundle->LoadAssetAsync(name);
    // The raw pointer stays valid because loading is held by this routine until the wait is over.
    engine::WaitWhile loadingWait([proxy = loading.get()] { return proxy->keepWaiting(); });
    co_await loadingWait;
    DelegateUtils::SafeInvoke(done, loading);
}

void BundlerManager::ClearBundleCache(const BundleInfoPtr& bundleInfo) {
    if (!bundleInfo || !bundles::IsSafeRelativePath(bundleInfo->Path())) return;
    // This is the URL form LoadBundleRequest::Download builds, so the base URL has to be the one
    // used for the download.
    bundles::BundleCache::Main().ClearCachedVersions(BaseUrl() + "/" + bundleInfo->Path());
}

void BundlerManager::CleanCacheObservables() {
    cacheItemCount = 0;
    OnCachingItemStatusChanged.Clear();
}

// Does nothing while a run is active or after a successful one. A failed run leaves cachePrepared
// false, so a later call tries again.
void BundlerManager::PrepareCache() {
    if (onCachePreparing || cachePrepared || !configuration) return;
    onCachePreparing = true;
    request = std::make_shared<LoadCacheRequest>(this, configuration->GenerateBundleInfoToCacheList(), BaseUrl());
    if (StartRoutine(CachingRoutine(engine::Ref<BundlerManager>(this), request)).Empty()) {
        onCachePreparing = false;
        DelegateUtils::SafeInvoke(OnCachingStateChanged, this, BundlerEventArgs{false, "Caching failed"});
    }
}

engine::Routine BundlerManager::CachingRoutine(engine::Ref<BundlerManager> self,
                                               std::shared_ptr<LoadCacheRequest> request) {
    self->cacheItemCount = request->Count();
    CachingStatusEventArgs status{request->Current(), request->CurrentProgress()};
    DelegateUtils::SafeInvoke(self->OnCachingItemStatusChanged, self.Get(), status);
    DelegateUtils::SafeInvoke(self->OnCachingStateChanged, self.Get(), BundlerEventArgs{true, {}});
    // The returned wait is dropped, since the loop polls the request to report progress between
    // frames. A request that could not start is already finished and gets reported on the first
    // pass.
    request->Load();
    while (self) {
        if (request->IsFinished()) {
            // Both flags are set before the event, so handlers read the final state.
            self->cachePrepared = request->IsSuccess();
            self->onCachePreparing = false;
            DelegateUtils::SafeInvoke(self->OnCachingStateChanged, self.Get(),
                                      BundlerEventArgs{false, request->IsFailed() ? "Caching failed" : ""});
            self->CleanCacheObservables();
            co_return;
        }
        if (request->Current() != status.ItemIndex || request->CurrentProgress() != status.ItemProgress) {
            status.ItemIndex = request->Current();
            status.ItemProgress = request->CurrentProgress();
            DelegateUtils::SafeInvoke(self->OnCachingItemStatusChanged, self.Get(), status);
        }
        co_await engine::NextFrame();
    }
}

}  // namespace Korvel::Bundler

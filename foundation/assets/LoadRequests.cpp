/*
 * Downloads bundles through the versioned cache, either one on its own or a list in sequence. The
 * first Load starts a routine on the owner component and returns a wait on IsFinished(), which
 * turns true once success or failed is set. LoadCacheRequest makes a LoadBundleRequest per item
 * and watches its flags frame by frame. Both requests pass shared_from_this() to their routine, so
 * they must already be owned by a shared_ptr when Load is called.
 */
#include "foundation/assets/LoadRequests.h"

#include "platform/bundles/BundleCache.h"
#include "platform/bundles/BundlePath.h"
#include "platform/engine/Log.h"

namespace Korvel::Bundler {

LoadBundleRequest::LoadBundleRequest(engine::Component* owner, BundleInfoPtr info, std::string base)
    : behaviour(owner), bundleInfo(std::move(info)), baseUrl(std::move(base)) {}

engine::WaitUntil LoadBundleRequest::Load() {
    if (!started) {
        started = true;
        engine::Component* owner = behaviour.Get();
        if (!owner || owner->StartRoutine(Download(shared_from_this())).Empty())
            Fail("Bundle loader is not active");  // a wait that would never end
    }
    // The condition holds the request alive, so the caller may drop its own pointer while waiting.
    // After a failed start it is true from the beginning.
    auto finished = [self = shared_from_this()] { return self->IsFinished(); };
    return engine::WaitUntil(finished);
}

void LoadBundleRequest::Fail(std::string message) {
    engine::LogWarning(message);
    error = std::move(message);
    failed = true;
}

BundleProxyPtr LoadBundleRequest::ProxyBundle() {
    if (!success) return nullptr;
    // Made once and reused, so repeated calls return the same address; BundlerManager uses that
    // address as a map key.
    if (!proxy) proxy = std::make_shared<AssetBundleProxy>(bundle);
    return proxy;
}

engine::Routine LoadBundleRequest::Download(std::shared_ptr<LoadBundleRequest> self) {
    if (!self->bundleInfo) {
        self->Fail("Bundle request without bundle information");
        co_return;
    }
    const std::string& path = self->bundleInfo->Path();
    // Configured and patched paths come from outside; none may leave the bundle folder.
    if (!bundles::IsSafeRelativePath(path)) {
        self->Fail("Bundle " + self->bundleInfo->name + " refused: unsafe path \"" + path + "\"");
        co_return;
    }
    const std::string url = self->baseUrl + "/" + path;
    auto operation = bundles::BundleCache::Main().LoadFromCacheOrDownload(url, self->bundleInfo->version);
    while (!operation->IsDone()) {
        self->progress = operation->Progress();
        co_await engine::NextFrame();
    }
    // A finished operation is not necessarily a successful one: without a bundle the request fails
    // and takes over the operation's error text.
    if (operation->Bundle()) {
        self->bundle = operation->Bundle();
        self->progress = 1.0f;
        self->success = true;
    } else {
        self->error = operation->Error();
        self->failed = true;
    }
}

LoadCacheRequest::LoadCacheRequest(engine::Component* owner, std::vector<BundleInfoPtr> list, std::string base)
    : behaviour(owner), infoList(std::move(list)), baseUrl(std::move(base)) {}

std::unique_ptr<engine::WaitUntil> LoadCacheRequest::Load() {
    if (disposed) return nullptr;
    if (!started) {
        started = true;
        engine::Component* owner = behaviour.Get();
        if (!owner || owner->StartRoutine(Cache(shared_from_this())).Empty()) {
            engine::LogWarning("Bundle pre-caching could not start: its loader is not active");
            failed = true;
        }
    }
    auto finished = [self = shared_from_this()] { return self->IsFinished(); };
    return std::make_unique<engine::WaitUntil>(finished);
}

void LoadCacheRequest::Dispose() { disposed = true; }

// Items run strictly in order and the first failure ends the run. In a list of three whose second
// item fails, current stays at 1 and the third is not tried; after full success current is 3. An
// empty list succeeds at once.
engine::Routine LoadCacheRequest::Cache(std::shared_ptr<LoadCacheRequest> self) {
    self->current = 0;
    while (self->current < self->Count()) {
        self->currentProgress = 0.0f;
        auto request = std::make_shared<LoadBundleRequest>(self->behaviour.Get(),
                                                           self->infoList[static_cast<size_t>(self->current)],
                                                           self->baseUrl);
        request->Load();
        co_await engine::NextFrame();
        // Polls the flags instead of awaiting what Load returned, so currentProgress can follow
        // the download.
        while (true) {
            if (request->IsFailed()) {
                self->failed = true;
                co_return;
            }
            if (request->IsSuccess()) {
                // The download only fills the cache.
                request->bundle->Unload(true);
                co_await engine::NextFrame();
                ++self->current;
                break;
            }
            self->currentProgress = request->Progress();
            co_await engine::NextFrame();
        }
    }
    self->success = true;
}

}  // namespace Korvel::Bundler

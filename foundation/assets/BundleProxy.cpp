/*
 * Forwards calls to the engine bundle when there is one, and otherwise answers with an empty name
 * list or a request that needs no waiting and yields no asset.
 */
#include "foundation/assets/BundleProxy.h"

namespace Korvel::Bundler {

std::vector<std::string> AssetBundleProxy::GetAllAssetNames() const {
    return bundle_ ? bundle_->GetAllAssetNames() : std::vector<std::string>{};
}

std::shared_ptr<BundleRequestProxy> AssetBundleProxy::LoadAssetAsync(const std::string& name) {
    return std::make_shared<AssetBundleRequestProxy>(bundle_ ? bundle_->LoadAssetAsync(name) : nullptr);
}

std::shared_ptr<BundleRequestProxy> AssetBundleProxy::LoadAssetWithSubAssetsAsync(const std::string& name) {
    return std::make_shared<AssetBundleRequestProxy>(bundle_ ? bundle_->LoadAssetWithSubAssetsAsync(name)
                                                             : nullptr);
}

void AssetBundleProxy::Unload(bool unloadAllLoadedObjects) {
    if (bundle_) bundle_->Unload(unloadAllLoadedObjects);
}

void BundleUsingInfo::InvokeAndClean() {
    if (!requesters.Empty()) {
        // The list is moved out and reset before the calls, so a requester added from a callback
        // lands in the fresh list instead of the one being walked.
        auto waiting = std::move(requesters);
        requesters = {};
        DelegateUtils::SafeInvoke(waiting, BundleLoadInfo{bundle, bundleInfo});
    }
}

void BundleUsingInfo::UnloadBundle(bool flag) {
    if (bundle) bundle->Unload(flag);
    // Dropping the proxy makes Loaded() false again.
    bundle = nullptr;
}

}  // namespace Korvel::Bundler

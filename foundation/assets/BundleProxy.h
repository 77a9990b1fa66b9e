#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/assets/BundleInfo.h"
#include "foundation/core/Delegates.h"
#include "platform/bundles/AssetBundle.h"

namespace Korvel::Bundler {

using AssetPtr = std::shared_ptr<bundles::Object>;

// Something a routine waits on until a load from a bundle is done.
class BundleRequestProxy {
public:
    virtual ~BundleRequestProxy() = default;
    virtual bool keepWaiting() const = 0;
    virtual std::vector<AssetPtr> allAssets() const = 0;
    virtual AssetPtr asset() const = 0;
};

class IBundleProxy {
public:
    virtual ~IBundleProxy() = default;
    virtual bool Unloaded() const = 0;
    virtual std::vector<std::string> GetAllAssetNames() const = 0;
    virtual std::shared_ptr<BundleRequestProxy> LoadAssetAsync(const std::string& name) = 0;
    virtual std::shared_ptr<BundleRequestProxy> LoadAssetWithSubAssetsAsync(const std::string& name) = 0;
    virtual void Unload(bool unloadAllLoadedObjects) = 0;
};

using BundleProxyPtr = std::shared_ptr<IBundleProxy>;

// Over an engine bundle; a destroyed (null) bundle counts as unloaded.
class AssetBundleProxy : public IBundleProxy {
public:
    explicit AssetBundleProxy(std::shared_ptr<bundles::AssetBundle> bundle) : bundle_(std::move(bundle)) {}

    class AssetBundleRequestProxy : public BundleRequestProxy {
    public:
        explicit AssetBundleRequestProxy(std::shared_ptr<bundles::AssetRequest> request)
            : request_(std::move(request)) {}
        bool keepWaiting() const override { return request_ && !request_->IsDone(); }
        std::vector<AssetPtr> allAssets() const override {
            return request_ ? request_->AllAssets() : std::vector<AssetPtr>{};
        }
        AssetPtr asset() const override { return request_ ? request_->Asset() : nullptr; }

    private:
        std::shared_ptr<bundles::AssetRequest> request_;
    };

    bool Unloaded() const override { return !bundle_ || bundle_->Unloaded(); }
    std::vector<std::string> GetAllAssetNames() const override;
    std::shared_ptr<BundleRequestProxy> LoadAssetAsync(const std::string& name) override;
    std::shared_ptr<BundleRequestProxy> LoadAssetWithSubAssetsAsync(const std::string& name) override;
    void Unload(bool unloadAllLoadedObjects) override;

private:
    std::shared_ptr<bundles::AssetBundle> bundle_;
};

struct BundleLoadInfo {
    BundleProxyPtr bundle;  // null when the load failed or nothing was asked for
    BundleInfoPtr info;
};

template <class T>
struct AssetLoadInfo {
    std::shared_ptr<T> asset;  // null when nothing (of that type) was loaded
    BundleProxyPtr bundle;
};

// One bundle loaded through the reference-counted path.
class BundleUsingInfo {
public:
    explicit BundleUsingInfo(BundleInfoPtr info) : bundleInfo(std::move(info)) {}

    BundleInfoPtr bundleInfo;
    BundleProxyPtr bundle;
    int Counter = 0;
    Event<const BundleLoadInfo&> requesters;

    bool Loaded() const { return bundle != nullptr; }
    bool UnloadCandidate() const { return Counter <= 0; }
    // Calls every waiting requester in the order they were added, then forgets them.
    void InvokeAndClean();
    void UnloadBundle(bool flag);
};

}  // namespace Korvel::Bundler

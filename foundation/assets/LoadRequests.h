#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/assets/BundleInfo.h"
#include "foundation/assets/BundleProxy.h"
#include "platform/bundles/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Korvel::Bundler {

// One bundle download through the versioned cache, run as a routine on `behaviour`.
class LoadBundleRequest : public std::enable_shared_from_this<LoadBundleRequest> {
public:
    LoadBundleRequest(engine::Component* behaviour, BundleInfoPtr info, std::string baseUrl);

    // Starts the download on the first call; wait on the result until the request is finished.
    engine::WaitUntil Load();

    float Progress() const { return progress; }
    bool IsSuccess() const { return success; }
    bool IsFailed() const { return failed; }
    bool IsFinished() const { return success || failed; }
    const std::string& Error() const { return error; }
    // The proxy over the loaded bundle (made once), null unless the request succeeded.
    BundleProxyPtr ProxyBundle();

    engine::Ref<engine::Component> behaviour;
    BundleInfoPtr bundleInfo;
    std::shared_ptr<bundles::AssetBundle> bundle;

private:
    static engine::Routine Download(std::shared_ptr<LoadBundleRequest> self);
    void Fail(std::string message);

    std::string baseUrl;
    BundleProxyPtr proxy;
    bool started = false;
    float progress = 0.0f;
    bool success = false;
    bool failed = false;
    std::string error;
};

// Pre-caching of a list, one bundle after another.
class LoadCacheRequest : public std::enable_shared_from_this<LoadCacheRequest> {
public:
    LoadCacheRequest(engine::Component* behaviour, std::vector<BundleInfoPtr> list, std::string baseUrl);

    // Null once disposed; otherwise starts the caching on the first call.
    std::unique_ptr<engine::WaitUntil> Load();
    void Dispose();

    bool IsSuccess() const { return success; }
    bool IsFailed() const { return failed; }
    bool IsFinished() const { return success || failed; }
    int Current() const { return current; }
    float CurrentProgress() const { return currentProgress; }
    int Count() const { return static_cast<int>(infoList.size()); }

    engine::Ref<engine::Component> behaviour;
    std::vector<BundleInfoPtr> infoList;

private:
    static engine::Routine Cache(std::shared_ptr<LoadCacheRequest> self);

    std::string baseUrl;
    bool started = false;
    bool disposed = false;
    bool success = false;
    bool failed = false;
    int current = 0;
    float currentProgress = 0.0f;
};

}  // namespace Korvel::Bundler

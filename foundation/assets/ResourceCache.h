#pragma once

#include <memory>
#include <string>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/BundleProxy.h"
#include "foundation/assets/BundleStorage.h"
#include "foundation/assets/BundlerManager.h"
#include "foundation/assets/Scale.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"

namespace Korvel::Dodevirur {

class ResourceCache;

struct ResourceCacheEventArgs {
    CacheState state = CacheState::NotInitiated;
};
using ResourceCacheEventHandler = Event<ResourceCache*, const ResourceCacheEventArgs&>;

// Loads the bundle of the device's graphic scale and takes what it needs from it. The start-up
// calls Initialize() and then polls Initialized()/State() every frame, reading ErrorMessage()
// of a failed cache. Survives scene loads.
class ResourceCache : public engine::Component {
public:
    std::shared_ptr<BundleStorage> storage;
    engine::Ref<Bundler::BundlerManager> bundler;
    ResourceCacheEventHandler OnCacheStateChanged;

    CacheState State() const { return state; }
    bool Initialized() const { return state == CacheState::Initialized; }
    const std::shared_ptr<BundleStorage>& Storage() const { return storage; }
    Bundler::BundlerManager* Bundler() const { return bundler.Get(); }
    // Empty until a load fails.
    const std::string& ErrorMessage() const { return errorMessage; }
    Scale GraphicScale();

    // Starts the initialisation routine on this component and returns at once.
    void Initialize();

    virtual Utils::Scaling::IScaleSelector* Selector() = 0;
    void Awake() override;

protected:
    virtual engine::Routine InitializeAsync();
    virtual void OnInitializeFinished() {}
    virtual engine::Routine LoadResourcesFromBundle(Bundler::BundleProxyPtr loaded) = 0;
    // How the failure message names this cache when it has no scale selector.
    virtual std::string SelectorOwner() const;
    void SetState(CacheState value);

    CacheState state = CacheState::NotInitiated;
    Bundler::BundleProxyPtr bundle;
    std::string errorMessage;
};

}  // namespace Korvel::Dodevirur

namespace Korvel::GameCore::Graphic {

// Fills a sprite atlas, registered under Key(), from the sheets under "Assets/Atlases/x<n>".
class BaseAtlasCache : public Dodevirur::ResourceCache {
public:
    static constexpr const char* atlasPathTemplate = "Assets/Atlases/{0}";

    virtual std::string Key() const = 0;
    Utils::Scaling::IScaleSelector* Selector() override;
    const std::shared_ptr<Dodevirur::EditableAtlas>& GetAtlas() const { return atlas; }

    void Awake() override;
    void OnDestroy() override;

protected:
    engine::Routine LoadResourcesFromBundle(Bundler::BundleProxyPtr loaded) override;
    virtual bool IsAtlasAsset(const std::string& assetName) const;
    std::string SelectorOwner() const override;

    std::string atlasPath;
    std::shared_ptr<Dodevirur::EditableAtlas> atlas;
};

class CoreCache : public BaseAtlasCache {
public:
    static constexpr const char* key = "core";
    std::string Key() const override { return key; }
};

class GameCache : public BaseAtlasCache {
public:
    static constexpr const char* key = "game";
    std::string Key() const override { return key; }
};

}  // namespace Korvel::GameCore::Graphic

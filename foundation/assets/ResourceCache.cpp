/*
 * Loads one sprite bundle per cache, picked by graphic scale, and reports progress through a state
 * value that callers can poll or listen to. Initialize() starts a coroutine that asks the selector
 * for the scale, finds the matching bundle in storage, loads it, lets the subclass copy out what
 * it needs and then unloads the bundle. The atlas subclass finds its selector in UICache under its
 * key and publishes its atlas there in Awake, so Awake has to run before the load that fills it.
 */
#include "foundation/assets/ResourceCache.h"

#include <algorithm>
#include <cctype>

#include "foundation/assets/UICache.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Dodevirur {

void ResourceCache::Awake() { engine::DontDestroyOnLoad(GetGameObject()); }

Scale ResourceCache::GraphicScale() {
    auto* selector = Selector();
    return selector ? selector->GraphicScale() : Scale::Undefined;
}

void ResourceCache::Initialize() { StartRoutine(InitializeAsync()); }

std::string ResourceCache::SelectorOwner() const { return "resource cache " + Name(); }

// The new state is stored before anything is called, so handlers that read State() already see it.
// OnInitializeFinished() runs ahead of the listeners, which lets a subclass complete its setup
// first. Setting the current state again notifies nobody.
void ResourceCache::SetState(CacheState value) {
    if (state == value) return;
    state = value;
    if (state == CacheState::Initialized) OnInitializeFinished();
    DelegateUtils::SafeInvoke(OnCacheStateChanged, this, ResourceCacheEventArgs{state});
}

// A failed cache may be started again, because the guard stops only a running or finished
// initialisation. Each early exit after the guard sets InitializeFailed, so a caller polling the
// state is not left waiting on Initialising.
engine::Routine ResourceCache::InitializeAsync() {
    if (state == CacheState::Initialising || state == CacheState::Initialized) co_return;
    SetState(CacheState::Initialising);

    auto* selector = Selector();
    if (!selector) {
        // Without a selector no scale can be chosen: fail through the failure path, never crash.
        errorMessage = "No scale selector registered for " + SelectorOwner();
        engine::LogWarning(errorMessage);
        SetState(CacheState::InitializeFailed);
        co_return;
    }
    // Detection must come before the lookup, since GraphicScale() supplies the scale that selects
    // the bundle.
    selector->DetectScale();
    auto info = storage ? storage->GetBundleInfoForScale(selector->GraphicScale()) : nullptr;
    if (!info) {
        SetState(CacheState::InitializeFailed);
        co_return;
    }
    auto* loader = bundler.Get();
    if (!loader) {
        errorMessage = "Request for bundleInfo " + info->name + " is Failed";
        engine::LogWarning(errorMessage + ": no bundle loader");
        SetState(CacheState::InitializeFailed);
        co_return;
    }

    auto request = loader->LoadAssetBundleAsync(info);
    auto loadedWait = request->Load();
    co_await loadedWait;
    if (request->IsFailed()) {
        errorMessage = "Request for bundleInfo " + info->name + " is Failed";
        SetState(CacheState::InitializeFailed);
        co_return;
    }
    bundle = request->ProxyBundle();
    if (!bundle) {
        errorMessage = "Bundle for bundleInfo " + info->name + " is Failed";
        SetState(CacheState::InitializeFailed);
        co_return;
    }
    // The subclass routine is awaited to its end before Unload, because it still reads assets from
    // the bundle.
    engine::Routine resources = LoadResourcesFromBundle(bundle);
    co_await resources;
    bundle->Unload(false);  // the loaded sprites stay
    bundle = nullptr;
    SetState(CacheState::Initialized);
}

}  // namespace Korvel::Dodevirur

namespace Korvel::GameCore::Graphic {

namespace {

// The size test comes first because std::equal reads prefix.size() characters of text. The lambda
// takes unsigned char since std::tolower is undefined for negative char values.
bool StartsWithIgnoreCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

// Looked up on every call and not stored, so a selector registered late or replaced under the key
// is picked up.
Utils::Scaling::IScaleSelector* BaseAtlasCache::Selector() { return UICache::Instance().TakeSelector(Key()); }

std::string BaseAtlasCache::SelectorOwner() const { return "key " + Key(); }

void BaseAtlasCache::Awake() {
    atlas = std::make_shared<Dodevirur::EditableAtlas>();
    UICache::Instance().RegisterAtlas(Key(), atlas);  // reachable (empty) before it is filled
    ResourceCache::Awake();
}

void BaseAtlasCache::OnDestroy() {
    // Another cache may have registered its own atlas under the same key since; that entry is left
    // alone.
    if (UICache::Instance().TakeAtlas(Key()) == atlas) UICache::Instance().UnregisterAtlas(Key());
}

bool BaseAtlasCache::IsAtlasAsset(const std::string& assetName) const {
    return StartsWithIgnoreCase(assetName, atlasPath);
}

// For Scale::x3 the prefix is "Assets/Atlases/x3", and "assets/atlases/x3/a.png" matches it
// because case is ignored. Other names are logged and skipped without failing the load.
engine::Routine BaseAtlasCache::LoadResourcesFromBundle(Bundler::BundleProxyPtr loaded) {
    atlasPath = "Assets/Atlases/" + Dodevirur::ScaleUtils::FolderName(GraphicScale());
    for (const auto& name : loaded->GetAllAssetNames()) {
        if (!IsAtlasAsset(name)) {
            engine::LogWarning("Undefindes asset with name '" + name + "' in ResourceCache");
            continue;
        }
        auto request = loaded->LoadAssetWithSubAssetsAsync(name);
        // The lambda holds a raw pointer, so request must stay alive in the coroutine frame until
        // the wait ends.
        engine::WaitWhile loadingWait([proxy = request.get()] { return proxy->keepWaiting(); });
        co_await loadingWait;
        atlas->AddSprites(request->allAssets());
    }
}

}  // namespace Korvel::GameCore::Graphic

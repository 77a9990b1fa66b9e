#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bundles/Assets.h"

namespace bundles {

// One loaded bundle file. Its contents are read and checked when it opens (the archive is
// not kept open); assets are made from them on request and complete on a later pump.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Reads and checks `file`: a zip with a valid "manifest.json", every entry name safe, no
    // link entries, every listed asset present and intact. Null with `error` set otherwise.
    static std::shared_ptr<AssetBundle> Open(const std::string& file, std::string& error);

    const std::string& Name() const { return name_; }
    // The bundle's asset names in manifest order; empty once unloaded.
    std::vector<std::string> GetAllAssetNames() const;
    // Load by name (ignoring ASCII case). An unknown name or an unloaded bundle gives a request
    // that completes with no asset.
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& name);
    std::shared_ptr<AssetRequest> LoadAssetWithSubAssetsAsync(const std::string& name);
    // Drops the bundle's contents; with `unloadAllLoadedObjects` every object loaded from it is
    // marked destroyed, else they stay usable for as long as someone holds them.
    void Unload(bool unloadAllLoadedObjects);
    bool Unloaded() const { return unloaded_; }

private:
    struct Entry {
        std::string name;
        std::string type;  // "text" or "sprites"
        // Shared with the textures made from it: a picture is never copied.
        std::shared_ptr<const std::string> data;
        // A sprite sheet as read and checked at open, so a load does not read it again.
        std::shared_ptr<const nlohmann::ordered_json> sheet;
    };
    struct Loaded {
        std::shared_ptr<Object> main;
        std::vector<std::shared_ptr<Object>> all;
    };

    std::shared_ptr<AssetRequest> StartLoad(const std::string& name, bool withSubAssets);
    void Resolve(AssetRequest& request);
    const Entry* Find(const std::string& name) const;
    bool Make(const Entry& entry, Loaded& out) const;

    std::string name_;
    std::vector<Entry> entries_;
    std::map<std::string, Loaded> loaded_;  // by entry name
    bool unloaded_ = false;
};

}  // namespace bundles

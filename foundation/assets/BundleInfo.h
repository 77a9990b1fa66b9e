#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Korvel::Bundler {

// One bundle description; records are compared by identity (held by shared pointer).
class BundleInfo {
public:
    BundleInfo() = default;
    // Each field from its key; a null node leaves the defaults, an absent key reads as 0/false/"".
    explicit BundleInfo(const nlohmann::ordered_json& node);

    int id = 0;
    std::string name;
    uint32_t version = 0;
    bool isLocal = false;
    std::string localPath;  // empty = unset
    std::string remotePathIOS;
    std::string remotePathAndroid;
    bool isForceCached = false;

    // `localPath` for a local bundle that has one, else the Android remote path.
    const std::string& Path() const;
    // Copies every other field from `patch` when it has the same id.
    void ApplyPatch(const BundleInfo* patch);
    // No configured path may leave the folder it is joined to.
    bool HasSafePaths() const;
};

using BundleInfoPtr = std::shared_ptr<BundleInfo>;

class BundleConfiguration {
public:
    BundleConfiguration() = default;
    explicit BundleConfiguration(std::vector<BundleInfoPtr> all) : allBundleInfo(std::move(all)) {}

    const std::vector<BundleInfoPtr>& AllBundleInfo() const { return allBundleInfo; }
    // The entry with that id, or null (an unknown id is the caller's error; logged).
    BundleInfoPtr operator[](int id);
    bool TryGetBundle(int id, BundleInfoPtr& info);
    // First entry whose name equals `name` ignoring case.
    bool TryGetBundle(const std::string& name, BundleInfoPtr& info) const;
    // Patches in every element of node["data"]: id <= 0 ignored, a known id updated in place,
    // any other appended. Elements with a path that would leave the bundle folder are refused.
    void ApplyPatch(const nlohmann::ordered_json& node);

    std::vector<BundleInfoPtr> allBundleInfo;

private:
    void BuildIndex();
    std::map<int, BundleInfoPtr> idToBundle;
    bool indexed = false;
};

// Pairs a configuration with the rule that picks the bundles to pre-cache.
class BundleMetaConfiguration {
public:
    virtual ~BundleMetaConfiguration() = default;
    virtual std::vector<BundleInfoPtr> GenerateBundleInfoToCacheList() = 0;
    virtual void ApplyPatch(const nlohmann::ordered_json& node) = 0;
    static void ApplyPatch(BundleConfiguration& configuration, const nlohmann::ordered_json& node) {
        configuration.ApplyPatch(node);
    }
};

}  // namespace Korvel::Bundler

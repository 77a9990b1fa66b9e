#pragma once

#include <string>
#include <vector>

#include "foundation/assets/BundleInfo.h"
#include "foundation/assets/Scale.h"

namespace Korvel::Dodevirur {

// The bundle of each graphic scale.
class BundleStorage {
public:
    struct StorageItem {
        Scale scale = Scale::Undefined;
        Bundler::BundleInfoPtr info;
    };

    // The first item of that scale, else the first item; null when there are no items.
    Bundler::BundleInfoPtr GetBundleInfoForScale(Scale scale) const;

    // The built-in atlas bundles of a key: "<folder>/<key>_x2.bundle" .. "_x5.bundle".
    static BundleStorage ForAtlases(const std::string& key, const std::string& folder = "bundles",
                                    uint32_t version = 1);

    std::vector<StorageItem> items;
};

// Search path per key (parallel arrays).
class GraphicSettings {
public:
    // The search path of the first equal key, or null.
    const std::string* PathByKey(const std::string& key) const;

    bool showSprites = false;
    std::vector<std::string> searchPaths;
    std::vector<std::string> keys;
};

}  // namespace Korvel::Dodevirur

/*
 * Picks the bundle info for a graphic scale, builds the four atlas bundle entries of a key, and
 * looks up search paths by key.
 */
#include "foundation/assets/BundleStorage.h"

#include <memory>

namespace Korvel::Dodevirur {

Bundler::BundleInfoPtr BundleStorage::GetBundleInfoForScale(Scale scale) const {
    for (const auto& item : items)
        if (item.scale == scale) return item.info;
    // With items for x2 and x4 in that order, asking for x3 gives the x2 info.
    return items.empty() ? nullptr : items.front().info;
}

BundleStorage BundleStorage::ForAtlases(const std::string& key, const std::string& folder, uint32_t version) {
    BundleStorage storage;
    int id = 1;
    for (Scale scale : {Scale::x2, Scale::x3, Scale::x4, Scale::x5}) {
        auto info = std::make_shared<Bundler::BundleInfo>();
        info->id = id++;
        info->name = key + "_" + ScaleUtils::FolderName(scale);
        info->version = version;
        info->isLocal = true;
        info->localPath = folder + "/" + info->name + ".bundle";
        storage.items.push_back({scale, info});
    }
    return storage;
}

const std::string* GraphicSettings::PathByKey(const std::string& key) const {
    // Stops at the end of the shorter array, so a key without a path gives null. The returned
    // pointer refers into searchPaths and becomes invalid when that vector reallocates.
    for (size_t i = 0; i < keys.size() && i < searchPaths.size(); ++i)
        if (keys[i] == key) return &searchPaths[i];
    return nullptr;
}

}  // namespace Korvel::Dodevirur

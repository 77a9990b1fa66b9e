/*
 * Keeps two keyed maps for the whole process, one of shared atlases and one of borrowed selector
 * pointers. Registering under a used key replaces the entry, and looking up an unknown key gives
 * null.
 */
#include "foundation/assets/UICache.h"

namespace Korvel::GameCore::Graphic {

UICache& UICache::Instance() {
    static UICache cache;
    return cache;
}

void UICache::RegisterAtlas(const std::string& key, std::shared_ptr<Dodevirur::Atlas> atlas) {
    atlasByKey[key] = std::move(atlas);
}

void UICache::RegisterSelector(const std::string& key, Utils::Scaling::IScaleSelector* selector) {
    // The map does not own the selector, so its owner must unregister it before it is destroyed.
    selectorByKey[key] = selector;
}

void UICache::UnregisterAtlas(const std::string& key) { atlasByKey.erase(key); }

void UICache::UnregisterSelector(const std::string& key) { selectorByKey.erase(key); }

void UICache::UnregisterSelector(const std::string& key, const Utils::Scaling::IScaleSelector* selector) {
    auto it = selectorByKey.find(key);
    if (it != selectorByKey.end() && it->second == selector) selectorByKey.erase(it);
}

// The caller gets a share of the atlas, which stays alive even if the key is unregistered later.
// Using find keeps a lookup from adding an empty entry.
std::shared_ptr<Dodevirur::Atlas> UICache::TakeAtlas(const std::string& key) const {
    auto it = atlasByKey.find(key);
    return it == atlasByKey.end() ? nullptr : it->second;
}

Utils::Scaling::IScaleSelector* UICache::TakeSelector(const std::string& key) const {
    auto it = selectorByKey.find(key);
    return it == selectorByKey.end() ? nullptr : it->second;
}

}  // namespace Korvel::GameCore::Graphic

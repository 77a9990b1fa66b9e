#pragma once

#include <map>
#include <memory>
#include <string>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/Scale.h"

namespace Korvel::GameCore::Graphic {

// App-wide registry of sprite atlases and scale selectors by key ("core", "game").
// Selectors are components or assets owned elsewhere; they unregister themselves when destroyed.
class UICache {
public:
    static UICache& Instance();

    void RegisterAtlas(const std::string& key, std::shared_ptr<Dodevirur::Atlas> atlas);
    void RegisterSelector(const std::string& key, Utils::Scaling::IScaleSelector* selector);
    void UnregisterAtlas(const std::string& key);
    void UnregisterSelector(const std::string& key);
    // Removes the key only while it still holds this selector (a newer one may have replaced it).
    void UnregisterSelector(const std::string& key, const Utils::Scaling::IScaleSelector* selector);
    std::shared_ptr<Dodevirur::Atlas> TakeAtlas(const std::string& key) const;
    Utils::Scaling::IScaleSelector* TakeSelector(const std::string& key) const;

private:
    std::map<std::string, std::shared_ptr<Dodevirur::Atlas>> atlasByKey;
    std::map<std::string, Utils::Scaling::IScaleSelector*> selectorByKey;
};

}  // namespace Korvel::GameCore::Graphic

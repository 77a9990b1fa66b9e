/*
 * Fills the alert screens in two steps: the templates first, then the currency icons, which are
 * skipped when there is no core defaults feature.
 */
#include "framework/promptalerts/PromptAlerts.h"

#include "foundation/assets/UICache.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/promptalerts/PromptAlertTemplates.h"

namespace PromptAlerts {
void Install(AlertsFeature& alerts) {
    PromptAlertTemplates::BuildAll(alerts.Screens().Params());
    if (auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>()) {
        auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
        // FromJson gets only a raw pointer, so the atlas handle stays in scope until the pack is
        // parsed.
        alerts.Screens().SetHardCurrencyIconPack(SpritePack::FromJson(core->HardCurrencyIconPack(), atlas.get()));
    }
}
}  // namespace PromptAlerts

/*
 * Builds the special alert templates into the alert screens' parameters and gives those screens a
 * hard-currency icon pack.
 */
#include "framework/specialalerts/SpecialAlerts.h"

#include "foundation/assets/UICache.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/specialalerts/SpecialAlertTemplates.h"

namespace SpecialAlerts {
void Install(AlertsFeature& alerts) {
    SpecialAlertTemplates::BuildAll(alerts.Screens().Params());
    // Without this feature the templates are still built; only the icon pack is not set.
    if (auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>()) {
        auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
        // A null atlas gives a pack with two null sprites, provided the JSON is an object.
        alerts.Screens().SetHardCurrencyIconPack(SpritePack::FromJson(core->HardCurrencyIconPack(), atlas.get()));
    }
}
}  // namespace SpecialAlerts

/*
 * Lets start-up pass when the backend does not ask for a forced update; otherwise it queues an
 * update alert and leaves both start-up callbacks uncalled.
 */
#include "framework/services/AppUpdateFeature.h"

#include <memory>

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFeature.h"

AppUpdateFeature::AppUpdateFeature() : Feature(kPriority, kName) {}

void AppUpdateFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    auto* ovra = FeatureStorageUtils::Get<OVRAFeature>();
    if (ovra != nullptr && ovra->NeedForceUpdate()) {
        if (auto* alerts = FeatureStorageUtils::Get<AlertsFeature>()) {
            alerts->AddAlert(std::make_shared<AppUpdateAlert>());
        } else {
            FeatureStorageUtils::WarnAbsentOnce(Name(), AlertsFeature::kName, "the forced update is not shown");
        }
        // Initialized() is not reached on this path even when the alert could not be queued.
        return;
    }
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

#include "framework/startup/HeadlessStartupGuard.h"

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "platform/engine/Log.h"

void HeadlessStartupGuard::Update() {
    if (gaveUp_) return;
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    auto* view = alerts != nullptr ? dynamic_cast<ErrorAlertView*>(alerts->CurrentView()) : nullptr;
    if (view == nullptr || view->Model() == nullptr) return;
    // Each alert gets one frame on screen (and in the log) before its button is pressed.
    if (seen_.lock() != view->GetAlert()) {
        seen_ = view->GetAlert();
        return;
    }
    if (pressed_ < retries_ && view->Model()->onAccept) {
        ++pressed_;
        engine::LogWarning("Start-up failed; repeating (" + std::to_string(pressed_) + " of " +
                           std::to_string(retries_) + ")");
        view->Accept();
        return;
    }
    gaveUp_ = true;
    engine::LogError("Start-up failed: " + view->Model()->title + ": " + view->Model()->desc);
    if (giveUp_) giveUp_(1);
}

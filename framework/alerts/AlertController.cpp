#include "framework/alerts/AlertController.h"

#include "platform/engine/GameObject.h"

namespace Alerts {

void AlertController::Show(bool force) {
    if (showed_ && !force) return;
    showed_ = true;
    if (initialized_) ProcessShow();
}

void AlertController::Hide() {
    if (!showed_) return;
    showed_ = false;
    ProcessHide();
}

void AlertController::RequestShow() {
    if (showed_) return;
    showed_ = true;
    if (initialized_) ProcessShow();
}

void AlertController::Start() {
    initialized_ = true;
    if (showed_) StartRoutine(ShowAtEndOfFrame());
}

engine::Routine AlertController::ShowAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame();
    showed_ = true;
    ProcessShow();
}

ui::RectTransform* AlertController::Rect() {
    if (!rect_) rect_ = GetComponent<ui::RectTransform>();
    return rect_.Get();
}

void AlertController::ReleaseAlert(const std::shared_ptr<Alert>& alert) {
    if (alert && alertsFeature != nullptr) alertsFeature->ReleaseAlert(alert.get());
}

void AlertController::RegisterBackPress(IBackPressListener* listener) {
    if (backPressRegistered_ || alertsFeature == nullptr) return;
    if (auto* registry = alertsFeature->BackPressRegistry()) backPressRegistered_ = registry->AddListener(listener);
}

void AlertController::UnregisterBackPress(IBackPressListener* listener) {
    if (!backPressRegistered_) return;
    backPressRegistered_ = false;
    if (alertsFeature == nullptr) return;
    if (auto* registry = alertsFeature->BackPressRegistry()) registry->RemoveListener(listener);
}

}  // namespace Alerts

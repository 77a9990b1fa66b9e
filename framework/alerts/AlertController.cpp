/*
 * Keeps the shown and started state of an alert view and turns it into ProcessShow and ProcessHide
 * calls on the concrete class. Requests made before Start only set showed_, which Start then acts
 * on. It also links the view to the alerts service, for releasing its model and for back-press
 * registration.
 */
#include "framework/alerts/AlertController.h"

#include <utility>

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
    // Registering again is a no-op until UnregisterBackPress runs. The registry is remembered only
    // if AddListener accepts the listener, so a refused one is never removed later.
    if (backPressRegistry_ != nullptr || alertsFeature == nullptr) return;
    if (auto* registry = alertsFeature->BackPressRegistry(); registry != nullptr && registry->AddListener(listener)) {
        backPressRegistry_ = registry;
        backPressListener_ = listener;
    }
}

void AlertController::UnregisterBackPress(IBackPressListener* listener) {
    if (backPressRegistry_ == nullptr) return;
    backPressListener_ = nullptr;
    std::exchange(backPressRegistry_, nullptr)->RemoveListener(listener);
}

void AlertController::LeaveService() {
    // Must use the stored listener, as no caller passes one here.
    if (backPressRegistry_ != nullptr) UnregisterBackPress(backPressListener_);
    alertsFeature = nullptr;
}

}  // namespace Alerts

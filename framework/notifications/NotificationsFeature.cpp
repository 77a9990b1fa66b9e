/*
 * Keeps a queue whose front is the toast on screen and feeds the attached view from it. A shown
 * toast leaves the queue when the view raises OnFree, and the next one follows. Toasts wait while
 * no view is attached, and one interrupted by a change of view starts again on the new one.
 */
#include "framework/notifications/NotificationsFeature.h"

#include <utility>

#include "framework/notifications/NotificationViews.h"

NotificationsFeature::NotificationsFeature() : Feature(kPriority, kName) {}

NotificationsFeature::~NotificationsFeature() { Detach(); }

void NotificationsFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void NotificationsFeature::ShowNotification(const Notification& notification) {
    NotificationController* controller = controller_.Get();
    // With A on screen, a second A cuts it short and the queue is [A, A] until the first ends; a
    // third A then replaces the waiting one. [A, B] plus B stays [A, B].
    if (notifications_.size() == 1 && controller != nullptr && controller->IsBusy() &&
        notifications_.front() == notification) {
        controller->ForceFinishNotification();
    } else if (!notifications_.empty() && notifications_.back() == notification) {
        notifications_.pop_back();
    }
    notifications_.push_back(notification);
    CheckNotifications();
}

void NotificationsFeature::Detach() {
    // The listener captures a raw this, so it must be removed before the feature dies.
    if (auto* old = controller_.Get()) old->OnFree().RemoveListener(freeToken_);
    controller_ = nullptr;
    freeToken_ = 0;
}

void NotificationsFeature::Inject(NotificationController* controller) {
    Detach();
    controller_ = controller;
    if (controller == nullptr) return;
    freeToken_ = controller->OnFree().AddListener([this] { NotificationShowFinished(); });
    CheckNotifications();
}

void NotificationsFeature::CheckNotifications() {
    NotificationController* controller = controller_.Get();
    if (notifications_.empty() || controller == nullptr || controller->IsBusy()) return;
    controller->ShowNotification(notifications_.front());
}

void NotificationsFeature::NotificationShowFinished() {
    if (notifications_.empty()) return;
    notifications_.pop_front();
    CheckNotifications();
}

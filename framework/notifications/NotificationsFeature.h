#pragma once

#include <list>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/notifications/Notification.h"
#include "framework/notifications/NotificationViews.h"
#include "platform/engine/Ref.h"

// Queues toasts and hands them one at a time to the injected toast view.
class NotificationsFeature : public Feature {
public:
    static constexpr int kPriority = 3;
    static constexpr const char* kName = "Notifications Feature";

    NotificationsFeature();
    ~NotificationsFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // The same toast is never queued twice in a row; a repeat of the only toast on screen cuts it
    // short and shows it again.
    void ShowNotification(const Notification& notification);
    // Attaches the toast view (null detaches); the first waiting toast shows at once.
    void Inject(NotificationController* controller);
    NotificationController* Controller() const { return controller_.Get(); }
    const std::list<Notification>& Queue() const { return notifications_; }

private:
    void CheckNotifications();
    void NotificationShowFinished();
    void Detach();

    std::list<Notification> notifications_;
    engine::Ref<NotificationController> controller_;
    uint64_t freeToken_ = 0;
};

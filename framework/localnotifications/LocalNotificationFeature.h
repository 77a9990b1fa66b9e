#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/AppEvents.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "platform/sdk/notifications/Notifications.h"

using IGameNotification = sdk::notifications::GameNotification;

// Owns the OS local notifications: the game creates, fills and schedules them while it runs;
// every return to the foreground cancels and dismisses them all.
class LocalNotificationFeature : public Feature, public IAppPauseListener, public IAppResumeListener {
public:
    static constexpr int kPriority = 23;
    static constexpr const char* kName = "Local Notification Feature";

    LocalNotificationFeature(const LocalNotificationsFeatureConfig& config, IAppEvents* appEvents);
    ~LocalNotificationFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    bool Available() const { return true; }
    // A new, empty notification (also without an OS manager, so callers can always fill one).
    std::shared_ptr<IGameNotification> CreateNotification();
    void ScheduleNotification(const std::shared_ptr<IGameNotification>& notification);
    void CancelAllNotifications();

    bool ApplicationPaused() const { return applicationPaused_; }
    // "NoQueue", "Queue", "ClearOnForegrounding", "QueueAndClear", "RescheduleAfterClearing",
    // "QueueClearAndReschedule" or the number; anything else: QueueAndClear.
    static sdk::notifications::OperatingMode ParseMode(const std::string& text);

    int Priority() const override { return 1; }
    void OnAppPaused() override { applicationPaused_ = true; }
    void OnAppResumed() override;

private:
    sdk::notifications::INotificationsManager* Manager() const;

    LocalNotificationsFeatureConfig config_;
    IAppEvents* appEvents_;
    bool applicationPaused_ = false;
    bool managerReady_ = false;
};

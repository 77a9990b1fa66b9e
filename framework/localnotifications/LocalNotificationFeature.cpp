/*
 * Puts the OS notifications manager behind a feature that also works where there is none.
 * InitProcess sets the manager up and registers for pause and resume events; until then, or
 * without a manager, scheduling and cancelling do nothing.
 */
#include "framework/localnotifications/LocalNotificationFeature.h"

#include <utility>

#include "foundation/core/Logger.h"
#include "platform/engine/GameObject.h"

using sdk::notifications::OperatingMode;

LocalNotificationFeature::LocalNotificationFeature(const LocalNotificationsFeatureConfig& config, IAppEvents* appEvents)
    : Feature(kPriority, kName), config_(config), appEvents_(appEvents) {}

// The listener lists hold this object's address, so it has to be removed before it goes. The
// appEvents object must therefore outlive the feature.
LocalNotificationFeature::~LocalNotificationFeature() {
    if (appEvents_ != nullptr) {
        appEvents_->RemoveAppPauseListener(this);
        appEvents_->RemoveAppResumeListener(this);
    }
}

OperatingMode LocalNotificationFeature::ParseMode(const std::string& text) {
    struct Named {
        const char* name;
        OperatingMode mode;
    };
    static constexpr Named kModes[] = {
        {"NoQueue", OperatingMode::NoQueue},
        {"Queue", OperatingMode::Queue},
        {"ClearOnForegrounding", OperatingMode::ClearOnForegrounding},
        {"QueueAndClear", OperatingMode::QueueAndClear},
        {"RescheduleAfterClearing", OperatingMode::RescheduleAfterClearing},
        {"QueueClearAndReschedule", OperatingMode::QueueClearAndReschedule},
    };
    for (const auto& named : kModes) {
        // A mode may be given by its exact, case-sensitive name or by its enum value in decimal
        // digits.
        if (text == named.name || text == std::to_string(static_cast<int>(named.mode))) return named.mode;
    }
    GameCore::Logger::Warning(kName, "Unknown notifications mode '" + text + "': QueueAndClear");
    return OperatingMode::QueueAndClear;
}

sdk::notifications::INotificationsManager* LocalNotificationFeature::Manager() const {
    // The flag keeps callers away from a manager that InitProcess has not initialised yet.
    return managerReady_ ? sdk::notifications::Active() : nullptr;
}

void LocalNotificationFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    Initialized();
    auto* object = engine::GameObject::Create(std::string("~~") + kName);
    engine::DontDestroyOnLoad(object);
    if (auto* manager = sdk::notifications::Active()) {
        manager->Initialize(ParseMode(config_.androidMode), config_.autoBadging);
        managerReady_ = true;
    } else {
        // A missing manager does not fail the start: onSuccess still runs below.
        GameCore::Logger::Warning(Name(), "No OS notifications manager: notifications are not shown");
    }
    if (appEvents_ != nullptr) {
        appEvents_->AddAppPauseListener(this);
        appEvents_->AddAppResumeListener(this);
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

std::shared_ptr<IGameNotification> LocalNotificationFeature::CreateNotification() {
    if (auto* manager = Manager()) {
        if (auto made = manager->CreateNotification()) return made;
    }
    // A plain notification stands in, so callers can fill in its fields without a null check;
    // ScheduleNotification drops it when there is no manager.
    return std::make_shared<IGameNotification>();
}

void LocalNotificationFeature::ScheduleNotification(const std::shared_ptr<IGameNotification>& notification) {
    if (auto* manager = Manager()) manager->ScheduleNotification(notification);
}

void LocalNotificationFeature::CancelAllNotifications() {
    if (auto* manager = Manager()) manager->CancelAllNotifications();
}

// Returning to the app clears both kinds: notifications still scheduled are cancelled and those
// already shown are dismissed.
void LocalNotificationFeature::OnAppResumed() {
    applicationPaused_ = false;
    if (auto* manager = Manager()) {
        manager->CancelAllNotifications();
        manager->DismissAllNotifications();
    }
}

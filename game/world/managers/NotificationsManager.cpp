/*
 * Passes requests for local notifications and for the rate prompt on to two framework features,
 * each looked up anew on every call and skipped when absent. The static functions can be called
 * directly or through one shared Hook object, which the scene component registers with
 * GameNotifications at Start and releases at OnDestroy. The clock override is process-wide state
 * and stays set until it is replaced or reset.
 */
#include "game/world/managers/NotificationsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/localnotifications/LocalNotificationFeature.h"
#include "framework/rate/RateFeature.h"
#include "game/core/offline/GameNotifications.h"

namespace Korvel::Delvmar {

namespace {

// Built on first use, so a clock can be set at any point of startup; an empty function means the
// system clock.
NotificationsManager::Clock& ClockSlot() {
    static NotificationsManager::Clock clock;
    return clock;
}

class Hook : public IGameNotifications {
public:
    void ClearAllNotif() override { NotificationsManager::ClearAllNotif(); }
    void SetNotification(const std::string& title, const std::string& body, double seconds) override {
        NotificationsManager::SetNotification(title, body, seconds);
    }
    void EnableNotification(bool enable) override { NotificationsManager::EnableNotification(enable); }
};

// Start and OnDestroy must hand over the same address, hence one object that outlives the scene's
// component.
Hook& TheHook() {
    static Hook hook;
    return hook;
}

std::chrono::sys_seconds Now() {
    if (ClockSlot()) return ClockSlot()();
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

LocalNotificationFeature* Feature(const char* what) {
    auto* feature = FeatureStorageUtils::Get<LocalNotificationFeature>();
    if (feature == nullptr) FeatureStorageUtils::WarnAbsentOnce(NotificationsManager::kTag, LocalNotificationFeature::kName, what);
    return feature;
}

}  // namespace

void NotificationsManager::SetNotification(const std::string& title, const std::string& body, double time) {
    auto* feature = Feature("no local notification is scheduled.");
    if (feature == nullptr) return;
    // A delay that is not a number or beyond a century would wrap the delivery time.
    constexpr double kLongest = 100.0 * 365 * 24 * 3600;
    // Clamping can't repair NaN, so it becomes 0 here, as does minus infinity; plus infinity
    // becomes the century limit.
    if (!std::isfinite(time)) time = time > 0 ? kLongest : 0.0;
    time = std::clamp(time, -kLongest, kLongest);
    auto notification = feature->CreateNotification();
    if (!notification) return;
    notification->SetTitle(title);
    notification->SetBody(body);
    notification->SetSmallIcon(kSmallIcon);
    // The cast drops the fraction: 90.7 gives a delivery time 90 seconds from now. A negative
    // delay gives a time in the past.
    notification->SetDeliveryTime(Now() + std::chrono::seconds(static_cast<int64_t>(time)));
    feature->ScheduleNotification(notification);
}

void NotificationsManager::ClearAllNotif() {
    if (auto* feature = Feature("no local notification is cancelled.")) feature->CancelAllNotifications();
}

void NotificationsManager::SetClock(Clock clock) { ClockSlot() = std::move(clock); }
void NotificationsManager::ResetForTests() { ClockSlot() = nullptr; }

void NotificationsManagerHook::Start() { GameNotifications::SetCurrent(&TheHook()); }
void NotificationsManagerHook::OnDestroy() { GameNotifications::Release(&TheHook()); }

void RateManager::RateCall() {
    auto* feature = FeatureStorageUtils::Get<RateFeature>();
    if (feature == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, RateFeature::kName, "the rate prompt is not asked for.");
        return;
    }
    feature->TryToOpenRate();
}

}  // namespace Korvel::Delvmar

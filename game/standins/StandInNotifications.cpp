/*
 * Passes the game's notification calls on to the framework's local notification feature, and does
 * nothing when there is none.
 */
#include "game/standins/StandInNotifications.h"

#include <chrono>
#include <cmath>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/localnotifications/LocalNotificationFeature.h"

namespace Korvel::Delvmar {

namespace {
// Looked up on each call, so no pointer to the feature is kept; callers must check for null.
LocalNotificationFeature* Feature() { return FeatureStorageUtils::Get<LocalNotificationFeature>(); }
}  // namespace

void StandInNotifications::ClearAllNotif() {
    if (auto* feature = Feature()) feature->CancelAllNotifications();
}

void StandInNotifications::SetNotification(const std::string& title, const std::string& body, double seconds) {
    auto* feature = Feature();
    // NaN and infinity must be stopped here, because converting them to int64_t below is
    // undefined.
    if (!enabled || feature == nullptr || !std::isfinite(seconds) || seconds < 0) return;
    auto notification = feature->CreateNotification();
    notification->SetTitle(title);
    notification->SetBody(body);
    notification->SetSmallIcon(kSmallIcon);
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Both parts are whole seconds: 90.7 is cut to 90 and added to the current second.
    notification->SetDeliveryTime(now + std::chrono::seconds(static_cast<int64_t>(seconds)));
    feature->ScheduleNotification(notification);
}

void StandInNotifications::EnableNotification(bool enable) {
    enabled = enable;
    // Switching off also cancels what was already scheduled; switching on again does not bring it
    // back.
    if (!enable) ClearAllNotif();
}

}  // namespace Korvel::Delvmar

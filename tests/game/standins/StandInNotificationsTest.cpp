/*
 * Runs the notification component against a fake manager, reached through the real local
 * notification feature. The manager is put in place before the framework is initialised, and the
 * component is created after that. The test then schedules, clears, switches off and on again, and
 * finally destroys the component.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "framework/localnotifications/LocalNotificationFeature.h"
#include "game/standins/StandInNotifications.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using namespace Korvel::Delvmar;

TEST(StandInNotifications, SchedulesThroughTheLocalNotificationFeatureWhileSwitchedOn) {
    auto manager = std::make_shared<sdk::notifications::FakeNotificationsManager>();
    sdk::notifications::ScopedManager scoped(manager);
    outside::Framework fw([&](outside::FeatureList& f, IAppEvents& events) {
        f.push_back(std::make_unique<LocalNotificationFeature>(LocalNotificationsFeatureConfig{}, &events));
    });
    ASSERT_TRUE(fw.InitAll());
    auto* notifications = engine::GameObject::Create("NotificationsManager")->AddComponent<StandInNotifications>();
    ASSERT_EQ(GameNotifications::Current(), notifications);

    // Rounded down to whole seconds, so the measured delay cannot fall below 1800; the upper limit
    // of 1802 leaves room for the rounding and a slow run.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    notifications->SetNotification("Full", "Sell it", 1800);
    // Negative, not-a-number and infinite delays must be ignored, so the one scheduled entry below
    // is the good one.
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        notifications->SetNotification("Bad", "", bad);
    const auto scheduled = manager->ScheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    const auto& n = scheduled.front();
    EXPECT_EQ(n.Title(), "Full");
    EXPECT_EQ(n.Body(), "Sell it");
    EXPECT_EQ(n.SmallIconName(), "icon_0s");
    ASSERT_TRUE(n.DeliveryTime().has_value());
    const auto delay = (*n.DeliveryTime() - before).count();
    EXPECT_GE(delay, 1800);
    EXPECT_LE(delay, 1802);

    notifications->ClearAllNotif();
    EXPECT_TRUE(manager->ScheduledNotifications().empty());
    notifications->EnableNotification(false);
    notifications->SetNotification("Full", "Sell it", 1800);
    EXPECT_TRUE(manager->ScheduledNotifications().empty());
    notifications->EnableNotification(true);
    notifications->SetNotification("Full", "Sell it", 1800);
    EXPECT_EQ(manager->ScheduledNotifications().size(), 1u);

    // Destroying the component must also clear the global pointer, or later callers would use a
    // dead object.
    engine::DestroyImmediate(notifications->GetGameObject());
    EXPECT_EQ(GameNotifications::Current(), nullptr);
}

}  // namespace

/*
 * Drives LocalNotificationFeature through a small framework harness, with a fake manager installed
 * in place of the platform's own. The feature is built from a config, brought up by InitAll and
 * fetched with Get, while pause and resume come from the harness root. Its effects are read back
 * from the fake manager, which the tests install before they build the framework.
 */
#include <gtest/gtest.h>

#include "framework/localnotifications/LocalNotificationFeature.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using sdk::notifications::OperatingMode;

TEST(LocalNotificationFeature, ResumeLeavesNothingScheduledOrShown) {
    auto manager = std::make_shared<sdk::notifications::FakeNotificationsManager>();
    sdk::notifications::ScopedManager scoped(manager);
    LocalNotificationsFeatureConfig config;
    config.androidMode = "QueueClearAndReschedule";
    config.autoBadging = true;
    outside::Framework fw([&](outside::FeatureList& f, IAppEvents& events) {
        f.push_back(std::make_unique<LocalNotificationFeature>(config, &events));
    });
    ASSERT_TRUE(fw.InitAll());
    auto* feature = fw.Get<LocalNotificationFeature>();
    EXPECT_TRUE(feature->Available());
    EXPECT_EQ(manager->Mode(), OperatingMode::QueueClearAndReschedule);
    EXPECT_TRUE(manager->AutoBadging());
    EXPECT_NE(engine::GameObject::Find("~~Local Notification Feature"), nullptr);

    const auto now = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));
    // One notification is due at now and the other an hour later, so DeliverDue(now) moves the
    // first to the shown list and leaves the second scheduled. Resume then has something to clear
    // in both lists.
    for (int delay : {0, 3600}) {
        auto n = feature->CreateNotification();
        n->SetTitle("Storage full");
        n->SetSmallIcon("icon_0s");
        n->SetDeliveryTime(now + std::chrono::seconds(delay));
        feature->ScheduleNotification(n);
    }
    manager->DeliverDue(now);
    ASSERT_EQ(manager->ShownNotifications().size(), 1u);
    ASSERT_EQ(manager->ScheduledNotifications().size(), 1u);

    fw.root.NotifyPause();
    EXPECT_TRUE(feature->ApplicationPaused());
    fw.root.NotifyResume();
    EXPECT_TRUE(manager->ScheduledNotifications().empty());
    EXPECT_TRUE(manager->ShownNotifications().empty());
    EXPECT_EQ(manager->cancelAllCalls, 1);
    EXPECT_EQ(manager->dismissAllCalls, 1);
}

TEST(LocalNotificationFeature, ModeNamesNumbersAndUnknownText) {
    EXPECT_EQ(LocalNotificationFeature::ParseMode("ClearOnForegrounding"), OperatingMode::ClearOnForegrounding);
    // Digits are read as the numeric value of a mode, while text that matches no name, such as
    // "Foreground" below, falls back to QueueAndClear.
    EXPECT_EQ(LocalNotificationFeature::ParseMode("7"), OperatingMode::QueueClearAndReschedule);
    EXPECT_EQ(LocalNotificationFeature::ParseMode("Foreground"), OperatingMode::QueueAndClear);
}

TEST(LocalNotificationFeature, WithoutAnOsManagerCallsDoNothing) {
    sdk::notifications::ScopedManager none(nullptr);
    outside::Framework fw([&](outside::FeatureList& f, IAppEvents& events) {
        f.push_back(std::make_unique<LocalNotificationFeature>(LocalNotificationsFeatureConfig{}, &events));
    });
    ASSERT_TRUE(fw.InitAll());
    auto* feature = fw.Get<LocalNotificationFeature>();
    // Creation still returns an object when there is no manager; scheduling it then leaves it
    // unscheduled.
    auto n = feature->CreateNotification();
    ASSERT_NE(n, nullptr);
    feature->ScheduleNotification(n);
    feature->CancelAllNotifications();
    fw.root.NotifyResume();
    EXPECT_FALSE(n->Scheduled());
}

}  // namespace

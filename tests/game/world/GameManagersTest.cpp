/*
 * Checks the scene's managers for timers, notifications, rating, analytics and sound against fakes
 * and recorders. Most tests run on the world fixture, which supplies the time manager; the
 * scheduling test starts a feature framework of its own, and the sound tests add a mixer. Several
 * managers are reached through static calls or a static current instance, so the tests also check
 * what is left there once the owning object is destroyed. Fakes are put in place before the object
 * that uses them is created or initialised.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "framework/localnotifications/LocalNotificationFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/offline/GameNotifications.h"
#include "game/world/ads/Analytic.h"
#include "game/world/camera/MineMotion.h"
#include "game/world/managers/SoundManager.h"
#include "platform/engine/Log.h"
#include "platform/sdk/analytics/AnalyticsSdks.h"
#include "tests/framework/OutsideHarness.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

using GameManagers = worldtest::WorldTest;

TEST_F(GameManagers, TimersComeFromTheManagerNamedListedAndAtTheOrigin) {
    EXPECT_EQ(TimeManager::instance(), timeManager);
    EXPECT_EQ(TimerFactory::Current(), timeManager);
    auto* owner = engine::GameObject::Create("owner");
    // Moved off the origin so that a timer left at the owner's place could not pass for one at
    // zero.
    owner->SetPosition({5, 5, 0});
    // Without an owner the timer becomes a top-level object.
    auto* top = TimerFactory::Current()->GetEmptyCountdownTimer(nullptr, TimerType::SmallBeamSpawnTimer);
    auto* child = TimerFactory::Current()->GetEmptyCountdownTimer(owner, TimerType::DefaultTimer);
    auto* up = TimerFactory::Current()->GetEmptyCountupTimer(owner);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetGameObject()->Parent(), nullptr);
    EXPECT_EQ(top->GetGameObject()->Name(), "SmallBeamSpawnTimer");
    EXPECT_EQ(top->timerType, TimerType::SmallBeamSpawnTimer);
    EXPECT_FALSE(top->startTimer);
    EXPECT_EQ(child->GetGameObject()->Parent(), owner);
    EXPECT_EQ(child->GetGameObject()->Position(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(up->GetGameObject()->Parent(), owner);
    EXPECT_FALSE(up->startTimer);
    ASSERT_EQ(timeManager->timersList.size(), 2u);  // count-ups are not listed
    EXPECT_EQ(timeManager->timersList[0].Get(), top);
    engine::DestroyImmediate(owner);
    // The child timer died with its owner, but its entry stays in the list and tests false, so
    // code that walks the list has to check each handle.
    EXPECT_FALSE(timeManager->timersList[1]);  // a weak handle
    // Destroying the manager also clears the factory's current instance; callers get null from
    // then on, not a stale pointer.
    engine::DestroyImmediate(timeManager->GetGameObject());
    EXPECT_EQ(TimeManager::instance(), nullptr);
    EXPECT_EQ(TimerFactory::Current(), nullptr);
}

TEST_F(GameManagers, WithoutTheFeaturesNotificationAndRateCallsDoNothingAndWarnOnce) {
    engine::LogCapture log;
    NotificationsManager::SetNotification("t", "b", 60);
    NotificationsManager::SetNotification("t", "b", 60);
    NotificationsManager::ClearAllNotif();
    RateManager::RateCall();
    // The rating call is repeated to show that its warning is not: two calls may log one line at
    // most, and the three notification calls above two.
    RateManager::RateCall();
    // Once per process: an earlier test may have warned already.
    EXPECT_LE(log.Count("Local Notification Feature is absent"), 2u);
    EXPECT_LE(log.Count("Rate Feature is absent"), 1u);
}

TEST(GameManagerNotifications, ScheduleAheadWithTheGameIconAndClearAll) {
    auto manager = std::make_shared<sdk::notifications::FakeNotificationsManager>();
    // The fake has to be in place before InitAll, as the feature is initialised there.
    sdk::notifications::ScopedManager scoped(manager);
    outside::Framework fw([&](outside::FeatureList& f, IAppEvents& events) {
        f.push_back(std::make_unique<LocalNotificationFeature>(LocalNotificationsFeatureConfig{}, &events));
    });
    ASSERT_TRUE(fw.InitAll());
    const auto now = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));
    // A frozen clock lets the delivery times be compared exactly, as now + 60 and now + 120.
    NotificationsManager::SetClock([now] { return now; });
    NotificationsManager::SetNotification("Storage", "is full", 60);
    NotificationsManager::SetNotification("Beam", "waits", 120);
    NotificationsManager::SetNotification("Bad", "delay", std::numeric_limits<double>::quiet_NaN());
    const auto scheduled = manager->ScheduledNotifications();
    // The notification with the NaN delay is still scheduled, not dropped.
    ASSERT_EQ(scheduled.size(), 3u);
    EXPECT_EQ(scheduled[0].Title(), "Storage");
    EXPECT_EQ(scheduled[0].Body(), "is full");
    EXPECT_EQ(scheduled[0].SmallIconName(), "icon_0s");
    EXPECT_EQ(*scheduled[0].DeliveryTime(), now + std::chrono::seconds(60));
    EXPECT_EQ(*scheduled[1].DeliveryTime(), now + std::chrono::seconds(120));
    EXPECT_EQ(*scheduled[2].DeliveryTime(), now);  // a delay that is no number is none
    NotificationsManager::ClearAllNotif();
    EXPECT_TRUE(manager->ScheduledNotifications().empty());
    // SetClock is a static call, so its effect is not tied to this test's objects; the reset is
    // for the tests that run later.
    NotificationsManager::ResetForTests();
}

TEST_F(GameManagers, AnalyticReportsActivationsOnceTheSdkIsReadyAndTheAdvertEvents) {
    auto social = std::make_shared<sdk::analytics::RecordingSocialSdk>();
    // Initialisation now ends at CompleteInit, which opens a gap in which a resume can arrive.
    social->deferInit = true;
    sdk::analytics::ScopedSdks scoped({nullptr, social, nullptr});
    auto* analytic = engine::GameObject::Create("Analytic")->AddComponent<Analytic>();
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(social->activations, 0);
    analytic->OnApplicationPause(false);  // a resume before the first initialisation ended
    EXPECT_EQ(social->initCalls, 2);
    social->CompleteInit();
    // Both waiting initialisations, one from the creation and one from the early resume, report an
    // activation when the SDK gets ready.
    EXPECT_EQ(social->activations, 2);
    analytic->OnApplicationPause(true);
    analytic->OnApplicationPause(false);
    // Going to the background adds nothing; the resume adds one, so 2 becomes 3.
    EXPECT_EQ(social->activations, 3);
    EventManager::SendAppEventEvent(GameData::rewardedAppEventName);
    ASSERT_EQ(social->events.size(), 1u);
    EXPECT_EQ(social->events[0].name, "ads_rew_view");
    // The event goes out with no parameter set at all, which is not the same as an empty one.
    EXPECT_FALSE(social->events[0].params.has_value());
}

}  // namespace

namespace {

using namespace Korvel::Delvmar;

// Builds a mixer with exposed volume parameters and a SoundManager wired to it. The manager's
// fields are filled after AddComponent, so the frame at the end of SetUp is needed before the
// level of -6 shows in the mixer.
class Sounds : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        mixer = render2d::AudioMixer::Create("Game");
        mixer->ExposeVolume(mixer->Master(), "GameVolume");
        music = mixer->AddGroup("Music", nullptr, "BackgroundMusicVolume");
        mixer->AddGroup("TapSound", nullptr, "TapSoundVolume");
        tap = engine::GameObject::Create("TapSound")->AddComponent<render2d::AudioSource>();
        manager = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
        manager->_gameSound = -6;
        manager->_gameMixerGroup = music;
        manager->_tapSound = tap;
        Frames(1, 0.02);
    }
    float Db(const char* name) const {
        // An impossible level to start from: if GetFloat writes nothing, the comparison fails
        // instead of passing on a plausible zero.
        float v = 1000;
        mixer->GetFloat(name, v);
        return v;
    }
    std::shared_ptr<render2d::AudioMixer> mixer;
    render2d::AudioMixerGroupPtr music;
    render2d::AudioSource* tap = nullptr;
    SoundManager* manager = nullptr;
};

TEST_F(Sounds, LevelsFollowTheSwitchesAndTheTapNeedsTheSoundSwitch) {
    EXPECT_FLOAT_EQ(Db("GameVolume"), -6);
    GameSettingsData::music = false;
    // The event carries no value; the manager reads the music switch when it arrives, so the
    // switch has to be set first. Off gives -80 and on gives 20.
    Managers::EventManager::MuteMusicEvent();
    EXPECT_FLOAT_EQ(Db("BackgroundMusicVolume"), -80);
    GameSettingsData::music = true;
    Managers::EventManager::MuteMusicEvent();
    EXPECT_FLOAT_EQ(Db("BackgroundMusicVolume"), 20);

    // The sound switch needs no event of its own: it is looked up when a tap is to be played.
    GameSettingsData::sound = false;
    Managers::EventManager::PlaySoundEvent(SoundType::Tap);
    EXPECT_EQ(tap->PlayCount(), 0);
    GameSettingsData::sound = true;
    Managers::EventManager::PlaySoundEvent(SoundType::Tap);
    EXPECT_EQ(tap->PlayCount(), 1);
    Managers::EventManager::PlaySoundEvent(SoundType::BackgroundMusic);  // changes nothing
    EXPECT_EQ(tap->PlayCount(), 1);
    EXPECT_FLOAT_EQ(Db("BackgroundMusicVolume"), 20);
    EXPECT_FLOAT_EQ(Db("TapSoundVolume"), 0);  // not set by the code
}

}  // namespace

namespace {

using namespace Korvel::Delvmar;

// Counts clears, so a test can tell whether calls still reach this object after another one took
// its place.
struct CountingNotifications : IGameNotifications {
    int clears = 0;
    void ClearAllNotif() override { ++clears; }
    void SetNotification(const std::string&, const std::string&, double) override {}
    void EnableNotification(bool) override {}
};

TEST_F(GameManagers, TheNotificationsManagerTakesOverTheGameCoresNotificationsAtSceneStart) {
    CountingNotifications standIn;
    auto* hook = engine::GameObject::Create("NotificationsManager")->AddComponent<NotificationsManagerHook>();
    GameNotifications::SetCurrent(&standIn);  // installed at creation, after the hook was made
    Frames(1, 0.02);
    ASSERT_NE(GameNotifications::Current(), nullptr);
    EXPECT_NE(GameNotifications::Current(), &standIn);
    GameNotifications::Current()->ClearAllNotif();  // no feature here: a warning, nothing else
    EXPECT_EQ(standIn.clears, 0);
    engine::DestroyImmediate(hook->GetGameObject());
    EXPECT_EQ(GameNotifications::Current(), nullptr);
    EXPECT_FALSE(MineMotion::OfSceneGameController().caveSpeed);  // no game controller in the scene
}

}  // namespace

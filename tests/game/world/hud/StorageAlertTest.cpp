/*
 * Runs the storage alert's animator together with the manager that listens to storage events, and
 * checks the states and scales they pass through. Events go in through EventManager, the manager
 * drives the animator it was given in SetUp, and Watch then steps frames while it records the
 * peaks. The final scale alone can't show a pop-in or a shake, so the peaks are compared as well.
 */
#include "game/world/hud/StorageAlert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/core/events/EventManager.h"
#include "game/world/hud/GameUiPieces.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

constexpr double kFrame = 1.0 / 60.0;

class StorageAlertTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto* canvas = ui::CreateCanvas("GameCanvas", {1080, 1920});
        alert = BuildStorageAlert(canvas->GetComponent<ui::RectTransform>(), {0, 500});
        progress = engine::GameObject::Create("Storage")->AddComponent<UI::StorageProgressManager>();
        progress->storageAlertAnimator = engine::Ref<render2d::Animator>(alert.animator);
    }
    float Scale() const { return alert.alert->LocalScale().x; }
    // The largest scale and tilt seen over `frames`.
    std::pair<float, float> Watch(int frames) {
        // Samples are taken after each frame, so the pose before the first frame is not counted.
        // The absolute angle lets a lean to either side raise the peak.
        float most = 0.0f, tilt = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Frames(1, kFrame);
            most = std::max(most, Scale());
            tilt = std::max(tilt, std::fabs(alert.alert->LocalRotationZ()));
        }
        return {most, tilt};
    }
    StorageAlert alert;
    UI::StorageProgressManager* progress = nullptr;
};

TEST_F(StorageAlertTest, ItPopsInAtAFullStorageShakesOnATapAndHidesOnceThereIsRoom) {
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        const char* state;  // where it has settled
        float scale;
        float atMostScale;  // the largest scale on the way
        bool tilts;
    };
    // The rows share one alert and run in order, each starting from the state the row before left.
    // The repeated 100 % therefore finds the alert already shown and must not play the pop-in
    // again.
    const Step steps[] = {
        {"start", [] {}, 2, "Hidden", 0.0f, 0.0f, false},
        {"99 %", [] { EventManager::FullStorageEvent(99); }, 30, "Hidden", 0.0f, 0.0f, false},
        // The pop-in overshoots a little before it settles.
        {"100 %", [] { EventManager::FullStorageEvent(100); }, 40, "Shown", 1.0f, 1.2f, false},
        {"100 % again", [] { EventManager::FullStorageEvent(100); }, 40, "Shown", 1.0f, 1.0f, false},
        {"a tap while full", [] { EventManager::CantTouchResEvent(); }, 50, "Shown", 1.0f, 1.2f, true},
        {"40 %", [] { EventManager::FullStorageEvent(40); }, 30, "Hidden", 0.0f, 1.0f, false},
        {"full once more", [] { EventManager::FullStorageEvent(100); }, 40, "Shown", 1.0f, 1.2f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        const auto [most, tilt] = Watch(s.frames);
        EXPECT_EQ(alert.animator->CurrentState(), s.state);
        EXPECT_FLOAT_EQ(Scale(), s.scale);
        EXPECT_LE(most, s.atMostScale);
        // A limit above 1 marks the rows that must swell, so the peak has to land between 1 and
        // 1.2. The other rows may not exceed their resting scale.
        if (s.atMostScale > 1.0f) {
            EXPECT_GT(most, 1.0f) << "it swells on the way";
        }
        EXPECT_EQ(tilt > 1.0f, s.tilts);
        EXPECT_FLOAT_EQ(alert.alert->LocalRotationZ(), 0.0f) << "it ends upright";
    }
}

TEST_F(StorageAlertTest, HiddenByTheScreensItStaysHiddenUntilTheNextFullStorage) {
    Frames(2, kFrame);
    EventManager::FullStorageEvent(100);
    Watch(40);
    ASSERT_FLOAT_EQ(Scale(), 1.0f);

    EventManager::HideStorageAlertEvent();
    // Checked without a frame in between: the hide takes effect at once and does not wait for a
    // clip.
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(progress->alertIsActive);
    EXPECT_EQ(Watch(30).first, 0.0f) << "no clip brings it back by itself";
    // The storage is still full: the next report shows it again.
    EventManager::FullStorageEvent(100);
    Watch(40);
    EXPECT_FLOAT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(progress->alertIsActive);
}

TEST_F(StorageAlertTest, AHideWhileHiddenNeverFlashesIt) {
    Frames(2, kFrame);
    // The trigger goes straight to the animator, past the manager, so the animator itself has to
    // ignore a hide while it is in Hidden.
    alert.animator->SetTrigger("HideFullStorageAlert");
    EXPECT_EQ(Watch(30).first, 0.0f);
    EXPECT_EQ(alert.animator->CurrentState(), "Hidden");
}

}  // namespace

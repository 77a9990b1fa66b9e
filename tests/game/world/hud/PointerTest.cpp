/*
 * Drives a Pointer and a ProgressFlasher on one object through simulated frames and checks how the
 * depth fills the bar and when the flasher turns on. Each test calls Make, sets the static
 * GameData::deep, then runs frames before it reads the slider or flasher. Make also sets the
 * static location number, so both inputs must be in place before the first frame that matters.
 */
#include "game/world/hud/Pointer.h"

#include <gtest/gtest.h>

#include "game/core/state/GameData.h"
#include "game/world/hud/ProgressFlasher.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

class PointerTest : public gametest::GameTest {
protected:
    Pointer* Make(int32_t location, float threshold) {
        config_ = std::make_unique<GameConfigurationManager>(worldtest::ThreeLocations());
        GameData::locationNumber = location;
        auto* object = engine::GameObject::Create("DepthFlasher");
        flasher_ = object->AddComponent<ProgressFlasher>();
        flasher_->flashStartPercentConfine = threshold;
        flasher_->_image = engine::GameObject::Create("Image")->AddComponent<ui::Image>();
        auto* pointer = object->AddComponent<Pointer>();
        pointer->gameConfigurationManager = config_.get();
        pointer->progressSlider = engine::GameObject::Create("Bar")->AddComponent<ui::Slider>();
        return pointer;
    }
    // The pointer component holds this configuration by raw pointer. A second Make frees the old
    // one, so an earlier pointer must be gone by then.
    std::unique_ptr<GameConfigurationManager> config_;
    ProgressFlasher* flasher_ = nullptr;
};

TEST_F(PointerTest, HalfWayFromThreeToFiveKilometresFlashesAboveTheThreshold) {
    engine::LogCapture log;
    auto* pointer = Make(1, 40);
    GameData::deep = 4000;
    Frames(5, 0.01);
    EXPECT_TRUE(log.Contains("DepthFlasher"));
    // Location 1 runs from 3000 to 5000 m, so 4000 m is (4000 - 3000) / 2000 = 0.5, above the 40
    // percent threshold.
    EXPECT_FLOAT_EQ(pointer->progressSlider->NormalizedValue(), 0.5f);
    EXPECT_TRUE(flasher_->_isOn);
    EventManager::BeamSpawnEvent(true, false);
    EXPECT_FALSE(pointer->progressSlider->GetGameObject()->ActiveSelf());
    EventManager::BeamCrashEvent();
    EXPECT_TRUE(pointer->progressSlider->GetGameObject()->ActiveSelf());
    // The bar reaches the target: the flasher goes off and the next target is the end.
    GameData::deep = 5000;
    Frames(1, 0.01);
    EXPECT_TRUE(pointer->redy);
    EXPECT_FALSE(flasher_->_isOn);
    GameData::locationNumber = 2;
    Frames(4, 0.01);
    EXPECT_FLOAT_EQ(pointer->progressSlider->MaxValue(), 2147483648.0f);
}

// The flasher starts only above its threshold: exactly at it the bar is off, a metre further on.
TEST_F(PointerTest, TheFlasherExactlyAtItsThresholdIsOffAndOnAMetreAbove) {
    struct Case {
        int32_t location;
        float threshold;
        double deep;
        bool on;
    };
    // The percentage is taken within the current location: 90 of 0..3000 is 2700 m, while 95 of
    // 3000..5000 is 3000 + 1900 = 4900 m.
    const Case cases[] = {
        {0, 90, 2700, false}, {0, 90, 2701, true},  {0, 70, 2100, false}, {0, 70, 2101, true},
        {0, 10, 300, false},  {0, 10, 301, true},   {1, 95, 4900, false}, {1, 95, 4901, true},
        {1, 30, 3600, false}, {1, 30, 3601, true},  {1, 0, 3000, false},  {1, 0, 3001, true},
    };
    for (const auto& c : cases) {
        auto* pointer = Make(c.location, c.threshold);
        GameData::deep = c.deep;
        Frames(4, 0.01);
        EXPECT_EQ(flasher_->_isOn, c.on) << c.location << " " << c.threshold << " at " << c.deep;
        // Destroyed before the next Make, which replaces the configuration this pointer still
        // refers to.
        engine::DestroyImmediate(pointer->GetGameObject());
    }
}

TEST_F(PointerTest, LastLocationNeverFillsTheBar) {
    auto* pointer = Make(2, 40);
    GameData::deep = 1e6;
    Frames(5, 0.01);
    // With no further start to aim at, the maximum is 2^31, so a million metres stays far below
    // the 40 percent threshold.
    EXPECT_FLOAT_EQ(pointer->progressSlider->MaxValue(), 2147483648.0f);
    EXPECT_FALSE(flasher_->_isOn);
}

TEST_F(PointerTest, FlasherBurstRunsToItsEndThenRests) {
    auto* pointer = Make(1, 40);
    (void)pointer;
    flasher_->flashCountBeforeDelay = 2;
    flasher_->colorSwapDelay = 0.1f;
    flasher_->fleshDelay = 1.0f;
    GameData::deep = 4900;
    Frames(3, 0.01);
    ASSERT_TRUE(flasher_->_isOn);
    Frames(1, 0.01);
    EXPECT_FALSE(flasher_->_image->GetColor().g == 1.0f);  // the flash colour
    GameData::deep = 3000;  // off in the middle of the burst
    // A flash is two colour swaps of 0.1 s. After 0.25 s one is complete and the second is under
    // way, although the flasher is already off.
    Frames(25, 0.01);  // one flash of 0.2 s done
    EXPECT_FALSE(flasher_->_isOn);
    EXPECT_EQ(flasher_->_flashCount, 1);
    Frames(25, 0.01);
    EXPECT_EQ(flasher_->_flashCount, 0);  // the burst ended after its two flashes
    EXPECT_TRUE(flasher_->_image->GetColor().g == 1.0f);
}

}  // namespace

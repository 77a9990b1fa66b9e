/*
 * Drives one battery component with taps, frames and events, and checks its charge in seconds, the
 * bonus per tap, the slider and the signals it sends to the loop. Each test starts with an empty
 * charge on row 0 of a patched config. Taps add charge and frames drain it, while the PowerState
 * and AnimationSpeedControl values are collected in two lists. SetUp already runs a frame, so a
 * test that checks those lists clears them first.
 */
#include "tests/game/core/loop/LoopFixture.h"

#include "game/core/save/GameSave.h"

namespace {

using namespace looptest;

class PowerController : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Json config = ShippedConfig();
        // Row 0 gives 3 s a tap and holds at most 8 s, and the expected numbers below are worked
        // out from these. Row 1 holds nothing, for the zero capacity case.
        config["Detail"]["Boer"][0]["charge_per_tap"] = 3;
        config["Detail"]["Boer"][0]["max_work_time"] = 8;
        config["Detail"]["Boer"][1]["max_work_time"] = 0;
        UseConfig(config);
        MakeLoop();
        // The full name is needed, since plain PowerController means the fixture inside this
        // class.
        power = engine::GameObject::Create("Battery")->AddComponent<Korvel::Delvmar::PowerController>();
        power->gameController = game;
        power->chargePerTapMultiplier = 1.1f;
        element = engine::GameObject::Create("BatteryView");
        power->powerElement = element;
        EventManager::PowerState.Subscribe([this](bool on) { states.push_back(on); });
        EventManager::AnimationSpeedControl.Subscribe([this](float v) { speeds.push_back(v); });
        Frame();
        power->SetActualData(0);
    }
    Korvel::Delvmar::PowerController* power = nullptr;
    engine::GameObject* element = nullptr;
    std::vector<bool> states;
    std::vector<float> speeds;
};

TEST_F(PowerController, TapsAddAGrowingBonusUpToTheCapacity) {
    int taps = 0;
    EventManager::PowerCharge.Subscribe([&] { ++taps; });
    // A tap adds 3 s times the bonus as it stood before the tap: 3 * 1 = 3, then 3 + 3 * 1.1 =
    // 6.3. The bonus then grows by the factor 1.1. The third tap hits the limit, so the bonus
    // stays at 1.21, but the tap still raises PowerCharge.
    power->PowerCharge();
    EXPECT_FLOAT_EQ(power->powerTime, 3.0f);
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.1f);
    power->PowerCharge();
    EXPECT_FLOAT_EQ(power->powerTime, 6.3f);
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.21f);
    power->PowerCharge();  // 3.63 more would pass 8 s
    EXPECT_FLOAT_EQ(power->powerTime, 8.0f);
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.21f);
    EXPECT_EQ(taps, 3);
}

TEST_F(PowerController, TheBonusShrinksOnePercentAFrameAndSnapsBackBelowTwoSeconds) {
    power->PowerCharge();
    power->PowerCharge();
    Frame();
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.21f * 0.99f);
    Frame();
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.21f * 0.99f * 0.99f);
    // Starting just above 2 s shows that the limit is tested on the charge left after the frame's
    // drain.
    power->powerTime = 2.05f;
    Frame();  // 1.95 s left
    EXPECT_FLOAT_EQ(power->chargePerTapBoost, 1.0f);
}

TEST_F(PowerController, DrainsReleasesTheBrakeAndEmptiesInRealTime) {
    power->PowerCharge();  // 3 s
    states.clear();
    speeds.clear();
    Frames(10, 0.1);
    EXPECT_NEAR(power->powerTime, 2.0f, 1e-5f);
    EXPECT_EQ(states, std::vector<bool>(10, true));
    EXPECT_EQ(speeds.size(), 10u);
    EXPECT_TRUE(game->startPowerMoveUp);
    // With these, 35 frames of 0.1 s make 3.5 s, past the 3 s charge, so the last values sent are
    // those of an empty battery.
    Frames(25, 0.1);
    EXPECT_EQ(states.back(), false);
    EXPECT_EQ(speeds.back(), 0.0f);
    EXPECT_TRUE(game->startPowerMoveDown);
}

TEST_F(PowerController, TheSliderReadsFullAtFullAndTwoThirdsAtHalf) {
    struct Case {
        float charge;
        float slider;
    };
    for (const Case c : {Case{8.0f, 100.0f}, Case{4.0f, 66.6667f}}) {
        for (int i = 0; i < 60; ++i) {
            // The frame drains 0.1 s, so the charge is back at 8 or 4 after each one while the
            // slider settles.
            power->powerTime = c.charge + 0.1f;
            Frame();
        }
        EXPECT_NEAR(power->SliderValue(), c.slider, 0.01f) << c.charge;
    }
}

TEST_F(PowerController, ABeamHidesTheBatteryAndSilencesAnEmptyOne) {
    EventManager::BeamSpawnEvent(false, false);
    // Reset by hand, so that the true expected below can come only from the next frame.
    game->startPowerMoveDown = false;
    states.clear();
    speeds.clear();
    Frame();
    EXPECT_FALSE(element->ActiveSelf());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(speeds.empty());
    EXPECT_TRUE(game->startPowerMoveDown);  // the brake still closes
    EventManager::BeamCrashEvent();
    Frame();
    EXPECT_TRUE(element->ActiveSelf());
}

TEST_F(PowerController, APartSwapFreezesTheCharge) {
    power->PowerCharge();
    EventManager::UpgradeStateEvent(true);
    states.clear();
    Frames(5, 0.1);
    // The 0.5 s of frames takes nothing from the 3 s, yet each frame still reports the power as
    // on.
    EXPECT_FLOAT_EQ(power->powerTime, 3.0f);
    EXPECT_EQ(states, std::vector<bool>(5, true));
    EXPECT_FALSE(element->ActiveSelf());
}

TEST_F(PowerController, TimeAwayDrainsTheChargeAndAnUnknownRowChangesNothing) {
    power->PowerCharge();
    // The 60 s away exceed the 3 s in the battery, and the charge stops at 0 instead of going
    // negative.
    clock.away = 60;
    EventManager::LoadGameEvent(OfflineCalcData{});
    EXPECT_EQ(power->powerTime, 0.0f);
    EXPECT_EQ(power->SliderValue(), 0.0f);

    for (int32_t index : {-1, 1000, std::numeric_limits<int32_t>::min()}) {
        power->SetActualData(index);
        EXPECT_FLOAT_EQ(power->workPowerTime, 8.0f);
        EXPECT_FLOAT_EQ(power->chargePerTap, 3.0f);
    }
    // A bit without capacity shows an empty slider instead of dividing by 0.
    power->SetActualData(1);
    EXPECT_EQ(power->workPowerTime, 0.0f);
    power->PowerCharge();
    EXPECT_EQ(power->SliderValue(), 0.0f);
    Frame();
    EXPECT_EQ(power->SliderValue(), 0.0f);
}

TEST_F(PowerController, AtTheFirstLoadTheBatteryTakesTheSavedDrillBit) {
    auto* fresh = engine::GameObject::Create("Battery2")->AddComponent<Korvel::Delvmar::PowerController>();
    // The save has to be loaded before the event is raised. SetActualData is not called on this
    // battery, so the load alone gives it row 0's 8 s and 3 s.
    Save::SaveCreator::Load(Json::parse(R"({"save": [{"G": [{"eld": 1}, {"bld": 1}]}]})"));
    clock.away = 0;
    EventManager::LoadGameEvent(OfflineCalcData{});
    EXPECT_FLOAT_EQ(fresh->workPowerTime, 8.0f);
    EXPECT_FLOAT_EQ(fresh->chargePerTap, 3.0f);
    EXPECT_EQ(fresh->SliderValue(), 0.0f);
}

}  // namespace

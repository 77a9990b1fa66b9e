/*
 * Checks two things about VibrationFeature: when a request reaches the device, and how its on/off
 * switch is saved and loaded. A FakeVibrator installed through ScopedVibrator records durations,
 * so the first test can read back what got through. The second needs no device, as it compares
 * save data and the flag after different loads.
 */
#include <gtest/gtest.h>

#include "framework/core/FeaturesInitData.h"
#include "framework/vibration/VibrationFeature.h"
#include "platform/sdk/vibration/Vibrator.h"

namespace {

TEST(VibrationFeature, VibratesOnlyWhenSwitchedOnAndTheDeviceHasAVibrator) {
    auto vibrator = std::make_shared<sdk::vibration::FakeVibrator>();
    sdk::vibration::ScopedVibrator scoped(vibrator);
    VibrationFeature feature;
    bool ok = false;
    feature.Initialize({}, [&] { ok = true; }, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(feature.Enable());

    // 40 is sent with both conditions met, 100 once with the switch off and once with no vibrator,
    // so a lone 40 in the record shows that both later requests were dropped.
    feature.Vibrate(40);
    feature.SetEnable(false);
    feature.Vibrate(100);
    feature.SetEnable(true);
    vibrator->hasVibrator = false;
    feature.Vibrate(100);
    EXPECT_EQ(vibrator->vibrations, std::vector<int64_t>{40});

    // No vibrator at all in this run: nothing happens.
    sdk::vibration::ScopedVibrator none(nullptr);
    feature.Vibrate(100);
}

TEST(VibrationFeature, SavedSwitchRoundTripsAndAMissingPartLeavesVibrationOn) {
    using nlohmann::ordered_json;
    VibrationFeature off;
    off.SetEnable(false);
    EXPECT_EQ(off.GenerateSaveData(), (ordered_json{{"enbl", false}}));
    EXPECT_EQ(off.SaveKey(), "vbr");

    struct Case {
        ordered_json part;
        bool expected;
    };
    // A saved false is the one input here that turns vibration off; a null part, an empty object
    // and an object without "enbl" keep it on.
    for (const Case& c : std::vector<Case>{{ordered_json{{"enbl", false}}, false},
                                           {ordered_json{{"enbl", true}}, true},
                                           {ordered_json(), true},
                                           {ordered_json::object(), true},
                                           {ordered_json{{"other", 1}}, true}}) {
        VibrationFeature feature;
        feature.PrepareFromLoad(c.part);
        EXPECT_EQ(feature.Enable(), c.expected) << c.part.dump();
    }
    VibrationFeature fresh;
    fresh.LoadDataNotFinded();
    EXPECT_TRUE(fresh.Enable());
}

}  // namespace

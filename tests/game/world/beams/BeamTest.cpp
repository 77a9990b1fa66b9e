/*
 * Checks a single beam: hits, the health tick, adverts, gas, the changing look and the restoring
 * of health. Make() starts a beam with its slider and advert label, then tests call Damaged or
 * SetActualHealth, or let frames pass, and read the beam's fields and the recorded bus events.
 * Lost health is turned into moves through a thickness of 120 units, so the moves add up to the
 * part that was dug. A small beam digs on for 40 more units before its crash event; a big beam
 * crashes at once.
 */
#include "game/world/beams/Beam.h"

#include <gtest/gtest.h>

#include <optional>

#include <cmath>

#include "game/core/state/GameData.h"
#include "game/core/timers/CountdownTimer.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

class BeamTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        events_.emplace();  // after the bus was reset
    }
    // The order matters: the sprites, slider and label are in place before StartBeamHealthTick
    // sets the beam going. The callback counts how often the beam asks for its buttons to be
    // hidden.
    Beam* Make(bool big, int health) {
        auto* object = engine::GameObject::Create("Beam");
        object->AddComponent<render2d::SpriteRenderer>();
        auto* beam = object->AddComponent<Beam>();
        for (auto& sprite : beam->beamStateSprites) sprite = std::make_shared<ui::Sprite>();
        slider_ = engine::GameObject::Create("Slider")->AddComponent<ui::Slider>();
        ads_ = engine::GameObject::Create("Ads")->AddComponent<ui::Text>();
        beam->SetProgressSliderAndAdsText(slider_, ads_);
        beam->StartBeamHealthTick([this] { ++hidden_; }, big, health);
        return beam;
    }
    // Filled in SetUp, since the recorder must subscribe to a bus that has already been reset.
    std::optional<worldtest::BeamEvents> events_;
    ui::Slider* slider_ = nullptr;
    ui::Text* ads_ = nullptr;
    int hidden_ = 0;
};

// Each hit takes 1 of 10 health and moves 120 / 10 = 12 units. The flag is true on hits 2, 4, 6
// and 8 and on the last one, which gives the 5 taps.
TEST_F(BeamTest, SmallBeamBreaksOnTheTenthHitEachATenthOfTheThicknessThenDigsOn) {
    engine::Ref<Beam> beam = Make(false, 10);
    for (int hit = 1; hit <= 9; ++hit) beam->Damaged(false, hit % 2 == 0);
    EXPECT_FALSE(beam->itsEnd);
    EXPECT_FLOAT_EQ(beam->actualHealth, 1.0f);
    beam->Damaged(false, true);  // the last tap at health 1
    EXPECT_TRUE(beam->itsEnd);
    ASSERT_GE(events_->moves.size(), 10u);  // then the dig-on's first step
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(events_->moves[i], -12.0f, 1e-3f) << i;
    EXPECT_EQ(events_->taps, 5);
    EXPECT_EQ(events_->crashes, 0);  // the dig-on comes first
    // The ten hits are dropped from the record so that Sum() measures the dig-on alone.
    events_->moves.erase(events_->moves.begin(), events_->moves.begin() + 10);
    Frames(60, 0.05);  // 40 units at 40 per second
    EXPECT_EQ(events_->crashes, 1);
    // One 0.05 s frame at 40 per second is 2 units, so the tolerance allows for about one frame
    // over or under.
    EXPECT_NEAR(events_->Sum(), -40.0f, 2.1f);
    // The Ref turns false when the beam is destroyed; a plain pointer would dangle here.
    EXPECT_FALSE(beam);
    beam = nullptr;
}

// 25 frames of 0.1 s make 2.5 s, so two ticks have passed and 3 health is down to 1. Stopping at
// the half second keeps the check clear of rounding at a tick.
TEST_F(BeamTest, HealthTicksOncePerSecondAndHitsAfterTheEndAreIgnored) {
    engine::Ref<Beam> beam = Make(false, 3);
    Frames(25, 0.1);
    EXPECT_FLOAT_EQ(beam->actualHealth, 1.0f);
    beam->CrashBeam();
    const size_t moves = events_->moves.size();
    beam->Damaged(false, true);
    EXPECT_EQ(events_->moves.size(), moves);
    EXPECT_EQ(events_->crashes, 1);
}

// A hit takes 60 times the drill speed but at least 1: 0.001 gives 0.06, which is raised to 1, so
// 3 becomes 2. At speed 1 the hit is worth 60, far above the 2 left.
TEST_F(BeamTest, BigBeamLosesAtLeastOnePerHitAndCrashesAtOnce) {
    GameData::boerSpeedWithEarthRigidity = 0.001f;  // 0.06 per minute
    engine::Ref<Beam> big = Make(true, 3);
    big->Damaged(false, false);
    EXPECT_FLOAT_EQ(big->actualHealth, 2.0f);
    GameData::boerSpeedWithEarthRigidity = 1.0f;  // 60 per hit
    big->Damaged(false, true);
    // No frames have run, so the crash event must come from the hit itself.
    EXPECT_EQ(events_->crashes, 1);
    EXPECT_TRUE(big->itsEnd);
}

// The advert's share is taken from the starting health: 25 % of 10 is 2.5, and a quarter of 120
// units is a move of 30. Five plain hits bring 7.5 to 2.5, which no longer exceeds the share, so
// the second advert ends the beam.
TEST_F(BeamTest, AdvertFinishesAWeakBeamHidesTheButtonsAndPassesTheRest) {
    engine::Ref<Beam> beam = Make(false, 10);
    beam->SetAdvertiseDamagePercent(0.25f);
    beam->Damaged(true, false);  // 10 -> 7.5, a quarter of the thickness
    EXPECT_FLOAT_EQ(beam->actualHealth, 7.5f);
    EXPECT_NEAR(events_->moves.back(), -30.0f, 1e-4f);
    for (int i = 0; i < 5; ++i) beam->Damaged(false, false);  // 2.5 left, at most the share
    beam->Damaged(true, false);
    EXPECT_TRUE(beam->itsEnd);
    EXPECT_FLOAT_EQ(slider_->Value(), 0.0f);
    Frames(1, 0.01);
    EXPECT_EQ(hidden_, 1);
    Frames(200, 0.05);
    EXPECT_EQ(events_->crashes, 1);
}

// The advert would take 10 % of 1200, or 120 health, but 60 is left, so the label shows 60 / 1200
// = 5 %.
TEST_F(BeamTest, BigBeamAdvertLabelIsCappedByTheRemainingHealth) {
    GameData::boerSpeedWithEarthRigidity = 1.0f;
    auto* beam = Make(true, 1200);
    beam->SetAdvertiseDamagePercent(0.1f);
    beam->SetActualHealth(60, false);  // 5 %
    Frames(1, 0.01);
    EXPECT_EQ(ads_->GetText(), "-5%");
}

// The limits 70 and 30 belong to the more damaged look: 70 already gives state 1 and 30 gives
// state 2, while 31 and 71 stay one step better. The 0.01 s frames keep the whole test under a
// second, so the health tick cannot shift the values set by hand.
TEST_F(BeamTest, LookChangesAtExactly70And30PercentAndBackAt71WithThreeFramesEachWay) {
    auto* beam = Make(false, 100);
    auto* renderer = beam->GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    struct Case {
        double health;
        int state;
    };
    for (const Case c : {Case{70, 1}, Case{31, 1}, Case{30, 2}, Case{71, 0}}) {
        beam->actualHealth = static_cast<float>(c.health);
        Frames(1, 0.01);  // a new look starts fading here: alpha 0.9
        EXPECT_EQ(beam->state, c.state) << c.health;
        // With the frame before, nine frames cover the six of a full fade, so the sprite has been
        // swapped and the alpha is back at 1.
        Frames(8, 0.01);
        EXPECT_EQ(renderer->GetSprite(), beam->beamStateSprites[static_cast<size_t>(c.state)]) << c.health;
        EXPECT_FLOAT_EQ(renderer->color.a, 1.0f);
    }
    // Frame by frame: three down (0.9, 0.8, 0.7), the sprite, three up (0.8, 0.9, 1).
    beam->actualHealth = 50;
    std::vector<float> alphas;
    for (int i = 0; i < 7; ++i) {
        Frames(1, 0.01);
        alphas.push_back(renderer->color.a);
    }
    const std::vector<float> expected{0.9f, 0.8f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alphas[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(renderer->GetSprite(), beam->beamStateSprites[1]);
}

// The timer runs 2 s: after 1.7 s the warning effect is on, as 0.3 s is less than 20 % (0.4 s).
// Five more frames reach 2.2 s, so the gas runs out, health and thickness are refilled and the
// timer starts over.
TEST_F(BeamTest, GasRunningOutRestoresTheBeamShowsTheNoticeAndRestarts) {
    GameData::boerSpeedWithEarthRigidity = 0.0f;
    auto* beam = Make(true, 100);
    auto* gasSlider = engine::GameObject::Create("Gas")->AddComponent<ui::Slider>();
    auto* start = engine::GameObject::Create("Start");
    auto* fuckup = engine::GameObject::Create("Fuckup");
    auto* effect = engine::GameObject::Create("Effect");
    for (auto* o : {start, fuckup, effect}) o->SetActive(false);
    beam->SetGasLabels(nullptr, start, fuckup, effect);
    beam->StartExplosionTimer(2.0f, gasSlider);
    EXPECT_TRUE(start->ActiveSelf());
    Frames(17, 0.1);  // 0.3 s left: under 20 %
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_FALSE(fuckup->ActiveSelf());
    beam->actualHealth = 40;
    // Cleared so that front() is the first move of the frames in which the gas runs out.
    events_->moves.clear();
    Frames(5, 0.1);
    EXPECT_TRUE(fuckup->ActiveSelf());
    EXPECT_GE(beam->actualHealth, 99.0f);
    EXPECT_FLOAT_EQ(beam->beamThicknessHealth, beam->beamThickness);
    ASSERT_FALSE(events_->moves.empty());
    EXPECT_FLOAT_EQ(events_->moves.front(), 0.0f);
    // About 0.2 s of the new 2 s have gone by, so 1.8 s or so is left.
    EXPECT_GT(beam->GetGasTime(), 1.5f);  // started again with the same time
}

// Health rises from 20 to 80 in both passes, so the flag alone decides whether the notice shows.
TEST_F(BeamTest, RestoringAHigherHealthShowsTheGasNoticeOnlyWithReset) {
    for (bool reset : {false, true}) {
        auto* beam = Make(true, 100);
        auto* fuckup = engine::GameObject::Create("Fuckup");
        fuckup->SetActive(false);
        beam->SetGasLabels(nullptr, nullptr, fuckup, nullptr);
        beam->actualHealth = 20;
        beam->SetActualHealth(80, reset);
        EXPECT_EQ(fuckup->ActiveSelf(), reset);
    }
}

// 1/8 is 12.5 and goes down to the even 12, while 3/8 is 37.5 and goes up to the even 38. A zero
// divisor gives 0 and not infinity.
TEST_F(BeamTest, PercentRoundsHalvesToEven) {
    struct Case {
        float a, b, expected;
    };
    for (const Case c : {Case{1, 8, 12}, Case{3, 8, 38}, Case{7, 10, 70}, Case{1, 0, 0}, Case{0, 5, 0}})
        EXPECT_FLOAT_EQ(Beam::Percent(c.a, c.b), c.expected) << c.a << "/" << c.b;
}

// At speed 0 a pass would take nothing off and the replay from 7200 to 3600 would never finish;
// the minimum of 1 per pass is what ends it.
TEST_F(BeamTest, RestoringABigBeamAtDrillSpeedZeroEnds) {
    GameData::boerSpeedWithEarthRigidity = 0.0f;
    auto* beam = Make(true, 7200);
    beam->SetActualHealth(3600, false);  // ends after 3600 passes of 1
    EXPECT_FLOAT_EQ(beam->actualHealth, 3600.0f);
    ASSERT_GE(events_->moves.size(), 2u);
    EXPECT_FLOAT_EQ(events_->moves.front(), 0.0f);
    EXPECT_TRUE(std::isfinite(events_->moves.back()));
}

// Replaying down to 0.5 uses up the whole thickness: the moves add up to all 120 units though a
// fraction of health is left, and no division may give an infinite or NaN value on the way.
TEST_F(BeamTest, SmallReplayBelowOneHealthStaysFinite) {
    auto* beam = Make(false, 10);
    beam->SetActualHealth(0.5, false);
    EXPECT_TRUE(std::isfinite(beam->beamThicknessHealth));
    EXPECT_NEAR(events_->Sum(), -120.0f, 1e-3f);
}

}  // namespace

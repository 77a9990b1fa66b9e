/*
 * Checks the cave, the beams and the locations working on one another. The fixture builds the cave
 * first and the mine from its handles. The tests then raise EventManager events or hit the
 * spawner's current beam, and read the outcome from sprites, colours, particles and active flags.
 * Breaking a beam means calling Damaged until actualBeam turns empty; for a big beam that also
 * moves the game on to the next location.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/world/beams/Beam.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/locations/LocationController.h"
#include "game/world/mine/BeamsAndLocations.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/game/world/cave/CaveTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// A missing renderer or sprite gives a readable name, so a comparison fails with a message instead
// of a null access.
std::string SpriteName(const render2d::SpriteRenderer* renderer) {
    return renderer != nullptr && renderer->sprite ? renderer->sprite->name : std::string("(none)");
}

// The Main scene's cave with its beams and locations, from the shipped sheets and configuration.
class BeamsInCaveTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", cavetest::SheetAtlas());
        cave = BuildCave(CaveContent::Load(cavetest::kAssets));
        mine = BuildBeamsAndLocations(BeamSettings{}, cave);
        Frames(1, 1.0 / 60);  // everything starts and subscribes
    }
    // UICache is reached through a shared instance that outlives the fixture, so the atlas is
    // taken out again before the next test.
    void TearDown() override {
        Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");
        WorldTest::TearDown();
    }
    GroundController& Ground() { return *cave.ground.Get(); }

    CaveHandles cave;
    BeamsAndLocations mine;
};

TEST_F(BeamsInCaveTest, DebrisAndBeamGroundsTakeEachLocationsRock) {
    ASSERT_EQ(cave.debris.ladles.size(), 2u);
    ASSERT_EQ(cave.debris.touches.size(), 2u);
    ASSERT_EQ(Ground().beamGrounds.size(), 2u);
    const size_t count = Ground().groundTextures.size();
    ASSERT_EQ(Ground().stonesColorPalette.size(), count);
    // The order goes back to 0 after 3, so a handler that could only move forward would fail here.
    for (const int location : {3, 0, 9, 12}) {
        EventManager::LocationSwapEvent(location);
        // Locations past the last texture share it. With a count of 10, location 12 would give n =
        // 9, while 3 stays 3.
        const auto n = static_cast<size_t>(std::min<int>(location, static_cast<int>(count) - 1));
        const engine::Color color = Ground().stonesColorPalette[n];
        for (const auto& list : {cave.debris.ladles, cave.debris.touches})
            for (const auto& system : list) EXPECT_EQ(system->startColor, color) << location;
        for (const auto& renderer : Ground().beamGrounds)
            EXPECT_EQ(SpriteName(renderer.Get()), "cave_beam_ground_" + std::to_string(n)) << location;
    }
    // Neighbouring locations' rocks differ, so a missed swap shows.
    EXPECT_NE(Ground().stonesColorPalette[0], Ground().stonesColorPalette[3]);
}

TEST_F(BeamsInCaveTest, BeamGroundsShowWithTheirBeamAndTapsThrowTheirDebris) {
    auto* spawner = mine.beams;
    struct Case {
        bool big;
        bool smallGrounds;
        size_t debris;  // the tap debris of that beam kind
    };
    // A small beam shows the small grounds and throws from touches[0]; a big one shows neither
    // kind of ground and throws from touches[1]. With indexes 0 and 1, 1 - c.debris names the
    // other system.
    for (const Case c : {Case{false, true, 0}, Case{true, false, 1}}) {
        EventManager::BeamSpawnEvent(c.big, false);
        Frames(1, 1.0 / 60);
        EXPECT_EQ(spawner->smallBeamGrounds->ActiveSelf(), c.smallGrounds) << c.big;
        EXPECT_FALSE(spawner->grounds->ActiveSelf()) << c.big;
        auto* beam = spawner->actualBeam.Get();
        ASSERT_NE(beam, nullptr);
        // Play counts add up over the test, so the hit is judged by the difference. By the second
        // case the small beam's system has already played several times.
        const int before = cave.debris.touches[c.debris]->PlayCount();
        const int otherBefore = cave.debris.touches[1 - c.debris]->PlayCount();
        beam->Damaged(false, true);
        EXPECT_EQ(cave.debris.touches[c.debris]->PlayCount(), before + 1) << c.big;
        EXPECT_EQ(cave.debris.touches[1 - c.debris]->PlayCount(), otherBefore) << c.big;
        // actualBeam is read again on each pass, and the loop ends only when the spawner holds no
        // beam. The checks below therefore see the grounds as they are after the break.
        while (spawner->actualBeam) {  // break it by taps
            spawner->actualBeam->Damaged(false, true);
            Frames(1, 1.0 / 60);
        }
        EXPECT_FALSE(spawner->smallBeamGrounds->ActiveSelf()) << c.big;
        EXPECT_TRUE(spawner->grounds->ActiveSelf()) << c.big;
    }
}

TEST_F(BeamsInCaveTest, ATapThrowsStoneChipsFromTheTopOfTheBeamThatFallBackAndGo) {
    EventManager::BeamSpawnEvent(false, false);
    Frames(1, 1.0 / 60);
    auto* beam = mine.beams->actualBeam.Get();
    ASSERT_NE(beam, nullptr);
    auto* chips = cave.debris.touches[0].Get();
    beam->Damaged(false, true);
    ASSERT_GT(chips->ParticleCount(), 5);
    // Position and particles are read before another frame runs, while the chips are still where
    // they started. The top edge is half the thickness above the beam's position: 60 with the
    // default of 120.
    const engine::Vector3 at = beam->GetGameObject()->Position();
    for (const auto& p : chips->Particles()) {
        EXPECT_FLOAT_EQ(p.position.x, at.x);
        EXPECT_FLOAT_EQ(p.position.y, at.y + BeamSettings{}.beamThickness * 0.5f);
        EXPECT_GT(p.velocity.y, 0) << "thrown up and out";
        EXPECT_EQ(chips->ColorOf(p), Ground().stonesColorPalette[0]);
    }
    Frames(24, 1.0 / 60);  // 0.4 s
    // Without this the loop below would pass on an empty list. The 30 frames after it bring the
    // total to 54 / 60 = 0.9 s, by which time the last chip has to be gone.
    ASSERT_GT(chips->ParticleCount(), 0);
    for (const auto& p : chips->Particles()) EXPECT_LT(p.velocity.y, 0) << "falling back";
    Frames(30, 1.0 / 60);
    EXPECT_EQ(chips->ParticleCount(), 0);
}

TEST_F(BeamsInCaveTest, TheCavesFarRockShowsTheLocationAndTheNextOneBehindABigBeam) {
    auto* controller = mine.locations;
    auto* background = controller->backgroundObj.Get();
    ASSERT_NE(background, nullptr);
    // The location controller and the cave's own background controller must share one object, or a
    // change of location would repaint something the cave does not show.
    EXPECT_EQ(background, cave.cave->backgroundController->GetGameObject());
    // The background is made of three renderers, on the object itself and on its first two
    // children, and each has to show location 0.
    for (auto* part : {background, background->GetChild(0), background->GetChild(1)})
        EXPECT_EQ(SpriteName(part->GetComponent<render2d::SpriteRenderer>()), "cave_bg_0_0");
    EventManager::BeamSpawnEvent(true, false);
    Frames(1, 1.0 / 60);
    auto* next = controller->fakeBG.Get();
    ASSERT_NE(next, nullptr);
    const auto* nextRenderer = next->GetComponent<render2d::SpriteRenderer>();
    // The first number in the sprite name follows the location, so fakeBG already shows location 1
    // while the beam still stands.
    EXPECT_EQ(SpriteName(nextRenderer), "cave_bg_1_0");
    EXPECT_EQ(nextRenderer->drawMode, render2d::SpriteRenderer::DrawMode::Tiled);
    // In tiled mode the sprite repeats over size, so size sets the width. The limit of 1000 lies
    // just under the 1080 that SetUp gives the screen.
    EXPECT_GT(nextRenderer->size.x, 1000.0f);  // as wide as the screen, not one tile
    auto walls = controller->fakeSidesForSpawn->GetComponentsInChildren<render2d::SpriteRenderer>();
    ASSERT_FALSE(walls.empty());
    for (const auto* wall : walls) {
        const std::string name = SpriteName(wall);
        // A wall may carry either variant, so the check fixes only the location in the name.
        EXPECT_TRUE(name == "cave_wall_1_a" || name == "cave_wall_1_b") << name;
    }
    while (auto* beam = mine.beams->actualBeam.Get()) {
        beam->Damaged(false, true);
        Frames(1, 1.0 / 60);
    }
    // The break alone has to bring the swap: no location event is raised here, yet the number, the
    // background and the beam grounds all move to 1.
    EXPECT_EQ(controller->locationNumber, 1);
    EXPECT_EQ(SpriteName(background->GetComponent<render2d::SpriteRenderer>()), "cave_bg_1_0");
    EXPECT_EQ(SpriteName(Ground().beamGrounds[0].Get()), "cave_beam_ground_1");
}

}  // namespace

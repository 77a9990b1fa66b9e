/*
 * Checks where the drill's swap effects appear, by running whole animated swaps frame by frame and
 * noting each particle system's position when its play count rises. The drill is moved off the
 * origin first, so an effect placed in fixed world coordinates instead of on the drill would miss
 * its mark. A second test moves the bit through a beam and checks that its effects go with it
 * while the storage's effect keeps its height.
 */
#include "game/core/drill/DrillEffects.h"

#include <array>
#include <cmath>
#include <functional>

#include "tests/game/core/drill/DrillFixture.h"

namespace {

using namespace drilltest;

class DrillEffects : public DrillTest {
protected:
    void SetUp() override {
        DrillTest::SetUp();
        game->GameUnpause();
        drill->GetGameObject()->SetPosition(kRoot);
        Frame(1.0 / 60);
    }
    static constexpr engine::Vector3 kRoot{300, 500, 0};
};

struct Burst {
    bool seen = false;
    engine::Vector3 at;  // where its system stood
    engine::Vector2 first;  // where its first particle started
};

// Each part's swap bursts from that part on the drill, wherever the drill stands: the set-in's dust
// and the take-out's sparks alike.
TEST_F(DrillEffects, EachPartsSwapBurstsFromThatPartsPlace) {
    struct Case {
        const char* name;
        std::function<void(TheDrill&, const DrillTemplates&)> swap;
        std::vector<size_t> effects;
    };
    const Case cases[] = {
        {"drill bit", [](TheDrill& d, const DrillTemplates& tp) { d.SwapBoer(tp.boer[4], 5, 4, true); }, {0}},
        {"ladles", [](TheDrill& d, const DrillTemplates& tp) { d.SwapLadle(tp.ladles[4], 5, 4, true); }, {1, 2}},
        {"storage", [](TheDrill& d, const DrillTemplates& tp) { d.SwapStorage(tp.storage[4], 5, 4, true); }, {3}},
        {"engine, battery and hull",
         [](TheDrill& d, const DrillTemplates& tp) { d.SwapBatteryAndEngine(tp.battery[4], tp.engine[4], tp.hull[0], 5, 4, true); },
         {4, 5}},
    };
    // From the drill's root: the bit below the body, the ladles at its sides, the storage's hatch and
    // the battery's cells on the body, the engine's cab on top.
    const std::array<engine::Vector2, 6> places{{{0, -190}, {-94, -140}, {94, -140}, {56, -40}, {-78, -41}, {0, 75}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<Burst, 6> set, out;
        std::array<int, 6> setPlays{}, outPlays{};
        // Play counts run on across the cases, so each case starts from the counts it finds.
        for (size_t k = 0; k < 6; ++k) {
            setPlays[k] = drill->setParticles[k]->PlayCount();
            outPlays[k] = drill->outParticles[k]->PlayCount();
        }
        // Records a burst in the very frame the play count changes, when the first particle is
        // still near its start. A later look would find it further away. Should the system play
        // again in the same case, the later burst replaces the earlier one.
        const auto watch = [](render2d::ParticleSystem& system, int& plays, Burst& burst) {
            if (system.PlayCount() == plays) return;
            plays = system.PlayCount();
            burst = {true, system.GetGameObject()->Position(), system.Particles().front().position};
        };
        game->GamePause();
        c.swap(*drill, scene.templates);
        // Six seconds at 60 frames a second cover the whole swap, and steps this short keep the
        // first particle within the 15 units allowed below.
        for (int frame = 0; frame < 6 * 60; ++frame) {
            Frame(1.0 / 60);
            for (size_t k = 0; k < 6; ++k) {
                watch(*drill->setParticles[k], setPlays[k], set[k]);
                watch(*drill->outParticles[k], outPlays[k], out[k]);
            }
        }
        for (size_t k : c.effects) {
            SCOPED_TRACE(k);
            // For the bit this is (300 + 0, 500 - 190) = (300, 310).
            const engine::Vector2 want{kRoot.x + places[k].x, kRoot.y + places[k].y};
            for (const Burst* b : {&set[k], &out[k]}) {
                ASSERT_TRUE(b->seen);
                EXPECT_FLOAT_EQ(b->at.x, want.x);
                EXPECT_FLOAT_EQ(b->at.y, want.y);
                // Thrown from there: at most a frame's flight away.
                EXPECT_LT(std::hypot(b->first.x - want.x, b->first.y - want.y), 15.0f);
            }
        }
        // Ends the upgrade so that the drill can go back down before the next case, whose places
        // are measured from the same root.
        EventManager::UpgradeAnimationEndEvent();
        Seconds(1.25);
    }
}

TEST_F(DrillEffects, TheBitsEffectsRideWithTheBitThroughABeam) {
    const engine::Vector3 before = drill->setParticles[0]->GetGameObject()->Position();
    const engine::Vector3 storage = drill->setParticles[3]->GetGameObject()->Position();
    EventManager::MoveThroughTheBeamEvent(-40.0f);
    Frame(1.0 / 60);
    EXPECT_FLOAT_EQ(drill->setParticles[0]->GetGameObject()->Position().y, before.y - 40.0f);
    EXPECT_FLOAT_EQ(drill->outParticles[0]->GetGameObject()->Position().y, before.y - 40.0f);
    EXPECT_FLOAT_EQ(drill->setParticles[3]->GetGameObject()->Position().y, storage.y) << "the body stays";
}

}  // namespace

/*
 * Checks that chips trickle from the drill's two ladles exactly while it digs. The fixture adds
 * the cave debris to the drill tests' scene, unpauses the game and runs two frames, so
 * LadleTrickle has found the loop and the drill and has begun to play before a test body starts.
 * The tests then change the game state or hide one of the two objects and watch the particle
 * systems.
 */
#include "game/world/cave/LadleTrickle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "game/world/cave/CaveDebris.h"
#include "tests/game/core/drill/DrillFixture.h"

namespace {

using namespace drilltest;

constexpr double kFrame = 1.0 / 60;

// The ladles' debris of the cave beside the scene's loop and drill, the drill standing off the origin.
class LadleTrickleTest : public DrillTest {
protected:
    void SetUp() override {
        DrillTest::SetUp();
        game->GameUnpause();
        // Away from the origin, so the ladle positions in the tests hold only if they are taken
        // from the drill.
        drill->GetGameObject()->SetPosition({300, 500, 0});
        auto* ground = engine::GameObject::Create("Ground");
        ground->SetActive(false);  // only its colour setters are wanted
        debris = BuildCaveDebris(engine::GameObject::Create("Cave"), *ground->AddComponent<GroundController>());
        // The lookups and the first play happen in frames, so the debris is not trickling before
        // these have run.
        Frames(2, kFrame);
    }
    bool Trickles() const { return debris.ladles[0]->IsPlaying() && debris.ladles[1]->IsPlaying(); }
    // Not the negation of Trickles: if one ladle plays and the other does not, both are false, and
    // a test for either state fails.
    bool Still() const { return !debris.ladles[0]->IsPlaying() && !debris.ladles[1]->IsPlaying(); }
    CaveDebris debris;
};

TEST_F(LadleTrickleTest, WhileTheDrillDigsChipsTrickleFromWhereItsLadlesWork) {
    ASSERT_TRUE(debris.trickle);
    EXPECT_EQ(debris.trickle->loop.Get(), game) << "found in the scene";
    EXPECT_EQ(debris.trickle->drill.Get(), drill);
    ASSERT_TRUE(Trickles());
    // At the lips of the two scoops, at the bit's sides below the body.
    for (int side = 0; side < 2; ++side) {
        const engine::Vector3 at = debris.ladles[static_cast<size_t>(side)]->GetGameObject()->Position();
        // The lips lie 94 to each side of the drill's x and 140 below its y: 300 - 94 = 206, 300 +
        // 94 = 394 and 500 - 140 = 360.
        EXPECT_FLOAT_EQ(at.x, side == 0 ? 206.0f : 394.0f);
        EXPECT_FLOAT_EQ(at.y, 360.0f);
    }
    // A steady trickle: one play, a couple of chips a burst, several bursts a second.
    const int plays = debris.ladles[0]->PlayCount();
    // `least` starts far above any expected count, so the first measured frame replaces it.
    int most = 0, least = 1 << 20;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1, kFrame);
        if (frame < 60) continue;  // the first chips have landed
        most = std::max(most, debris.ladles[0]->ParticleCount());
        least = std::min(least, debris.ladles[0]->ParticleCount());
    }
    EXPECT_EQ(debris.ladles[0]->PlayCount(), plays);
    EXPECT_GE(least, 4);
    EXPECT_LE(most, 30);
}

TEST_F(LadleTrickleTest, ItStopsWheneverTheDrillDoesNotDigAndStartsAgainAfter) {
    struct Case {
        const char* what;
        std::function<void()> stop, go;
    };
    // Each `go` undoes its own `stop`, because the cases run one after another in the same scene
    // and each begins by requiring that the chips trickle. For the storage, 0 stands for full and
    // 1 for room left, so it stops at the low end just as the battery does.
    const Case cases[] = {
        {"paused", [this] { game->GamePause(); }, [this] { game->GameUnpause(); }},
        {"a beam stands", [] { EventManager::BeamSpawnEvent(false, false); }, [] { EventManager::BeamCrashEvent(); }},
        {"an empty battery", [this] { game->powerControl = 0.0f; }, [this] { game->powerControl = 0.5f; }},
        {"a full storage", [this] { game->storageControl = 0.0f; }, [this] { game->storageControl = 1.0f; }},
        {"the upgrade view", [] { EventManager::UpgradeModeCameraEvent(true); },
         [] { EventManager::UpgradeModeCameraEvent(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Trickles());
        c.stop();
        // One frame is enough in both directions, because the state is looked at as frames run and
        // not at the moment of the change.
        Frames(1, kFrame);
        EXPECT_TRUE(Still());
        // Stopping ends the emission but leaves chips already in the air; one second is enough for
        // them to disappear.
        Frames(60, kFrame);
        EXPECT_EQ(debris.ladles[0]->ParticleCount() + debris.ladles[1]->ParticleCount(), 0) << "the chips have landed";
        c.go();
        Frames(1, kFrame);
        EXPECT_TRUE(Trickles());
    }
}

TEST_F(LadleTrickleTest, WithoutALoopOrADrillInTheSceneNothingTrickles) {
    for (const bool loopMissing : {true, false}) {
        SCOPED_TRACE(loopMissing ? "no loop" : "no drill");
        // The start's lookups by tag and name find nothing.
        engine::GameObject* hidden = loopMissing ? game->GetGameObject() : drill->GetGameObject();
        // Copies of the old values, so the object can be put back at the end of the pass and the
        // second pass then lacks only the drill.
        const std::string name = hidden->Name(), tag = hidden->Tag();
        hidden->SetName("Elsewhere");
        hidden->SetTag("Untagged");
        // A new component is needed, since the fixture's has already found its loop and drill and
        // would not notice the new names.
        auto* trickle = engine::GameObject::Create("OtherDebris")->AddComponent<LadleTrickle>();
        for (auto& ladle : trickle->ladles) {
            ladle = engine::GameObject::Create("Ladle", trickle->GetGameObject())->AddComponent<render2d::ParticleSystem>();
            DressLadleTrickle(*ladle);
        }
        Frames(2, kFrame);
        EXPECT_FALSE(trickle->Digging());
        // With either one missing it switches itself off, so it is not updated again.
        EXPECT_FALSE(trickle->Enabled()) << "it takes no frame time";
        for (const auto& ladle : trickle->ladles) EXPECT_FALSE(ladle->IsPlaying());
        hidden->SetName(name);
        hidden->SetTag(tag);
    }
}

}  // namespace

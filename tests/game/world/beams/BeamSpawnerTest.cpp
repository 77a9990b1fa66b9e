/*
 * Checks how the spawner makes beams, saves them and brings them back. A test raises spawn, load
 * or save events on the bus and reads the result from actualBeam, the spawner's fields or the
 * saved JSON. Restored health and gas may arrive before the beam exists, so the spawner keeps them
 * for a beam made in the same load and must not let them reach a later one. One beam stands at a
 * time, which is why tests crash it before asking for the next.
 */
#include "game/world/beams/BeamSpawner.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/world/beams/Beam.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

class BeamSpawnerTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        events_.emplace();  // after the bus was reset
        // The table's numbers identify the entry a beam was built from: big beam health 100, 200,
        // 300, small beam health 10, 11, 12 and gas time 300, 290, 280.
        config_ = std::make_unique<GameConfigurationManager>(worldtest::ThreeLocations());
        spawner_ = engine::GameObject::Create("BeamSpawner")->AddComponent<BeamSpawner>();
        spawner_->gameConfigurationManager = config_.get();
        spawner_->smallBeam = Template("SmallBeam");
        spawner_->bigBeam = Template("BigBeam");
        spawner_->mainTapBar = engine::GameObject::Create("MainTapBar");
        spawner_->beamTapBar = engine::GameObject::Create("BeamTapBar");
        spawner_->beamTapBar->SetActive(false);
        Frames(1, 0.01);  // the spawner starts and subscribes
    }
    // Templates are switched off once their components are in place, so the pattern itself does
    // not act as a beam in the scene.
    Beam* Template(const char* name) {
        auto* object = engine::GameObject::Create(name);
        object->AddComponent<render2d::SpriteRenderer>();
        auto* beam = object->AddComponent<Beam>();
        object->SetActive(false);
        return beam;
    }
    // The event comes first, so the spawner writes its current state before save() puts the
    // document together.
    Json SavedList() {
        EventManager::SaveGameEvent();
        return Save::SaveCreator::save()["save"][0][BeamSpawner::kSaveKey];
    }
    // The health goes into the field of the beam kind chosen by big; the other kind keeps its
    // default. With both flags false it lands in the small beam's field, for a beam that is not
    // set.
    static OfflineCalcData Restored(bool big, bool small, double health, double gas) {
        OfflineCalcData ocd;
        ocd.bigBeamIsSet = big;
        ocd.smallBeamIsSet = small;
        (big ? ocd.bigBeamHealth : ocd.smallBeamHealth) = health;
        ocd.bigBeamGasTime = gas;
        return ocd;
    }
    // The spawner has a plain pointer to this, so the fixture keeps it until after the teardown.
    std::unique_ptr<GameConfigurationManager> config_;
    BeamSpawner* spawner_ = nullptr;
    // Optional, because a recorder built along with the fixture would subscribe before SetUp
    // resets the bus and lose its handlers.
    std::optional<worldtest::BeamEvents> events_;
};

// The list has two flags without a beam and four entries with one. The order matters, as the
// entries are read by index: big flag, small flag, health, gas time.
TEST_F(BeamSpawnerTest, SaveListByBeamState) {
    EXPECT_EQ(SavedList(), Json::parse(R"([{"bbsk": false}, {"sbsk": false}])"));
    EventManager::BeamSpawnEvent(false, false);
    spawner_->actualBeam->actualHealth = 7.5f;
    const Json small = SavedList();
    EXPECT_EQ(small, Json::parse(R"([{"bbsk": false}, {"sbsk": true}, {"bhk": 7.5}, {"gtk": 0}])"));
    // A small beam has no gas and writes an integer 0, while a big beam writes a float; comparing
    // values alone would not tell 0 from 0.0.
    EXPECT_TRUE(small[3]["gtk"].is_number_integer());
    spawner_->actualBeam->CrashBeam();
    EventManager::BeamSpawnEvent(true, false);
    const Json big = SavedList();
    EXPECT_TRUE(big[0]["bbsk"].get<bool>());
    EXPECT_TRUE(big[3]["gtk"].is_number_float());
    EXPECT_FLOAT_EQ(big[3]["gtk"].get<float>(), 290.0f);  // entry 1's gas time
}

// startHealth stays at the entry's 200 while the current health becomes the saved 120, so progress
// is still measured against the full beam.
TEST_F(BeamSpawnerTest, FirstLoadRestoresTheBigBeamsHealthAndGas) {
    EventManager::LoadGameEvent(Restored(true, false, 120, 35.2));
    EventManager::BeamSpawnEvent(true, true);
    Beam* beam = spawner_->actualBeam.Get();
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->startHealth, 200.0f);
    EXPECT_FLOAT_EQ(beam->GetActualHealth(), 120.0f);
    EXPECT_FLOAT_EQ(beam->GetGasTime(), 35.2f);
    // The kept values are cleared once the beam has taken them, so the next beam cannot inherit
    // them.
    EXPECT_EQ(spawner_->actualHealth, 0.0);
    EXPECT_EQ(spawner_->actualGasTime, 0.0);
}

// At locationNumber 1 the small beam reads entry 1 (health 11) and the big beam entry 2 (health
// 300, gas 280), since the big beam guards the way to the next location.
TEST_F(BeamSpawnerTest, BigBeamUsesTheNextEntryAndSmallBeamTheCurrent) {
    GameData::locationNumber = 1;
    EventManager::BeamSpawnEvent(false, false);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->startHealth, 11.0f);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->advertiseDamagePercent, 0.25f);
    EventManager::BeamSpawnEvent(true, false);  // ignored while a beam stands
    EXPECT_FALSE(spawner_->bigBeamState);
    spawner_->actualBeam->CrashBeam();
    EventManager::BeamSpawnEvent(true, false);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->startHealth, 300.0f);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->advertiseDamagePercent, 0.15f);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->explosionTime, 280.0f);
}

// The loaded data has neither beam, meaning it was finished while the game was away: the standing
// beam ends with one crash event and the tap bars swap back.
TEST_F(BeamSpawnerTest, ResumeWithoutTheBeamEndsItAndRestoresTheHud) {
    EventManager::BeamSpawnEvent(false, false);
    EXPECT_FALSE(spawner_->mainTapBar->ActiveSelf());
    EXPECT_TRUE(spawner_->beamTapBar->ActiveSelf());
    GameData::firstStart = false;
    EventManager::LoadGameEvent(Restored(false, false, 0, 0));
    EXPECT_EQ(events_->crashes, 1);
    EXPECT_FALSE(spawner_->beamIsSet);
    EXPECT_TRUE(spawner_->mainTapBar->ActiveSelf());
    EXPECT_FALSE(spawner_->beamTapBar->ActiveSelf());
}

TEST_F(BeamSpawnerTest, FirstLoadsSmallHealthReachesTheBeamMadeInThatLoadOnly) {
    // The spawner's handler runs before the spawn timer's: the beam comes after it.
    EventManager::LoadGameEvent(Restored(false, true, 4, 0));
    EventManager::BeamSpawnEvent(false, true);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->GetActualHealth(), 4.0f);
    spawner_->actualBeam->CrashBeam();
    // A load without the beam keeps nothing for a small beam of a later frame.
    EventManager::LoadGameEvent(Restored(false, true, 4, 0));
    // The frame marks the end of the load, after which the kept health no longer counts.
    Frames(1, 0.01);
    EventManager::BeamSpawnEvent(false, false);
    // 10 is the full small beam health of entry 0, not the 4 that was loaded.
    EXPECT_FLOAT_EQ(spawner_->actualBeam->GetActualHealth(), 10.0f);
    // And the other order: the beam exists first.
    spawner_->actualBeam->CrashBeam();
    EventManager::BeamSpawnEvent(false, true);
    EventManager::LoadGameEvent(Restored(false, true, 6, 0));
    EXPECT_FLOAT_EQ(spawner_->actualBeam->GetActualHealth(), 6.0f);
}

// A resume whose replay reached the big beam: the beam made later in that load (the location
// controller asks for it after the spawner heard the load) has the replayed health and gas.
TEST_F(BeamSpawnerTest, AResumeRestoresTheReplayedBigBeamMadeInThatLoadOnly) {
    // Marks the load as a resume and not as the first one after the start.
    GameData::firstStart = false;
    EventManager::LoadGameEvent(Restored(true, false, 150, 42));
    EventManager::BeamSpawnEvent(true, false);
    Beam* beam = spawner_->actualBeam.Get();
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->GetActualHealth(), 150.0f);
    EXPECT_FLOAT_EQ(beam->GetGasTime(), 42.0f);
    beam->CrashBeam();
    Frames(1, 0.01);
    // Kept in a load whose beam never came: a big beam of a later frame starts fresh.
    EventManager::LoadGameEvent(Restored(true, false, 150, 42));
    Frames(1, 0.01);
    EventManager::BeamSpawnEvent(true, false);
    ASSERT_NE(spawner_->actualBeam.Get(), nullptr);
    // Full health and gas time of entry 1, the next entry at location 0, in place of the replayed
    // 150 and 42.
    EXPECT_FLOAT_EQ(spawner_->actualBeam->GetActualHealth(), 200.0f);
    EXPECT_FLOAT_EQ(spawner_->actualBeam->GetGasTime(), 290.0f);
}

}  // namespace

/*
 * Exercises a LocationController built over three configured locations, from its start through
 * beam events, saves and loads. Build wires callbacks and event subscriptions that append to
 * lists, so the tests can check the order and number of notifications as well as the final
 * location. A move comes either from the crash of a big beam or from a load whose replay got
 * further. The last test joins the controller to the real OfflineController and carries a saved
 * location over a restart.
 */
#include "game/world/locations/LocationController.h"

#include <gtest/gtest.h>

#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/core/offline/OfflineFixture.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

class LocationControllerTest : public gametest::GameTest {
protected:
    // Creates the scene, fills the controller's fields and runs one frame so that it starts. The
    // recorders are attached before that frame, because the start itself reports conditions and a
    // location swap that the tests count.
    void Build(int32_t startLocation) {
        config_ = std::make_unique<GameConfigurationManager>(worldtest::ThreeLocations());
        auto* root = engine::GameObject::Create("Locations");
        for (int i = 0; i < 3; ++i) {
            auto* location = engine::GameObject::Create("Location", root)->AddComponent<Location>();
            location->locationBackground = std::make_shared<ui::Sprite>();
            location->firstSideSprite = std::make_shared<ui::Sprite>();
            location->secondSideSprite = std::make_shared<ui::Sprite>();
            location->locationPreview = std::make_shared<ui::Sprite>();
            locations_.push_back(location);
        }
        auto* bg = engine::GameObject::Create("Background");
        bg->AddComponent<render2d::SpriteRenderer>();
        // An x other than zero lets a test see that the background made for the next location
        // takes its x from here.
        bg->SetPosition({7, 0, 0});
        for (int i = 0; i < 2; ++i)
            engine::GameObject::Create("BackgroundPart", bg)->AddComponent<render2d::SpriteRenderer>();
        auto* sides = engine::GameObject::Create("FakeSides");
        sides->AddComponent<render2d::SpriteRenderer>();
        engine::GameObject::Create("Side", sides)->AddComponent<render2d::SpriteRenderer>();
        sides->SetActive(false);

        controller_ = engine::GameObject::Create("LocationController")->AddComponent<LocationController>();
        controller_->gameConfigurationManager = config_.get();
        for (auto* l : locations_) controller_->locations.emplace_back(l);
        controller_->backgroundObj = bg;
        controller_->gameControllerObject = engine::GameObject::Create("GameController");
        controller_->fakeSides = sides;
        controller_->locationNumber = startLocation;
        controller_->setLocationConditions = [this](const Location::States& s) { conditions_.push_back(s); };
        controller_->playerLvlEvent = [this](int32_t level) { levels_.push_back(level); };
        auto text = [](const char* name) { return engine::GameObject::Create(name)->AddComponent<ui::Text>(); };
        controller_->startPosText = text("startPos");
        controller_->startPosTextInBeam = text("startPosInBeam");
        controller_->pointText = text("point");
        controller_->pointLocationTextInBeam = text("pointInBeam");
        controller_->actualLocationText = text("actual");
        controller_->pointPosImage = engine::GameObject::Create("pointImage")->AddComponent<ui::Image>();
        EventManager::LocationSwap.Subscribe([this](int32_t n) { swaps_.push_back(n); });
        EventManager::NextLocation.Subscribe([this](const Location& l) { next_.push_back(&l); });
        EventManager::BeamSpawn.Subscribe([this](bool big, bool) { bigSpawns_ += big ? 1 : 0; });
        Frames(1, 0.01);
    }
    // Order: start, start in beam, point, point in beam, actual location. The comparisons below
    // rely on it.
    std::vector<std::string> Texts() const {
        return {controller_->startPosText->GetText(), controller_->startPosTextInBeam->GetText(),
                controller_->pointText->GetText(), controller_->pointLocationTextInBeam->GetText(),
                controller_->actualLocationText->GetText()};
    }
    std::unique_ptr<GameConfigurationManager> config_;
    std::vector<Location*> locations_;
    LocationController* controller_ = nullptr;
    std::vector<Location::States> conditions_;
    std::vector<int32_t> levels_, swaps_;
    std::vector<const Location*> next_;
    int bigSpawns_ = 0;
};

TEST_F(LocationControllerTest, StartAppliesTheConfiguredConditions) {
    Build(1);
    // One frame has run, so exactly one set of conditions has been applied, that of the starting
    // location.
    ASSERT_EQ(conditions_.size(), 1u);
    const auto& s = conditions_[0];
    EXPECT_FLOAT_EQ(s.speed, 2.0f);
    EXPECT_FLOAT_EQ(s.production, 3.0f);
    EXPECT_FLOAT_EQ(s.rigidity, 0.1f);
    EXPECT_FLOAT_EQ(s.constantSpeed, 0.1f);
    EXPECT_FLOAT_EQ(s.constantLocationSpeed, 10.0f);
    // Read from location 2 while the game is at location 1: the start fills in locations other
    // than the current one too.
    EXPECT_FLOAT_EQ(locations_[2]->ExplodeTime, 280.0f);
    EXPECT_EQ(GameData::locationNumber, 1);
    EXPECT_EQ(swaps_, std::vector<int32_t>{1});
    EXPECT_EQ(controller_->backgroundObj->GetComponent<render2d::SpriteRenderer>()->GetSprite(),
              locations_[1]->locationBackground);
}

TEST_F(LocationControllerTest, BigBeamAtTheNextStartKilometre) {
    Build(1);  // the next location starts at 5 km
    struct Case {
        double deep;
        // A running total, not a count per row. Each report at or past 5000 m asks for the beam
        // again, so the four later rows go from 1 to 4.
        int spawns;
    };
    // At or past the start: a depth restored beyond it still asks for the beam.
    for (const Case c : {Case{4999.9, 0}, Case{5000, 1}, Case{5999, 2}, Case{6000, 3}, Case{12000, 4}}) {
        GameData::deep = c.deep;
        EventManager::NewKmDeepEvent();
        EXPECT_EQ(bigSpawns_, c.spawns) << c.deep;
    }
}

TEST_F(LocationControllerTest, BreakingTheBigBeamMovesToTheNextLocation) {
    Build(0);
    EventManager::BeamSpawnEvent(false, false);
    // The crash event carries no size, so the controller has to remember from the spawn before it
    // whether the beam was a big one.
    EventManager::BeamCrashEvent();  // a small beam's crash
    EXPECT_EQ(controller_->locationNumber, 0);
    EventManager::BeamSpawnEvent(true, false);
    auto* fake = controller_->fakeBG.Get();
    ASSERT_NE(fake, nullptr);
    EXPECT_FLOAT_EQ(fake->Position().y, -900.0f);
    EXPECT_FLOAT_EQ(fake->Position().x, 7.0f);
    EXPECT_EQ(fake->GetComponent<render2d::SpriteRenderer>()->sortingOrder, 2);
    EXPECT_EQ(fake->GetComponent<render2d::SpriteRenderer>()->GetSprite(), locations_[1]->locationBackground);
    // The argument true includes inactive objects; the sides used as the pattern were switched off
    // in Build.
    for (auto* r : controller_->fakeSidesForSpawn->GetComponentsInChildren<render2d::SpriteRenderer>(true))
        EXPECT_TRUE(r->GetSprite() == locations_[1]->firstSideSprite || r->GetSprite() == locations_[1]->secondSideSprite);
    EventManager::BeamCrashEvent();
    EXPECT_EQ(controller_->locationNumber, 1);
    EXPECT_EQ(controller_->lvl, 2);
    EXPECT_EQ(GameData::locationNumber, 1);
    EXPECT_EQ(levels_, std::vector<int32_t>{2});
    // The leading 0 was reported by the start. The level and next-location lists have no such
    // entry, since those are raised on a move and not on the start.
    EXPECT_EQ(swaps_, (std::vector<int32_t>{0, 1}));
    ASSERT_EQ(next_.size(), 1u);
    EXPECT_EQ(next_[0], locations_[1]);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"2", "2 BEAM_PRE_LVL", "3", "3 BEAM_PRE_LVL", "2 MAIN_LVL"}));
    EXPECT_FALSE(controller_->fakeBG);
}

TEST_F(LocationControllerTest, SaveListAndFirstLoadOnly) {
    Build(0);
    EventManager::SaveGameEvent();
    EXPECT_EQ(Save::SaveCreator::save()["save"][0]["LC"], Json::parse(R"([{"alvld": 1}, {"ald": 0}])"));
    // Loading the document alone changes nothing in the controller. It reads its list when the
    // load event arrives and firstStart is true.
    Save::SaveCreator::Load(Json::parse(R"({"save": [{"LC": [{"alvld": 3}, {"ald": 2}]}]})"));
    OfflineCalcData ocd;
    ocd.locationNumber = 1;
    ocd.bigBeamIsSet = true;
    GameData::firstStart = false;  // a later load at the same location: nothing changes
    ocd.locationNumber = 0;
    EventManager::LoadGameEvent(ocd);
    EXPECT_EQ(controller_->locationNumber, 0);
    EXPECT_EQ(controller_->lvl, 1);  // the list is read at the first load only
    GameData::firstStart = true;
    ocd.locationNumber = 1;
    engine::LogCapture log;
    EventManager::LoadGameEvent(ocd);
    EXPECT_TRUE(log.Contains("LocationController"));
    EXPECT_EQ(controller_->lvl, 3);
    // The location comes from the offline data, which says 1, and not from the 2 saved under
    // "ald". The level does come from the saved list, hence 3 above.
    EXPECT_EQ(controller_->locationNumber, 1);
    EventManager::BeamSpawnEvent(true, true);  // the restored beam's background stands higher
    ASSERT_TRUE(controller_->fakeBG);
    EXPECT_FLOAT_EQ(controller_->fakeBG->Position().y, -560.0f);
}

TEST_F(LocationControllerTest, LastLocationLogsGameOverAndHidesTheNextPreview) {
    Build(2);
    // Captured after Build, so messages from the start are not part of the count below.
    engine::LogCapture log;
    GameData::deep = 200000;
    EventManager::NewKmDeepEvent();
    EXPECT_EQ(bigSpawns_, 0);
    EXPECT_FALSE(controller_->pointPosImage->GetGameObject()->ActiveSelf());
    EventManager::BeamSpawnEvent(true, false);  // nothing behind it to draw
    EXPECT_FALSE(controller_->fakeBG);
    EventManager::BeamCrashEvent();
    EXPECT_EQ(controller_->locationNumber, 2);
    EXPECT_EQ(controller_->lvl, 2);
    EXPECT_EQ(log.Count("GameOver"), 2u);
}

// A later load (a resume) whose replay broke big beams moves on through the same steps as a broken
// beam; the standing big beam's own crash then moves nothing again.
TEST_F(LocationControllerTest, ALaterLoadFollowsTheReplayedLocation) {
    Build(0);
    EventManager::BeamSpawnEvent(true, false);  // the big beam stood when the app went away
    ASSERT_TRUE(controller_->fakeBG);
    GameData::firstStart = false;
    OfflineCalcData ocd;
    // Two locations ahead of the current one. The controller must pass through location 1 on the
    // way, which the lists below show: levels 2 then 3, swaps 1 then 2.
    ocd.locationNumber = 2;
    EventManager::LoadGameEvent(ocd);
    EXPECT_EQ(controller_->locationNumber, 2);
    EXPECT_EQ(GameData::locationNumber, 2);
    EXPECT_EQ(controller_->lvl, 3);
    EXPECT_EQ(levels_, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(swaps_, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(next_, (std::vector<const Location*>{locations_[1], locations_[2]}));
    // One set from the start and one for each of the two moves.
    EXPECT_EQ(conditions_.size(), 3u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"3", "3 BEAM_PRE_LVL", "4", "4 BEAM_PRE_LVL", "3 MAIN_LVL"}));
    EXPECT_FALSE(controller_->fakeBG);
    // The level is checked as well as the location, because location 2 is the last and a repeated
    // move could not show in the number alone.
    EventManager::BeamCrashEvent();  // the spawner ends the beam the replay broke
    EXPECT_EQ(controller_->locationNumber, 2);
    EXPECT_EQ(controller_->lvl, 3);
    // A replayed location behind the current one never moves the game back.
    ocd.locationNumber = 1;
    EventManager::LoadGameEvent(ocd);
    EXPECT_EQ(controller_->locationNumber, 2);
}

// The road of a resume: the replay breaks the big beam and drills on 20 minutes over a kilometre;
// the location saved afterwards is the new one, so the replay at the next start keeps the depth
// instead of throwing the drill back to the old boundary.
TEST_F(LocationControllerTest, AResumeReplayOverABeamAndAKilometreHoldsAfterARestart) {
    Build(0);
    offlinetest::SavedGame game;
    game.location = 0;
    game.deep = 3000;  // at the big beam of location 1
    game.bigBeam = true;
    game.beamHealth = 5;
    game.gasTime = 100;
    game.drillPerMinute = 90;  // 1.5 m/s, 1.35 m/s through location 1's rigidity
    game.capacity = 1e12;
    std::vector<OfflineCalcData> loads;
    // Subscribed before the OfflineController exists, so that a load raised from its constructor
    // is recorded too.
    EventManager::LoadGame.Subscribe([&](const OfflineCalcData& ocd) { loads.push_back(ocd); });

    Save::SaveCreator::Load(nullptr);
    OfflineController offline(0, *config_);
    // Makes the coming load a later one, so the controller follows the replayed location and does
    // not read its saved list.
    GameData::firstStart = false;
    Save::SaveCreator::setResave(game.Entry());
    // At 1.35 m/s, 1200 s give 1620 m, so the drill ends near 4620 m, less the time spent on the
    // beam. That is past the 4000 m mark and short of the next big beam at 5000 m, the range
    // checked below.
    offline.ReloadGame(1 + 20 * 60);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].locationNumber, 1);
    EXPECT_GT(loads[0].deep, 4000);
    EXPECT_LT(loads[0].deep, 5000);
    EXPECT_EQ(controller_->locationNumber, 1);

    // The quit save, then a restart that replays ten more seconds from it.
    EventManager::SaveGameEvent();
    const Json saved = Save::SaveCreator::save()["save"][0]["LC"];
    ASSERT_EQ(saved, (Json::array({Json{{"alvld", 2}}, Json{{"ald", 1}}})));
    // The location is taken from the list the controller has just saved, so a stale number there
    // would reach the restart and fail the checks at the end.
    game.location = saved[1]["ald"].get<int>();
    game.deep = loads[0].deep;
    game.bigBeam = false;
    Save::SaveCreator::Load(game.Entry());
    GameData::firstStart = true;
    // The constructor replays the ten seconds and raises the load event itself, so no ReloadGame
    // call is needed here.
    OfflineController restart(10, *config_);
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].locationNumber, 1);
    EXPECT_FALSE(loads[1].bigBeamIsSet);
    // Ten seconds at 1.35 m/s are about 13.5 m, so a gain of 8 m leaves some margin. The depth is
    // still below 5000 m, which is why no big beam is set.
    EXPECT_GE(loads[1].deep, loads[0].deep + 8);  // drilled on, not back at 3000 m
    EXPECT_EQ(controller_->locationNumber, 1);
}

}  // namespace

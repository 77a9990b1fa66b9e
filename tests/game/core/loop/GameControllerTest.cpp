#include "tests/game/core/loop/LoopFixture.h"

#include "game/core/save/GameSave.h"
#include "platform/engine/Log.h"

namespace {

using namespace looptest;

using GameController = LoopTest;

TEST_F(GameController, DepthSpeedFollowsDrillConstantsAndBrakes) {
    RunningAt(2.0f);
    game->constSpeed = 0.5f;
    Frames(100, 0.1);  // ten seconds
    EXPECT_NEAR(depth->deep, 25.0, 0.3);
    EXPECT_FLOAT_EQ(depth->speed, 2.5f);

    // The storage brake shut: nothing moves, not even at the constant speed.
    game->storageControl = 0.0f;
    Frame();  // the depth moves by the speed the loop set in the frame before
    const double before = depth->deep;
    Frames(20, 0.1);
    EXPECT_DOUBLE_EQ(depth->deep, before);
    EXPECT_FLOAT_EQ(cave->scrollSpeed, 0.0f);
}

TEST_F(GameController, RigidityAndNewConstantsFromTheNextFrame) {
    RunningAt(4.0f);
    game->SetLocationConditions(1.0f, 1.0f, 0.25f, 0.5f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(GameData::boerSpeedWithEarthRigidity, 3.0f);
    EXPECT_FLOAT_EQ(game->drillSpeed, 3.0f);
    // The depth speed still has the old constant 0 until the next frame.
    EXPECT_FLOAT_EQ(depth->speed, 3.0f);
    Frame();
    EXPECT_FLOAT_EQ(depth->speed, 4.0f);
}

TEST_F(GameController, FullStorageBrakesOverFiftyFramesAndReleasesFromWhereItIs) {
    RunningAt(2.0f);
    std::vector<float> ramp;
    std::vector<bool> startStop;
    EventManager::AnimationStorageControl.Subscribe([&](float v) { ramp.push_back(v); });
    EventManager::DrillaStartStop.Subscribe([&](bool stop) { startStop.push_back(stop); });

    EventManager::FullStorageEvent(100);
    Frames(49, 0.1);
    EXPECT_EQ(ramp.size(), 50u);
    EXPECT_NEAR(game->storageControl, 0.0f, 1e-6f);
    EXPECT_TRUE(stones->ActiveSelf());
    Frames(2, 0.1);
    ASSERT_EQ(ramp.size(), 51u);
    EXPECT_LT(ramp.back(), 0.0f);  // handed on before the clamp
    EXPECT_EQ(game->storageControl, 0.0f);
    EXPECT_FALSE(stones->ActiveSelf());
    EXPECT_EQ(startStop, std::vector<bool>{true});
    Frame();
    EXPECT_FLOAT_EQ(depth->speed, 0.0f);

    // A second full report starts nothing; a freed storage ramps up from where it is.
    ramp.clear();
    EventManager::FullStorageEvent(100);
    Frame();
    EXPECT_TRUE(ramp.empty());
    EventManager::FullStorageEvent(99);
    EXPECT_EQ(startStop.back(), false);
    EXPECT_TRUE(stones->ActiveSelf());
    ASSERT_EQ(ramp.size(), 1u);
    EXPECT_FLOAT_EQ(ramp[0], 0.02f);
    Frames(60, 0.1);
    EXPECT_EQ(game->storageControl, 1.0f);
    EXPECT_GE(ramp.back(), 1.0f);
}

TEST_F(GameController, AFullStorageHalfwayDownReversesFromTheCurrentValue) {
    RunningAt(2.0f);
    EventManager::FullStorageEvent(100);
    Frames(9, 0.1);  // ten steps
    EXPECT_NEAR(game->storageControl, 0.8f, 1e-5f);
    EventManager::FullStorageEvent(40);
    EXPECT_NEAR(game->storageControl, 0.82f, 1e-5f);
}

TEST_F(GameController, AnEmptyBatteryBrakesOverAHundredFrames) {
    RunningAt(2.0f);
    game->OffPowerSpeed();
    game->OffPowerSpeed();  // the same direction again starts nothing
    Frames(98, 0.1);
    EXPECT_GT(game->powerControl, 0.0f);
    Frames(2, 0.1);
    EXPECT_EQ(game->powerControl, 0.0f);
    game->OnPowerSpeed();
    EXPECT_NEAR(game->powerControl, 0.01f, 1e-6f);
}

TEST_F(GameController, StartsPausedAndWithoutASaveMakesAFieldAndColdStarts) {
    int paused = 0, cold = 0, loads = 0;
    EventManager::GamePaused.Subscribe([&] { ++paused; });
    EventManager::ColdStart.Subscribe([&] { ++cold; });
    EventManager::LoadGame.Subscribe([&](const OfflineCalcData&) { ++loads; });
    MakeLoop();
    Frame();
    EXPECT_TRUE(game->GetPauseState());
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(spawner->fields, std::vector<bool>{true});
    EXPECT_FALSE(GameData::firstStart);
    EXPECT_EQ(cold, 1);
    EXPECT_EQ(loads, 0);
    ASSERT_NE(game->GetOfflineController(), nullptr);
    EXPECT_FLOAT_EQ(cave->scrollSpeed, 0.0f);
}

// The seven lists a replay needs, the depth at 3000 m.
Json CompleteSave(double deep) {
    return Json::parse(R"({"time": "1", "version": 1, "fst": 0, "save": [
        {"D": [{"abs": 60}]}, {"G": [{"bld": 2}, {"lld": 1}]},
        {"S": [{"g": 0}, {"stock": 100}, {"sbch": false}, {"R": {"R": []}}]},
        {"GC": [{"dd": )" + std::to_string(deep) + R"(}]},
        {"BSC": [{"bbsk": false}, {"sbsk": false}]}, {"LC": [{"alvld": 1}, {"ald": 0}]},
        {"SHP": [{"cddk": 0}]}, {"TSC": [{"sbst": 50}, {"bstk": 1}, {"cstk": 1}, {"bstk": 1}]}]})");
}

// Restores itself at its start step, as the beams, locations and shop do.
class StartSubscriber : public engine::Component {
public:
    void Start() override {
        EventManager::LoadGame.Subscribe(this, [this](const OfflineCalcData&) { order->push_back("start"); });
    }
    std::vector<std::string>* order = nullptr;
};

TEST_F(GameController, LoadGameReachesCreationThenStartSubscribersThenTheLoop) {
    Save::SaveCreator::Load(CompleteSave(3000));
    std::vector<std::string> order;
    EventManager::LoadGame.Subscribe([&](const OfflineCalcData&) { order.push_back("creation"); });
    auto* late = engine::GameObject::Create("Late")->AddComponent<StartSubscriber>();
    late->order = &order;
    MakeLoop();
    EventManager::NewKmDeep.Subscribe([&] { order.push_back("km"); });
    int reloads = 0;
    EventManager::ReloadTick.Subscribe([&](double) { ++reloads; });
    Frame();
    // The loop's own handler runs last: it sets the depth and raises the kilometre.
    EXPECT_EQ(order, (std::vector<std::string>{"creation", "start", "km"}));
    EXPECT_DOUBLE_EQ(depth->deep, 3000.0);
    EXPECT_EQ(spawner->fields, std::vector<bool>{true});
    EXPECT_FALSE(GameData::firstStart);
    EXPECT_EQ(reloads, 0);

    // A resume replays the last entry built here and raises ReloadTick with the time away.
    Save::SaveCreator::setResave(CompleteSave(3100));
    clock.away = 7;
    std::vector<double> ticks;
    EventManager::ReloadTick.Subscribe([&](double t) { ticks.push_back(t); });
    EventManager::ApplicationReloadEvent();
    EXPECT_EQ(ticks, std::vector<double>{7.0});
    EXPECT_EQ(spawner->fields.size(), 1u);
}

TEST_F(GameController, SavesItsList) {
    MakeLoop();
    Frame();
    GameData::deep = 1234.5;
    GameSettingsData::music = true;
    EventManager::SaveGameEvent();
    EXPECT_EQ(Save::SaveCreator::save()["save"][0],
              Json::parse(R"({"GC": [{"dd": 1234.5}, {"sc": false}, {"mc": true}, {"fnu": true}, {"fsss": false}]})"));
}

TEST_F(GameController, BeamsPauseAndABrokenOneUnpausesWithTheBrakesInMind) {
    RunningAt(2.0f);
    std::vector<bool> startStop;
    EventManager::DrillaStartStop.Subscribe([&](bool stop) { startStop.push_back(stop); });
    EventManager::BeamSpawnEvent(false, false);
    EXPECT_TRUE(game->GetPauseState());
    EXPECT_TRUE(depth->paused);
    EXPECT_FALSE(stones->ActiveSelf());
    game->powerControl = 0.0f;
    EventManager::BeamCrashEvent();
    EXPECT_FALSE(game->GetPauseState());
    EXPECT_FALSE(stones->ActiveSelf());
    EXPECT_EQ(startStop, std::vector<bool>{true});
}

}  // namespace

namespace {

// A roulette picked up shows its window and hides the HUD until the roulette closes; with no
// window to close, the HUD stays (hidden, nothing would ever show it again).
TEST_F(GameController, ARoulettePickedUpShowsItsWindowAndHidesTheHudOnlyWithAWindow) {
    MakeLoop();
    Frame();
    std::vector<bool> hud;
    EventManager::HideUIElements.Subscribe([&](bool visible) { hud.push_back(visible); });
    engine::LogCapture log;
    EventManager::PickUpRouletteEvent();
    EXPECT_TRUE(hud.empty());
    EXPECT_TRUE(log.Contains("GameController: no roulette window; the roulette is not shown"));

    auto* window = engine::GameObject::Create("RouletteWindow");
    window->SetActive(false);
    game->rouletteWindow = window;
    EventManager::PickUpRouletteEvent();
    EXPECT_TRUE(window->ActiveSelf());
    EXPECT_EQ(hud, std::vector<bool>{false});
}

}  // namespace

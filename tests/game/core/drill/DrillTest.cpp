/*
 * Drives the assembled drill through the events the rest of the game raises and checks what
 * reaches its parts, the game loop, the save and the rating call. The fixture supplies the drill,
 * the loop controller and counters such as `incomes`; `Seconds` and `Frame` move time on, so
 * routines and timed effects advance only between checks. Pause, beam and swap are shared state
 * that change how the same event is answered, which is why the tests set the pause or beam state
 * before raising it.
 */
#include "tests/game/core/drill/DrillFixture.h"

#include "game/core/save/GameSave.h"
#include "game/core/state/SaveKeys.h"

namespace {

using namespace drilltest;
using Drill = DrillTest;

TEST_F(Drill, IncomeFlowsOnceASecondWhileRunningOrHeldByABeamAndNeverInAnotherPause) {
    struct Case {
        const char* name;
        bool paused, beam;
        int perTenSeconds;
    };
    const Case cases[] = {{"running", false, false, 10}, {"paused with a beam", true, true, 10}, {"paused for a swap", true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.beam) EventManager::BeamSpawnEvent(false, false);
        if (c.paused) game->GamePause();
        else game->GameUnpause();
        // The spare second lets a wait begun under the previous case run out, so that the ten
        // seconds counted below belong wholly to this case.
        Seconds(1.0);  // the routine leaves its last wait
        incomes = 0;
        // Set before the counted stretch, so finding 3 in GameData shows that the multiplier is
        // passed on while income flows. The case without income leaves it unchecked.
        drill->ladles->ladleMultipler = 3.0f;
        Seconds(10.0);
        EXPECT_EQ(incomes, c.perTenSeconds);
        if (c.perTenSeconds > 0) {
            EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 3.0f);
        }
        // Ends the beam before the next case, since a beam left standing would keep income flowing
        // in the swap case, which expects none.
        if (c.beam) EventManager::BeamCrashEvent();
    }
}

TEST_F(Drill, PartsRunAtTheBatteryAndStorageTermsAndTheDetailAnimatorOnlyMovesOrStands) {
    game->GameUnpause();
    struct Case {
        float battery, storage, scale;
    };
    // The expected scale is (0.5 + 1.5 * battery) * storage. Battery 0.5 with storage 0.5 gives
    // (0.5 + 0.75) * 0.5 = 0.625, and an empty storage term gives 0 whatever the battery holds.
    const Case cases[] = {{0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.625f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "battery " << c.battery << ", storage " << c.storage);
        // Both controls go back to 1 and the drill is started again before each case. The third
        // case ends at scale 0, and a control change alone does not set standing parts moving, so
        // the fourth would otherwise stay at 0.
        EventManager::AnimationStorageControlEvent(1.0f);
        EventManager::AnimationSpeedControlEvent(1.0f);
        drill->DrillaStart();
        EventManager::AnimationSpeedControlEvent(c.battery);
        EventManager::AnimationStorageControlEvent(c.storage);
        EXPECT_FLOAT_EQ(drill->actualAnimationScale, c.scale);
        EXPECT_FLOAT_EQ(drill->boer->animator->speed, c.scale);
        EXPECT_FLOAT_EQ(drill->ladles->leftLadle->timeScale, c.scale);
        EXPECT_FLOAT_EQ(drill->engine->engine->timeScale, c.scale);
        EXPECT_FLOAT_EQ(drill->hull->hull->timeScale, c.scale);
        // The detail animator does not follow the scale: it gets 1 for 0.5, 2.0 and 0.625 alike,
        // and 0 only when the parts stand.
        EXPECT_FLOAT_EQ(drill->detailAnimator->speed, c.scale == 0.0f ? 0.0f : 1.0f);
    }
}

TEST_F(Drill, AControlChangeDoesNotRestartStandingPartsAndAStopHoldsThem) {
    game->GameUnpause();
    // True stops the parts and false starts them.
    EventManager::DrillaStartStopEvent(true);
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 0.0f);
    EventManager::AnimationSpeedControlEvent(0.3f);
    EventManager::AnimationStorageControlEvent(1.0f);
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 0.0f);
    EventManager::DrillaStartStopEvent(false);
    // The start picks up the controls that changed while the parts stood: battery 0.3 and storage
    // 1 give 0.95.
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 0.5f + 1.5f * 0.3f);
    // While paused a start is not honoured.
    game->GamePause();
    EventManager::DrillaStartStopEvent(false);
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 0.0f);
}

TEST_F(Drill, ABeamTapRunsThePartsAtTwoAndAHalfForTwoSecondsThenAtOneAndAPauseDoesNotStopThem) {
    game->GameUnpause();
    EventManager::BeamSpawnEvent(false, false);
    EXPECT_TRUE(drill->beamMask->ActiveSelf());
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 1.0f);
    EXPECT_TRUE(game->paused);  // the loop pauses for the beam; the parts do not stop
    // The tap replaces the beam's scale of 1 with 2.5. The checks at 1.9 and 2.1 seconds bracket
    // its two-second life, and the pause event raised in between must not cut it short.
    EventManager::TapOnBeamEvent();
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 2.5f);
    Seconds(1.9, 0.1);
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 2.5f);
    EventManager::GamePausedEvent();
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 2.5f);
    Seconds(0.2, 0.1);
    EXPECT_FLOAT_EQ(drill->beamTimeScales, 1.0f);
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 1.0f);

    // The beam breaks: the parts run at the battery's and storage's terms again.
    EventManager::BeamCrashEvent();
    EXPECT_FALSE(drill->beamMask->ActiveSelf());
    // Both terms are at 1 here, so the usual formula gives 0.5 + 1.5 = 2.
    EXPECT_FLOAT_EQ(drill->actualAnimationScale, 2.0f);
}

TEST_F(Drill, BeamTravelMovesTheBodyResetsOnZeroAndIsHeldBackDuringASwap) {
    engine::GameObject* body = drill->container.Get();
    // Steps are relative and add up, -4 and -2 giving -6, while a step of exactly 0 means a return
    // to the origin. Outside a swap they move the body directly and `afkDeep` stays 0.
    EventManager::MoveThroughTheBeamEvent(-4.0f);
    EventManager::MoveThroughTheBeamEvent(-2.0f);
    EXPECT_FLOAT_EQ(body->LocalPosition().y, -6.0f);
    EXPECT_FLOAT_EQ(drill->afkDeep, 0.0f);
    EventManager::MoveThroughTheBeamEvent(0.0f);
    Frame();
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 0.0f);

    // During a swap the steps add up and the swap's end applies them in one move.
    drill->SwapStorage(scene.templates.storage[1], 2, 1, true);
    // Half a second puts the steps inside the running swap. They collect in `afkDeep` as -3 - 1.5
    // = -4.5 while the body stays at 0; once the swap is over the sum has moved to the body and
    // the store is empty again, so it cannot be applied twice.
    Seconds(0.5);
    EventManager::MoveThroughTheBeamEvent(-3.0f);
    EventManager::MoveThroughTheBeamEvent(-1.5f);
    EXPECT_FLOAT_EQ(drill->afkDeep, -4.5f);
    EXPECT_FLOAT_EQ(body->LocalPosition().y, 0.0f);
    Seconds(6.0);
    EXPECT_FALSE(drill->isUpState);
    EXPECT_FLOAT_EQ(drill->afkDeep, 0.0f);
    EXPECT_FLOAT_EQ(body->LocalPosition().y, -4.5f);
}

TEST_F(Drill, TheBitsSpeedReachesTheLoopPerSecondAndABeamKeepsTheLoopPaused) {
    // The bit's speeds are per minute and the loop's per second, so 120 becomes 2 and the visual
    // 90 becomes 1.5.
    drill->boer->drillSpeed = 120.0;
    drill->boer->visualDrillSpeed = 90.0;
    game->GameUnpause();
    drill->SetSpeed();
    EXPECT_DOUBLE_EQ(drill->drillSpeed, 2.0);
    EXPECT_FLOAT_EQ(game->boerSpeed, 2.0f);
    EXPECT_DOUBLE_EQ(game->usualDrillCaveSpeed, 1.5);
    EXPECT_FALSE(game->paused);

    EventManager::BeamSpawnEvent(false, false);
    // An unpause request followed by a speed update must still leave the loop paused while the
    // beam stands.
    game->GameUnpause();
    drill->SetSpeed();
    EXPECT_TRUE(game->paused);
}

TEST_F(Drill, AChargeTapGrowsAndTintsTheDrillForTapTimeAndOverlappingTapsUnwind) {
    // Scale and material colour get known starting values, because the checks at the end expect
    // exactly 1 and white back.
    drill->container->SetLocalScale({1, 1, 1});
    drill->boer->renderers.front()->sharedMaterial->SetColor("_Color", {1, 1, 1, 1});
    EventManager::PowerChargeEvent();
    const engine::Color tint{1.0f, 0.85f, 0.5f, 1.0f};
    EXPECT_FLOAT_EQ(drill->container->LocalScale().x, 1.05f);
    EXPECT_EQ(drill->storage->spriteRenderer->color, tint);
    EXPECT_EQ(drill->ladles->rightLadle->skeleton.color, tint);
    EXPECT_EQ(drill->engine->engine->skeleton.color, tint);
    EXPECT_EQ(drill->battery->battery->skeleton.color, tint);
    EXPECT_EQ(drill->hull->hull->skeleton.color, tint);
    EXPECT_EQ(drill->hull->bottomHull->color, tint);
    EXPECT_EQ(drill->boer->renderers.front()->sharedMaterial->GetColor("_Color"), tint);
    Frame(0.05);
    // The second tap multiplies the already grown scale, 1.05 * 1.05 = 1.1025. Each tap takes back
    // its own factor when its time is up, so the first to expire leaves 1.05 and the second leaves
    // 1. Restoring a remembered scale instead would break when taps overlap.
    EventManager::PowerChargeEvent();
    EXPECT_NEAR(drill->container->LocalScale().x, 1.05f * 1.05f, 1e-5f);
    Frame(0.06);  // the first tap's time is up
    EXPECT_NEAR(drill->container->LocalScale().x, 1.05f, 1e-5f);
    Frame(0.06);
    EXPECT_NEAR(drill->container->LocalScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(drill->storage->spriteRenderer->color, engine::Color::White());
    EXPECT_EQ(drill->boer->renderers.front()->sharedMaterial->GetColor("_Color"), engine::Color::White());
}

TEST_F(Drill, SaveHandsInTheBitsOfflineSpeedAsList) {
    drill->boer->offlineDrillSpeed = 42.5;
    EventManager::SaveGameEvent();
    const auto list = Save::SaveCreator::GetReloadData(SaveKeys::drillSaveKey);
    EXPECT_EQ(list, Json::parse(R"([{"abs": 42.5}])"));
}

TEST_F(Drill, OnlyEngineLevelsFiveAndAboveFiveDivisibleByThreeAskForARating) {
    // Level 3 is divisible by three but lies below five, so it does not ask; 5 asks although it is
    // not divisible.
    const std::pair<int, bool> cases[] = {{4, false}, {5, true}, {6, true}, {7, false}, {8, false},
                                          {9, true},  {10, false}, {11, false}, {12, true}, {3, false}};
    for (const auto& [lvl, asks] : cases) {
        rate->calls = 0;
        drill->RateCall(lvl);
        EXPECT_EQ(rate->calls, asks ? 1 : 0) << lvl;
    }
}

TEST_F(Drill, TheUpgradeCameraStepsRaiseTheirEventsInOrder) {
    std::vector<std::string> seen;
    // The flag of HideUIElements reads the other way round from its name: true shows the elements
    // and false hides them.
    EventManager::HideUIElements.Subscribe([&](bool v) { seen.push_back(v ? "show" : "hide"); });
    EventManager::UpgradeModeCamera.Subscribe([&](bool v) { seen.push_back(v ? "camera on" : "camera off"); });
    EventManager::ClearChild.Subscribe([&] { seen.push_back("clear"); });
    drill->OnUpgradeCameraMode();
    drill->OffUpgradeCameraMode();
    EXPECT_EQ(seen, (std::vector<std::string>{"hide", "camera on", "show", "camera off", "clear"}));
}

}  // namespace

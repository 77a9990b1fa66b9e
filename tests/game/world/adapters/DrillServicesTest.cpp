#include <gtest/gtest.h>

#include "game/core/drill/Drill.h"
#include "game/core/events/EventManager.h"
#include "game/world/adapters/DrillServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/rate/RateWorld.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

Drill::Drill* BareDrill() { return engine::GameObject::Create("Drill")->AddComponent<Drill::Drill>(); }

using DrillServices = gametest::GameTest;

TEST_F(DrillServices, TheDrillsLabelsAreTheWorldsCanvasShowingOldThenNewLevelThenEnding) {
    Drill::Drill* drill = BareDrill();
    UseWorldDrillServices(*drill, 1.0f);
    IUpgradeLabels* labels = drill->GetUpgradeLabels();
    ASSERT_NE(labels, nullptr);
    auto* canvas = engine::GameObject::Find("UpgradeLabelCanvas")->GetComponent<UI::UpgradeLabelCanvas>();
    ASSERT_NE(canvas, nullptr);

    int ends = 0;
    EventManager::UpgradeAnimationEnd.Subscribe([&] { ++ends; });
    labels->StartUpdate(2, 7, 6);
    const ui::Text* ladles = canvas->labels[2]->lvlText.Get();
    EXPECT_EQ(ladles->GetText(), "6 BEAM_PRE_LVL");
    Frames(4, 0.1);
    EXPECT_EQ(ladles->GetText(), "6 BEAM_PRE_LVL");
    Frames(3, 0.1);
    EXPECT_EQ(ladles->GetText(), "7 BEAM_PRE_LVL");
    EXPECT_EQ(ends, 0);
    Frames(5, 0.1);
    EXPECT_EQ(ends, 1);  // once, about the clip's length after the start: the drill goes back down
    Frames(20, 0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(canvas->labels[0]->lvlText->GetText(), "");  // other parts' labels untouched

    // The canvas gone with its screen: a swap still asks, and nothing breaks.
    engine::DestroyImmediate(canvas->GetGameObject());
    labels->StartUpdate(0, 2, 1);
    EXPECT_EQ(ends, 1);
}

TEST(RateManagerCall, WithTheRateFeatureItQueuesThePromptOnceWhenTheRulesAllow) {
    {
        ratetest::RateWorld w;
        RateManager::RateCall();
        EXPECT_EQ(w.RateAlertsQueued(), 1u);
        RateManager::RateCall();
        EXPECT_EQ(w.RateAlertsQueued(), 1u);
    }
    ratetest::RateWorld early(2);  // too few sessions: the feature's rules say no
    RateManager::RateCall();
    EXPECT_EQ(early.RateAlertsQueued(), 0u);
}

TEST(RateManagerCall, TheDrillsRateCallerIsTheWorldsRateManager) {
    ratetest::RateWorld w;
    Drill::Drill* drill = BareDrill();
    UseWorldDrillServices(*drill, 1.0f);
    IRateCaller* caller = drill->GetRateCaller();
    ASSERT_NE(caller, nullptr);
    EXPECT_NE(dynamic_cast<RateCallerAdapter*>(caller), nullptr);
    caller->RateCall();
    EXPECT_EQ(w.RateAlertsQueued(), 1u);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/core/drill/Drill.h"
#include "game/core/events/EventManager.h"
#include "game/world/adapters/DrillServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/pictures/Png.h"
#include "platform/ui/Graphics.h"
#include "platform/window/Presenter.h"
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

// Drawn by the presenter: nothing of the labels before a swap asks, the part's name and its level
// on the plate while the clip plays (also with the mine's HUD hidden), nothing again after its end.
TEST_F(DrillServices, TheLevelUpLabelIsDrawnOnItsCanvasWhileItsClipPlays) {
    std::string error;
    window::PresenterOptions options;  // 540 x 960, offscreen
    auto presenter = window::Presenter::Create(options, error);
    ASSERT_NE(presenter, nullptr) << error;
    UI::UpgradeLabelCanvas* canvas = BuildUpgradeLabelCanvas(1.0f);
    struct Counts {
        int plate = 0;  // pixels of the plate's colour
        int light = 0;  // near-white pixels inside the plate's rows: the texts
    };
    const auto draw = [&] {
        presenter->Draw();
        pictures::Picture shot;
        EXPECT_TRUE(presenter->ReadPixels(shot));
        Counts counts;
        const uint8_t want[3] = {0x2B, 0x6F, 0xD0};
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const uint8_t* p = shot.At(x, y);
                if (std::abs(p[0] - want[0]) < 4 && std::abs(p[1] - want[1]) < 4 && std::abs(p[2] - want[2]) < 4)
                    ++counts.plate;
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++counts.light;
            }
        return counts;
    };
    Frames(1, 0.05);
    EXPECT_EQ(draw().plate, 0) << "no label before a swap";

    canvas->StartUpdate(2, 7, 6);
    Frames(2, 0.05);
    const Counts shown = draw();
    // The plate is 760 x 300 of 1080 x 1920: about 190 x 75 pixels at 540 x 960.
    EXPECT_GT(shown.plate, 8000);
    EXPECT_GT(shown.light, 300) << "the part's name and the level are written on it";
    const ui::Text* name = canvas->labels[2]->GetGameObject()->FindChild("Plate/PartName")->GetComponent<ui::Text>();
    EXPECT_EQ(name->GetText(), "GARAGE_LADLES");  // the key itself without a localisation asset
    EXPECT_EQ(canvas->labels[2]->lvlText->GetText(), "6 BEAM_PRE_LVL");
    Frames(8, 0.1);
    EXPECT_EQ(canvas->labels[2]->lvlText->GetText(), "7 BEAM_PRE_LVL");
    EXPECT_GT(draw().plate, 8000) << "still shown with the new level";
    Frames(10, 0.1);
    EXPECT_EQ(draw().plate, 0) << "gone once the clip ended";
    engine::Screen::SetSize(0, 0);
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

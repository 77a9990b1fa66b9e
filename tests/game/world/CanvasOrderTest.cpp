#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/assets/UICache.h"
#include "framework/startup/ServiceCanvasController.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "game/core/loop/MainSceneSettings.h"
#include "game/world/CanvasOrder.h"
#include "game/world/adapters/DrillServices.h"
#include "game/world/alerts/AlertScene.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/hud/MineHud.h"
#include "game/world/mine/BeamsAndLocations.h"
#include "game/world/play/PlayScene.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/tutorial/TutorialController.h"
#include "game/world/tutorial/TutorialScene.h"
#include "platform/engine/Screen.h"
#include "platform/render2d/Camera.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/game/world/cave/CaveTestSupport.h"

namespace canvasordertest {

namespace dv = Korvel::Delvmar;

// The Main scene's canvases as its builders make them: the mine's HUD, the beams' bar, the
// level-up labels, the tutorial's hands, the windows, the popups and the game's alerts.
class CanvasOrder : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", cavetest::SheetAtlas());
        const auto settings = dv::ReadMainSceneSettings(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" /
                                                        "settings" / "main_scene.json");
        hud = dv::BuildMineHud(settings);
        screens = dv::BuildWorldScreens(dv::WorldSettings{});
        cave = dv::BuildCave(dv::CaveContent::Load(cavetest::kAssets));
        mine = dv::BuildBeamsAndLocations(dv::BeamSettings{}, cave);
        dv::BuildGameAlerts(true, hud, nullptr);
        play = dv::BuildPlay(dv::PlaySceneSettings{}, engine::GameObject::Create("Loop")->AddComponent<dv::GameController>());
        dv::BuildUpgradeLabelCanvas(1.0f);
        dv::MineHudLinks links;
        links.boost = play.boost;
        dv::ConnectMineHud(hud, links);
        auto* holder = engine::GameObject::Create("templates");
        holder->SetActive(false);
        auto* tutorial = engine::GameObject::Create("Tutorial")->AddComponent<dv::Tutorial::TutorialController>();
        tutorial->uiHand = dv::MakeUiHand(holder);
        tutorial->caveHand = dv::MakeCaveHand(holder);
        dv::ConnectTutorial(dv::TutorialLinksOf(nullptr, screens.shopScreen, play, mine.beams));
        dv::GameData::lvlDetails = {3, 1, 1, 1};
        Frames(1, 1.0 / 60);
    }
    void TearDown() override {
        Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }
    static std::map<std::string, int> Orders() {
        std::map<std::string, int> orders;
        for (ui::Canvas* canvas : ui::Canvas::Registered())
            if (canvas != nullptr && canvas->IsRootCanvas()) orders[canvas->GetGameObject()->Name()] = canvas->sortingOrder;
        return orders;
    }
    engine::GameObject* TapBar() const { return engine::GameObject::Find("TutorialCanvas")->FindChild("TapBar"); }

    dv::MineHud hud;
    dv::WorldScreens screens;
    dv::CaveHandles cave;
    dv::BeamsAndLocations mine;
    dv::PlayPieces play;
};

TEST_F(CanvasOrder, EachLayerDrawsOverTheOnesItCovers) {
    struct Row {
        const char* below;
        const char* above;
    };
    // Lowest first: mine HUD, beams' bar, labels, hands, windows, popups, alerts.
    const Row rows[] = {
        {"GameCanvas", "PlayCanvas"},         // the boost over the HUD it belongs to
        {"GameCanvas", "BeamHud"},            // a standing beam's bar over the mine's buttons
        {"BeamHud", "UpgradeLabelCanvas"},    // the label over whatever stays of the mine
        {"UpgradeLabelCanvas", "TutorialCanvas"},
        {"DepthHud", "TutorialCanvas"},
        {"BeamHud", "TutorialCanvas"},        // the kick hand over the beam's bar
        {"TutorialCanvas", "WorldCanvas"},    // the shop and settings cover the hands
        {"TutorialCanvas", "PlayWindows"},    // the garage and roulette too
        {"BeamHud", "WorldCanvas"},           // a small beam's bar stays under the shop
        {"BeamHud", "PlayWindows"},
        {"WorldCanvas", "WorldPopups"},       // a reward bought in the shop over the shop
        {"PlayWindows", "WorldPopups"},
        {"PlayWindows", "PlayPopups"},        // the roulette's win over its wheel
        {"TutorialCanvas", "WorldPopups"},
        {"WorldPopups", "AlertCanvas"},
        {"PlayPopups", "AlertCanvas"},
    };
    const auto orders = Orders();
    for (const Row& row : rows) {
        ASSERT_TRUE(orders.contains(row.below)) << row.below;
        ASSERT_TRUE(orders.contains(row.above)) << row.above;
        EXPECT_LT(orders.at(row.below), orders.at(row.above)) << row.below << " under " << row.above;
    }
    // The framework's alerts and toasts cover the game's whole screen.
    EXPECT_GT(::GameCore::ServiceCanvasOptions{}.sortingOrder, orders.at("AlertCanvas"));
    EXPECT_EQ(::GameCore::ServiceCanvasOptions{}.sortingOrder, dv::CanvasOrder::kToasts);
}

TEST_F(CanvasOrder, TheHandsHideUnderCoveringWindowsAndHiddenButtonsAndRiseIntoTheGarage) {
    const auto order = [] { return engine::GameObject::Find("TutorialCanvas")->GetComponent<ui::Canvas>()->sortingOrder; };
    ASSERT_TRUE(TapBar()->ActiveSelf());
    EXPECT_EQ(order(), dv::CanvasOrder::kTutorialHand);

    struct Cover {
        const char* name;
        engine::GameObject* window;
    };
    const Cover covers[] = {{"shop", screens.shopScreen},
                            {"settings", screens.settingsScreen},
                            {"reward popup", screens.reward.popup->GetGameObject()},
                            {"roulette", play.rouletteWindow},
                            {"roulette win", play.winWindow}};
    for (const Cover& c : covers) {
        c.window->SetActive(true);
        Frames(1, 1.0 / 60);
        EXPECT_FALSE(TapBar()->ActiveSelf()) << c.name;
        c.window->SetActive(false);
        Frames(1, 1.0 / 60);
        EXPECT_TRUE(TapBar()->ActiveSelf()) << c.name;
    }

    // The HUD hidden (a part swap, a roulette): its buttons' hands go with it.
    hud.canvas->SetActive(false);
    Frames(1, 1.0 / 60);
    EXPECT_FALSE(TapBar()->ActiveSelf());
    hud.canvas->SetActive(true);

    // The garage shown: its parts' hand draws over it, and still under the popups.
    play.garageWindow->SetActive(true);
    Frames(1, 1.0 / 60);
    EXPECT_TRUE(TapBar()->ActiveSelf());
    const auto orders = Orders();
    EXPECT_GT(order(), orders.at("PlayWindows"));
    EXPECT_LT(order(), orders.at("PlayPopups"));
    EXPECT_LT(order(), orders.at("WorldPopups"));
    play.garageWindow->SetActive(false);
    Frames(1, 1.0 / 60);
    EXPECT_EQ(order(), dv::CanvasOrder::kTutorialHand);
}

// Hiding the HUD (a part swap, a roulette) takes the click boost with the other buttons, and
// showing it brings the boost back.
TEST_F(CanvasOrder, TheBoostHidesAndComesBackWithTheHud) {
    ASSERT_NE(play.boost, nullptr);
    engine::GameObject* boost = play.boost->clickBoostButton->GetGameObject();
    ASSERT_TRUE(boost->ActiveInHierarchy());
    dv::Managers::EventManager::HideUIElementsEvent(false);
    EXPECT_FALSE(boost->ActiveInHierarchy());
    EXPECT_FALSE(hud.garage->GetGameObject()->ActiveInHierarchy());
    dv::Managers::EventManager::HideUIElementsEvent(true);
    EXPECT_TRUE(boost->ActiveInHierarchy());
}

}  // namespace canvasordertest

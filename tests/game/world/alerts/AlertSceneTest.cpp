/*
 * Checks the alert windows as the game builds them, over a real mine HUD and, in two tests, beside
 * the garage. The fixture builds the HUD from the scene settings and supplies a counting button as
 * the way back to the mine; BuildGameAlerts then joins both to the controller. Tests raise bus
 * events, press the windows' own buttons and check visibility, texts and the two counters. One
 * test builds the alerts headless, where the same events must work with no windows.
 */
#include "game/world/alerts/AlertScene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "game/core/loop/MainSceneSettings.h"
#include "game/world/hud/MineHud.h"
#include "game/world/locations/Location.h"
#include "game/world/play/PlayScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// One frame at 60 per second, so Frames(60, kFrame) plays one second.
constexpr double kFrame = 1.0 / 60.0;

// The alerts over the scene's real HUD, with a stand-in for the shop's way back to the mine.
class AlertSceneTest : public worldtest::WorldTest {
protected:
    // The base SetUp comes first because it prepares the configuration and the bus; the screen
    // size is set before the HUD is built.
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        const auto settings = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "settings" / "main_scene.json";
        hud = BuildMineHud(ReadMainSceneSettings(settings));
        // A button without a parent is enough here, since the tests count its presses and never
        // look at it.
        mine = ui::AddButton(ui::CreateRect("MineButton", static_cast<engine::GameObject*>(nullptr), {100, 100}, {0, 0}));
        mine->onClick.AddListener([this] { ++minePresses; });
        EventManager::HideStorageAlert.Subscribe([this] { ++storageAlertHides; });
    }
    // Each sprite is a separate object, so comparing pointers later tells the background and the
    // two sides apart, and a swapped pair would fail.
    Location* MakeLocation(float rigidity) {
        auto* location = engine::GameObject::Create("Location")->AddComponent<Location>();
        location->locationBackground = std::make_shared<ui::Sprite>();
        location->firstSideSprite = std::make_shared<ui::Sprite>();
        location->secondSideSprite = std::make_shared<ui::Sprite>();
        location->EarthRigidity = rigidity;
        return location;
    }
    MineHud hud;
    ui::Button* mine = nullptr;
    int minePresses = 0;
    int storageAlertHides = 0;
};

// Both buttons are tried on one window: the event opens it again for the second pass, which also
// shows that closing it does not stop it from reopening.
TEST_F(AlertSceneTest, TheNextLocationWindowShowsTheLocationAndEitherButtonClosesIt) {
    const GameAlerts alerts = BuildGameAlerts(true, hud, mine);
    ASSERT_NE(alerts.nextLocationScreen, nullptr);
    EXPECT_FALSE(alerts.nextLocationScreen->ActiveSelf());
    const Location* location = MakeLocation(0.53f);
    GameData::locationNumber = 1;
    for (ui::Button* button : {alerts.nextLocationOk, alerts.nextLocationClose}) {
        ASSERT_NE(button, nullptr);
        EventManager::NextLocationEvent(*location);
        EXPECT_TRUE(alerts.nextLocationScreen->ActiveInHierarchy());
        const auto& images = alerts.controller->previewImages;
        // The preview order is fixed: background, first side, second side.
        EXPECT_EQ(images[0]->GetSprite(), location->locationBackground);
        EXPECT_EQ(images[1]->GetSprite(), location->firstSideSprite);
        EXPECT_EQ(images[2]->GetSprite(), location->secondSideSprite);
        EXPECT_EQ(alerts.controller->lvlText->GetText(), "2 MAIN_LVL");  // no localisation loaded here
        EXPECT_EQ(alerts.controller->slowPercentText->GetText(), "+52%");
        button->onClick.Invoke();
        EXPECT_FALSE(alerts.nextLocationScreen->ActiveSelf());
    }
}

// A shortfall of 1500 first presses the mine button once, so the window appears over the mine,
// then marks the 1000 pack as too small and leaves the 5000 and 20000 packs unmarked.
TEST_F(AlertSceneTest, TheMoneyWindowOpensOverTheMineAndItsCloseButtonHidesIt) {
    const GameAlerts alerts = BuildGameAlerts(true, hud, mine);
    ASSERT_NE(alerts.notEnoughMoneyScreen, nullptr);
    EXPECT_FALSE(alerts.notEnoughMoneyScreen->ActiveSelf());
    GameData::smallGoldPackGoldCount = 1000;
    GameData::mediumGoldPackGoldCount = 5000;
    GameData::bigGoldPackGoldCount = 20000;
    EventManager::NotEnoughtMoneyEvent(1500, nullptr, nullptr);
    EXPECT_EQ(minePresses, 1);
    EXPECT_TRUE(alerts.notEnoughMoneyScreen->ActiveInHierarchy());
    EXPECT_FALSE(alerts.controller->notEnoughtMoneyCountText->text.empty());
    const auto& markers = alerts.controller->soSmallPackStateElement;
    EXPECT_TRUE(markers[0]->ActiveSelf());
    EXPECT_FALSE(markers[1]->ActiveSelf());
    EXPECT_FALSE(markers[2]->ActiveSelf());
    alerts.notEnoughMoneyClose->onClick.Invoke();
    EXPECT_FALSE(alerts.notEnoughMoneyScreen->ActiveSelf());
}

// The storage card is animated by scale, so its state is read from LocalScale and not from
// ActiveSelf(). It has to be fully up first, otherwise a scale of 0 after hiding would prove
// nothing.
TEST_F(AlertSceneTest, HidingTheUiHidesTheHudAndTheFullStorageCardAndShowingBringsTheHudBack) {
    BuildGameAlerts(true, hud, mine);
    EventManager::FullStorageEvent(100);
    Frames(60, kFrame);
    ASSERT_FLOAT_EQ(hud.storageAlert.alert->LocalScale().x, 1.0f) << "the card is up on a full storage";

    EventManager::HideUIElementsEvent(false);
    EXPECT_FALSE(hud.canvas->ActiveSelf());
    EXPECT_EQ(storageAlertHides, 1);
    // No frames are run after the event, so the card has to drop to 0 at once, without a closing
    // animation.
    EXPECT_FLOAT_EQ(hud.storageAlert.alert->LocalScale().x, 0.0f);

    EventManager::HideUIElementsEvent(true);
    EXPECT_TRUE(hud.canvas->ActiveSelf());
    // Showing the UI again must not raise HideStorageAlert a second time.
    EXPECT_EQ(storageAlertHides, 1);
}

// The alerts already supply the money window, so a second one made with the garage would answer
// the same shortfall.
TEST_F(AlertSceneTest, TheGaragesPiecesBuildNoMoneyWindowOfTheirOwn) {
    BuildGameAlerts(true, hud, mine);
    auto* loopObject = engine::GameObject::Create("GameController");
    // The object stays inactive while the loop component is added, so the component can be handed
    // to BuildPlay without being started.
    loopObject->SetActive(false);
    BuildPlay(PlaySceneSettings{}, loopObject->AddComponent<GameController>());
    EXPECT_EQ(engine::GameObject::Find("NotEnoughMoney"), nullptr);
}

// A shortfall met in the garage: the window's way to the mine closes the garage too, so the money
// window stands over the mine.
TEST_F(AlertSceneTest, AShortfallInTheGarageShowsTheMoneyWindowOverTheMine) {
    const GameAlerts alerts = BuildGameAlerts(true, hud, mine);
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    const PlayPieces play = BuildPlay(PlaySceneSettings{}, loopObject->AddComponent<GameController>());
    ASSERT_NE(play.garageWindow, nullptr);
    // The garage is opened by hand, so finding it closed below can be put down to the shortfall
    // event.
    play.garageWindow->SetActive(true);
    EventManager::NotEnoughtMoneyEvent(1500, nullptr, nullptr);
    // One press is expected: closing the garage goes along with the trip to the mine and does not
    // press the button again.
    EXPECT_EQ(minePresses, 1);
    EXPECT_FALSE(play.garageWindow->ActiveSelf());
    EXPECT_TRUE(alerts.notEnoughMoneyScreen->ActiveInHierarchy());
    // The garage opens again as before.
    play.garageWindow->SetActive(true);
    EXPECT_TRUE(play.garageWindow->ActiveInHierarchy());
}

// Without windows the controller's screen and text fields have nothing to point at, yet each event
// must still be handled. The log is captured from before the build, so a warning from building
// counts as well.
TEST_F(AlertSceneTest, HeadlessBuildsNoWindowsAndItsEventsLogNoError) {
    engine::LogCapture log;
    const GameAlerts alerts = BuildGameAlerts(false, MineHud{}, mine);
    ASSERT_NE(alerts.controller, nullptr);
    EXPECT_EQ(engine::GameObject::Find("AlertController"), alerts.controller->GetGameObject());
    EXPECT_EQ(engine::GameObject::Find("AlertCanvas"), nullptr);
    EXPECT_EQ(alerts.nextLocationScreen, nullptr);
    EXPECT_EQ(alerts.notEnoughMoneyScreen, nullptr);
    EventManager::NextLocationEvent(*MakeLocation(0.35f));
    EventManager::NotEnoughtMoneyEvent(1500, nullptr, nullptr);
    EventManager::HideUIElementsEvent(false);
    EventManager::HideUIElementsEvent(true);
    Frames(2, kFrame);
    // The way back to the mine is taken even when there is no money window to show.
    EXPECT_EQ(minePresses, 1);
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
}

}  // namespace

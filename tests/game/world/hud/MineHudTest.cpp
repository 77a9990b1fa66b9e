/*
 * Builds the mine's HUD from the project's settings, joins it to real storage, loot, battery and
 * depth, and checks that each side reacts to the other. Global events and button presses go in;
 * texts, bars, windows and flags are read back, often after some frames of animation. The first
 * fixture sets up the whole mine with a camera, since tapped loot lives in the world while its
 * target lies on the screen. The second one builds only interface parts and changes the screen's
 * size and safe area, to see that the layout follows. Both give the screen size back, because it
 * is shared between tests.
 */
#include "game/world/hud/MineHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/core/boost/BoostManager.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/storage/StorageController.h"
#include "game/core/text/DrillFormatter.h"
#include "game/scene/Economy.h"
#include "game/scene/Loot.h"
#include "game/scene/MiningLoop.h"
#include "game/world/hud/GameUiPieces.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/play/PlayScene.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/screens/StorageScreen.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/tutorial/TutorialScene.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Graphics.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// Time moves in steps of a sixtieth of a second, so 40 frames are about 0.67 s.
constexpr double kFrame = 1.0 / 60.0;

// The HUD on the scene's real storage, loot, battery and depth, seen by a camera whose world is
// offset from the screen.
class MineHudTest : public worldtest::WorldTest {
protected:
    // The order follows the links: the storage comes from the economy, the mining loop takes that
    // storage, the loot takes the loop's game and the icon template, and the HUD is connected
    // last, when all of these exist.
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        auto* camObj = engine::GameObject::Create("camera");
        camObj->SetPosition({100, -200, -10});
        camera = camObj->AddComponent<render2d::Camera>();
        // This size is half the visible height, so 1920 world units fill 1920 pixels and one unit
        // is one pixel. With the camera at (100, -200), that world point appears in the middle of
        // the screen at (540, 960), so mixing up world and screen shows as a clear offset.
        camera->SetOrthographicSize(960);
        camera->depth = -1;

        const std::filesystem::path assets = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "settings";
        const MainSceneSettings settings = ReadMainSceneSettings(assets / "main_scene.json");
        hud = BuildMineHud(settings);
        // The same file is read a second time as plain text, because the loot settings are parsed
        // from the text itself.
        const auto lootSettings = engine::ReadFile(assets / "main_scene.json");
        ASSERT_TRUE(lootSettings);
        economy = BuildEconomy();
        // The world's icon template, which the idle points and the loop's taps copy.
        auto* templates = engine::GameObject::Create("~~WorldTemplates");
        // The parent is inactive, so the template under it neither shows nor runs; it is only
        // there to be copied.
        templates->SetActive(false);
        auto* icon = engine::GameObject::Create("ResIcon", templates);
        icon->AddComponent<render2d::SpriteRenderer>();
        icon->AddComponent<ResTapReact>();
        auto* left = engine::GameObject::Create("LeftIdlePoint")->AddComponent<SpawnResPoint>();
        left->resTapReact = icon->GetComponent<ResTapReact>();
        loop = BuildMiningLoop(settings, {nullptr, nullptr, economy.storage});
        LootLinks lootLinks;
        lootLinks.game = loop.game;
        lootLinks.tapIcon = icon;
        lootLinks.leftIdlePoint = left;
        loot = BuildLoot(LootSceneSettings::Parse(*lootSettings), GameConfigurationManager::Instance(), lootLinks);
        resAlert = BuildResAlert(ui::CreateCanvas("WorldCanvas", {1080, 1920})->GetComponent<ui::RectTransform>());
        MineHudLinks links;
        links.storage = economy.storage;
        links.game = loop.game;
        links.depth = loop.depth;
        links.power = loop.power;
        links.spawner = loot.spawner;
        // The template itself is handed over, so that what the HUD sets on it, such as where icons
        // fly, can pass to its copies.
        links.icons = {icon->GetComponent<ResTapReact>()};
        links.storageWindow = economy.storageWindow;
        links.resAlert = resAlert;
        ConnectMineHud(hud, links);
    }
    void TearDown() override {
        // The size is global and would otherwise carry over into the next test.
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }

    // Depth is dropped, as distances on the screen need only x and y.
    engine::Vector2 ScreenPoint(engine::Vector3 world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    static float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

    render2d::Camera* camera = nullptr;
    MineHud hud;
    LootPieces loot;
    EconomyPieces economy;
    MiningLoopPieces loop;
    ResAlert* resAlert = nullptr;
};

TEST_F(MineHudTest, TheTopBarShowsTheStoragesMoneyAndFillAndTheChargedBattery) {
    Frames(2, kFrame);
    EXPECT_EQ(hud.moneyText->GetText(), "0");
    // 12450 is shown in thousands as 12.45k. After 450 is spent, 12000 is left and the decimals
    // go, giving 12k.
    EventManager::GiveMeMoneyEvent(12450);
    EXPECT_EQ(hud.moneyText->GetText(), "12.45k");
    ASSERT_EQ(economy.storage->SpendMoney(450), 0.0);
    EXPECT_EQ(hud.moneyText->GetText(), "12k");

    // One event feeds both the bar and the shared full flag, so the two are checked together,
    // first at 100 and then below it.
    EventManager::FullStorageEvent(100);
    EXPECT_FLOAT_EQ(hud.storageFill->Value(), 100.0f);
    EXPECT_TRUE(GameData::storageIsFull) << "the HUD's storage display writes the flag";
    EventManager::FullStorageEvent(40);
    EXPECT_FLOAT_EQ(hud.storageFill->Value(), 40.0f);
    EXPECT_FALSE(GameData::storageIsFull);

    // The charge button charges the battery, whose bar is the HUD's.
    EventManager::SetActualPowerDataEvent(0);
    EXPECT_FLOAT_EQ(hud.battery->Value(), 0.0f);
    hud.charge->onClick.Invoke();
    Frames(1, kFrame);
    EXPECT_GT(hud.battery->Value(), 0.0f);
    // The exact charge depends on the power settings, so the bar is compared with the battery's
    // own value and not with a fixed number.
    EXPECT_FLOAT_EQ(hud.battery->Value(), loop.power->SliderValue());
}

TEST_F(MineHudTest, TappedResourcesFlyToTheStorageCounterAndGoldToTheGoldCounter) {
    Frames(2, kFrame);
    for (bool gold : {false, true}) {
        SCOPED_TRACE(gold ? "gold" : "resource");
        // Takes the last resource under the spawner that has not been tapped. The second round
        // must not pick up the first round's loot again.
        Drop::Loot* tapped = nullptr;
        for (auto* child : loot.spawner->GetGameObject()->Children())
            if (child->CompareTag("Resource") && !child->GetComponent<Drop::Loot>()->alreadyTap)
                tapped = child->GetComponent<Drop::Loot>();
        ASSERT_NE(tapped, nullptr);
        if (gold) tapped->ResToGold();
        // The loot destroys itself during the loop, after which the plain pointer must not be
        // used. This reference turns false instead.
        const engine::Ref<Drop::Loot> alive(tapped);
        // A full storage refuses a tapped resource, and then no icons would fly.
        GameData::storageIsFull = false;
        tapped->GetGameObject()->SendMessage("PickUp");

        // Where each icon was last seen, on the screen.
        std::vector<engine::Vector2> last;
        // The limit of 600 frames is ten seconds, so loot that never goes fails the check below
        // and does not hang the test.
        for (int frame = 0; frame < 600 && alive; ++frame) {
            Frames(1, kFrame);
            // The loot may have gone during the frame just run, so it is checked again before its
            // icons are read.
            if (!alive) break;
            const auto icons = alive->GetGameObject()->GetComponentsInChildren<ResTapReact>();
            // The list only grows. When icons go, the entries past those still there keep the last
            // point written to them.
            if (icons.size() > last.size()) last.resize(icons.size());
            // Icons are in the world and the counters on the HUD's canvas, so positions are turned
            // into screen points before they are compared.
            for (size_t i = 0; i < icons.size(); ++i) last[i] = ScreenPoint(icons[i]->GetGameObject()->Position());
        }
        EXPECT_FALSE(alive) << "the tapped loot goes with its last icon";
        ASSERT_FALSE(last.empty());
        const engine::Vector2 target = (gold ? hud.goldCounter : hud.storageCounter)->WorldPosition();
        const engine::Vector2 other = (gold ? hud.storageCounter : hud.goldCounter)->WorldPosition();
        for (const auto& at : last) {
            // One frame's flight from the counter's middle at most, inside the 78-pixel icon.
            EXPECT_LT(Distance(at, target), 39.0f) << at.x << ", " << at.y;
            // The distance to the other counter shows that gold and plain resources really go to
            // different places.
            EXPECT_GT(Distance(at, other), 200.0f);
        }
    }
}

TEST_F(MineHudTest, TheDepthRollsTheHudsDigitsAndGrowsThemThere) {
    OfflineCalcData ocd;
    ocd.deep = 12345;
    loop.depth->SetDeep(ocd);
    Frames(1, kFrame);
    // The cells are stored from the units upwards, so 12345 is read as 5, 4, 3, 2, 1 and the last
    // entry is the leftmost digit.
    ASSERT_EQ(loop.depth->unitList.size(), 5u);
    const char* digits[] = {"5", "4", "3", "2", "1"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(loop.depth->unitList[i]->GetText(), digits[i]);
        EXPECT_EQ(loop.depth->unitList[i]->GetGameObject()->Parent(), hud.depthCells[0]->GetGameObject()->Parent());
    }
    EXPECT_EQ(engine::GameObject::Find("DepthCounter/Unit0"), nullptr) << "the loop's own cells are gone";
    const auto x = [&](size_t i) { return loop.depth->unitList[i]->GetComponent<ui::RectTransform>()->WorldPosition().x; };
    // Equal gaps between neighbours show that the cell for the fifth digit was placed at the row's
    // own spacing.
    EXPECT_NEAR(x(3) - x(4), x(2) - x(3), 1e-3f) << "the added cell continues the row leftwards";

    // A new metre rolls a digit down into the units cell, then it goes.
    loop.depth->paused = false;
    // At 60 metres per second one frame adds exactly one metre, so 12345 becomes 12346.
    loop.depth->speed = 60.0f;
    Frames(1, kFrame);
    // The depth is stopped at once, so that no second digit starts to roll during the checks.
    loop.depth->speed = 0.0f;
    EXPECT_EQ(hud.depthCells[0]->GetText(), "6");
    // Only the units digit changed, so exactly one rolling digit may exist.
    auto rolling = hud.depthCells[0]->GetGameObject()->GetComponentsInChildren<RollingDigit>();
    ASSERT_EQ(rolling.size(), 1u);
    const engine::Ref<engine::GameObject> roll(rolling[0]->GetGameObject());
    const auto height = [&] { return roll->GetComponent<ui::RectTransform>()->AnchoredPosition().y; };
    // The start height is read after one frame, so the slide is already under way when it is
    // compared.
    Frames(1, kFrame);
    const float start = height();
    Frames(10, kFrame);
    ASSERT_TRUE(roll);
    EXPECT_GT(start, height());
    // Eleven frames into the slide the digit is lower than at the start but still above its
    // resting place at 0. After 30 more it has removed itself.
    EXPECT_GT(height(), 0.0f);
    Frames(30, kFrame);
    EXPECT_FALSE(roll) << "after its slide";
}

TEST_F(MineHudTest, ADueBigChestShowsItsButtonWhichOpensTheChestOnceAndHides) {
    Frames(2, kFrame);
    EXPECT_FALSE(hud.bigChest->GetGameObject()->ActiveSelf());
    // The event sets the shared flag and shows the button; the press clears both. A button left
    // standing could open the same chest twice.
    EventManager::SpawnBigChestEvent();
    EXPECT_TRUE(GameData::bigChestIsSet);
    EXPECT_TRUE(hud.bigChest->GetGameObject()->ActiveSelf());
    hud.bigChest->onClick.Invoke();
    EXPECT_FALSE(GameData::bigChestIsSet);
    EXPECT_FALSE(hud.bigChest->GetGameObject()->ActiveSelf()) << "no second press on the same chest";
}


TEST_F(MineHudTest, TheStorageButtonOpensTheWindowItsCloseButtonClosesItAndTheTutorialPointsAtIt) {
    // Dressing the window adds its visible parts and returns the close button, which the window
    // does not have before.
    ui::Button* close = DressStorageWindow(economy.WindowParts());
    ASSERT_NE(close, nullptr);
    Frames(2, kFrame);
    engine::GameObject* window = economy.storageWindow;
    ASSERT_FALSE(window->ActiveSelf());
    // The second round shows that closing leaves the window able to open again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hud.storage->onClick.Invoke();
        EXPECT_TRUE(window->ActiveSelf());
        close->onClick.Invoke();
        EXPECT_FALSE(window->ActiveSelf());
    }
    // The full-storage hand points at the button and hides under the window it opens.
    const TutorialLinks links = TutorialLinksOf(window, nullptr, PlayPieces{}, nullptr);
    EXPECT_EQ(links.storageButton, hud.storage->GetGameObject());
    EXPECT_EQ(links.storageWindow, window);
}

TEST_F(MineHudTest, AFullStoragePopsTheAlertInATappedResourceShakesItAndAPressOpensTheStorage) {
    Frames(2, kFrame);
    engine::GameObject* alert = hud.storageAlert.alert;
    ASSERT_NE(alert, nullptr);
    // The progress display sets the triggers, so it must hold the very animator that moves the
    // alert.
    EXPECT_EQ(hud.storageProgress->storageAlertAnimator.Get(), hud.storageAlert.animator);
    EXPECT_EQ(alert->GetComponentInParent<ui::Canvas>()->GetGameObject(), hud.canvas) << "under the windows, as the HUD";
    // Until the storage fills, the alert is hidden by its scale of 0 and not by its active flag.
    EXPECT_FLOAT_EQ(alert->LocalScale().x, 0.0f);

    EventManager::FullStorageEvent(100);
    // The forty frames give the alert time to grow to its full size.
    Frames(40, kFrame);
    EXPECT_FLOAT_EQ(alert->LocalScale().x, 1.0f);
    // The storage refuses the tapped resource, and the alert shakes.
    Drop::Loot* tapped = nullptr;
    for (auto* child : loot.spawner->GetGameObject()->Children())
        if (child->CompareTag("Resource")) tapped = child->GetComponent<Drop::Loot>();
    ASSERT_NE(tapped, nullptr);
    tapped->GetGameObject()->SendMessage("PickUp");
    Frames(1, kFrame);
    EXPECT_EQ(hud.storageAlert.animator->CurrentState(), "FullStorageShow");
    // It gives way to a standing beam, and is back as it was once the beam breaks.
    EventManager::BeamSpawnEvent(false, false);
    EXPECT_FALSE(alert->ActiveSelf());
    // A beam switches the alert's object off. When it breaks, the alert must return at full scale
    // without a new storage event, so the frames are there for it to settle.
    EventManager::BeamCrashEvent();
    Frames(40, kFrame);
    EXPECT_TRUE(alert->ActiveSelf());
    EXPECT_FLOAT_EQ(alert->LocalScale().x, 1.0f);

    ASSERT_FALSE(economy.storageWindow->ActiveSelf());
    hud.storageAlert.button->onClick.Invoke();
    EXPECT_TRUE(economy.storageWindow->ActiveSelf());
}

TEST_F(MineHudTest, TheNewResourcePopupsButtonOpensTheStorage) {
    Frames(2, kFrame);
    EXPECT_EQ(resAlert->storageButton.Get(), hud.storage);
    // The popup's own button does not need to know the window: it holds the HUD's storage button,
    // and the press both opens the storage and closes the popup.
    resAlert->ShowResAlert(nullptr, "IRON");
    ASSERT_TRUE(resAlert->alert->ActiveSelf());
    engine::GameObject* ok = resAlert->GetGameObject()->FindChild("ToStorage");
    ASSERT_NE(ok, nullptr);
    ok->GetComponent<ui::Button>()->onClick.Invoke();
    EXPECT_TRUE(economy.storageWindow->ActiveSelf());
    EXPECT_FALSE(resAlert->alert->ActiveSelf());
}

TEST_F(MineHudTest, ASaleFromTheWindowsRowCreditsTheMoneyAndEmptiesTheRow) {
    DressStorageWindow(economy.WindowParts());
    Frames(2, kFrame);
    StorageController& storage = *economy.storage;
    ASSERT_FALSE(storage.unitsInWindow.empty()) << "the first resource has its row from the start";
    // These are references into the storage's own list, so the test acts on the real row. They
    // must not be used after the list changes size.
    auto& [kind, row] = storage.unitsInWindow.front();
    ASSERT_TRUE(kind->isUnlock);
    ASSERT_EQ(row->GetGameObject()->Parent(), storage.boxForRes.Get()) << "a copy in the window, not the template";
    // The stock is set by hand, and the kind's amount and the storage's total are changed together
    // because the sale must bring both to 0. The name loot here hides the fixture's member of the
    // same name.
    for (auto& [loot, amount] : storage.lootDictionary)
        if (loot == kind) amount = 40;
    storage.resCount = 40;
    // Changing the numbers does not touch the row; this call is what writes 40 into its text.
    storage.RefreshResData(kind);
    const double before = storage.money;
    EXPECT_EQ(row->resCount->GetText(), "40");

    hud.storage->onClick.Invoke();
    row->saleResButton->onClick.Invoke();
    // The sale pays amount times price times the storage's multiplier. With a price of 5 and a
    // multiplier of 2, for example, 40 pieces would add 400.
    const double expected = before + 40 * kind->lootPrice * storage.premiumMultiplier;
    EXPECT_DOUBLE_EQ(storage.money, expected);
    EXPECT_EQ(row->resCount->GetText(), "0");
    EXPECT_EQ(storage.resCount, 0.0);
    // The HUD and the window show the same money through the same formatter, so one sale must
    // update both texts.
    EXPECT_EQ(hud.moneyText->GetText(), DrillFormatter::MoneyKFormatter(expected));
    EXPECT_EQ(storage.goldTextInStorage->GetText(), DrillFormatter::MoneyKFormatter(expected));
}

TEST_F(MineHudTest, TheWindowsRowsScrollSoADeepMinesLastKindsCanBeReached) {
    DressStorageWindow(economy.WindowParts());
    Frames(2, kFrame);
    StorageController& storage = *economy.storage;
    // Adding each kind the spawner knows gives the list its greatest length, as in a very deep
    // mine.
    for (const auto& kind : loot.spawner->GetResLootObjects()) storage.AddKnownRes(kind.Get());
    economy.storageWindow->SetActive(true);
    // The rows get their height from the layout, so some frames pass before it is read.
    Frames(3, kFrame);
    auto* rows = storage.boxForRes->GetComponent<ui::RectTransform>();
    auto* view = rows->GetGameObject()->GetComponentInParent<ui::ScrollRect>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Content(), rows);
    const float viewHeight = view->Viewport()->Height();
    ASSERT_GT(storage.unitsInWindow.size(), 6u);
    EXPECT_GT(rows->Height(), viewHeight) << "the rows are sized to all the kinds";
    view->SetVerticalNormalizedPosition(0);  // the bottom
    Frames(1, kFrame);
    // At the bottom the content is shifted by the part that does not fit. Rows 1000 high in a view
    // of 600, for example, are moved up by 400, which brings the last one into sight.
    EXPECT_NEAR(rows->AnchoredPosition().y, rows->Height() - viewHeight, 1.0f);
}

TEST_F(MineHudTest, TheStorageButtonGivesWayToTheBeamsBarWhileABeamStands) {
    Frames(2, kFrame);
    engine::GameObject* button = hud.storage->GetGameObject();
    ASSERT_TRUE(button->ActiveSelf());
    // The button's whole object is switched off, so it can be neither seen nor pressed until the
    // beam breaks.
    EventManager::BeamSpawnEvent(true, false);
    EXPECT_FALSE(button->ActiveSelf());
    EventManager::BeamCrashEvent();
    EXPECT_TRUE(button->ActiveSelf());
}

// The HUD on screens from 3:4 to 9:21 (and a notched one): every button whole on the screen and
// inside its safe area, the depth digits below the top bar, the click boost among the HUD's.
class HudOnScreens : public worldtest::WorldTest {
protected:
    void TearDown() override {
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }
    // Corner 0 is the bottom left and corner 2 the top right, so their difference is the width and
    // height. This works for pieces which are not turned.
    static engine::Rect Corners(const engine::GameObject* o) {
        engine::Vector2 c[4];
        o->GetComponent<ui::RectTransform>()->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
};

TEST_F(HudOnScreens, EveryButtonIsWholeInsideTheSafeAreaAndTheDepthClearsTheTopBar) {
    struct Screen {
        const char* name;
        int width, height;
        float notch;  // pixels of the top and bottom taken by the system
    };
    const Screen screens[] = {{"3:4", 768, 1024, 0},     {"9:16", 540, 960, 0},    {"9:16 big", 1440, 2560, 0},
                              {"9:21", 540, 1260, 0},    {"9:21 notched", 1080, 2520, 90}};
    const auto settings = ReadMainSceneSettings(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "settings" /
                                                "main_scene.json");
    // The HUD is built once at this size and then put on the other screens, so its layout has to
    // follow a change and not only fit at the start.
    engine::Screen::SetSize(1080, 1920);
    MineHud hud = BuildMineHud(settings);
    PlayPieces play = BuildPlay(PlaySceneSettings{}, {.hud = hud.canvas});
    // Only the boost is linked; the other links keep their defaults, since layout needs no
    // storage, loot or battery.
    MineHudLinks links;
    links.boost = play.boost;
    ConnectMineHud(hud, links);
    ASSERT_NE(play.boost, nullptr);
    // The button is hidden until a chest is due, but its place has to be checked as well.
    hud.bigChest->GetGameObject()->SetActive(true);
    const std::pair<const char*, ui::Button*> buttons[] = {
        {"garage", hud.garage},     {"charge", hud.charge}, {"shop", hud.shop},           {"storage", hud.storage},
        {"settings", hud.settings}, {"clans", hud.clans},   {"big chest", hud.bigChest},
        {"boost", play.boost->clickBoostButton.Get()}};
    for (const Screen& s : screens) {
        engine::Screen::SetSize(s.width, s.height);
        // The notch is taken off both ends: a height of 2520 with 90 pixels at each leaves 2340,
        // starting at 90.
        engine::Screen::SetSafeArea({0, s.notch, static_cast<float>(s.width), s.height - 2 * s.notch});
        Frames(2, kFrame);
        const engine::Rect safe = engine::Screen::SafeArea();
        for (const auto& [name, button] : buttons) {
            ASSERT_NE(button, nullptr) << name;
            const engine::Rect r = Corners(button->GetGameObject());
            // Half a pixel is allowed for rounding when the canvas is scaled to the screen.
            EXPECT_GE(r.XMin(), safe.XMin() - 0.5f) << s.name << ": " << name;
            EXPECT_LE(r.XMax(), safe.XMax() + 0.5f) << s.name << ": " << name;
            EXPECT_GE(r.YMin(), safe.YMin() - 0.5f) << s.name << ": " << name;
            EXPECT_LE(r.YMax(), safe.YMax() + 0.5f) << s.name << ": " << name;
        }
        const engine::Rect bar = Corners(engine::GameObject::Find("GameCanvas")->FindChild("TopBar"));
        const engine::Rect depth = Corners(hud.depthCells.front()->GetGameObject());
        EXPECT_LE(bar.YMax(), safe.YMax() + 0.5f) << s.name;
        // Y grows upwards, so the top of the digits must lie below the bottom edge of the bar.
        EXPECT_LT(depth.YMax(), bar.YMin()) << s.name << ": the depth digits clear the top bar";
        // The bottom row stays clear of the screen's middle, where the drill digs.
        const engine::Rect charge = Corners(hud.charge->GetGameObject());
        EXPECT_LT(charge.YMax(), static_cast<float>(s.height) * 0.5f) << s.name;
    }
    EXPECT_EQ(play.boost->clickBoostButton->GetGameObject()->Parent(), hud.canvas) << "the boost hides with the HUD";
}

// A pinned piece keeps its inset from the edge in its canvas's units whatever changes between
// frames: the safe area, the screen (and with it the canvas's scale), or the canvas it hangs in.
TEST_F(HudOnScreens, APinnedPieceFollowsTheSafeAreaTheScreenAndItsCanvas) {
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetSafeArea({0, 0, 1080, 1920});
    auto* full = ui::CreateCanvas("Full", {1080, 1920});
    auto* half = ui::CreateCanvas("Half", {540, 960});  // twice the scale on the same screen
    auto* piece = ui::CreateRect("Piece", full->GetComponent<ui::RectTransform>(), {100, 100}, {0, 0});
    // Both anchors are at the middle of the top edge, so the anchored y is the distance from the
    // canvas's top, negative downwards.
    piece->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    piece->SetAnchoredPosition({0, -60});
    // The piece is pinned after its position is set, since the -60 it has now is the inset to be
    // kept.
    PinToEdge(piece);
    struct Step {
        const char* what;
        std::function<void()> change;
        float y;  // the anchored height after the next frame
    };
    // The steps build on one another, and each y is -60 less the notch in canvas units. 100 pixels
    // are 100 units at scale 1, giving -160, but only 50 units at scale 2, giving -110. On the
    // half-size screen the scale is 1 again and 960 - 860 leaves 100, so -160.
    const Step steps[] = {
        {"no inset", [] {}, -60},
        {"a notch of 100 px", [] { engine::Screen::SetSafeArea({0, 0, 1080, 1820}); }, -160},
        {"a frame later, unchanged", [] {}, -160},
        {"in the canvas of twice the scale", [&] { piece->GetGameObject()->SetParent(half->GetGameObject(), false); }, -110},
        {"a screen of half the size: scale 1 again", [] {
             engine::Screen::SetSize(540, 960);
             engine::Screen::SetSafeArea({0, 0, 540, 860});
         }, -160},
        {"moved by hand: put back", [&] { piece->SetAnchoredPosition({0, 0}); }, -160},
        {"no notch", [] { engine::Screen::SetSafeArea({0, 0, 540, 960}); }, -60},
    };
    for (const Step& step : steps) {
        step.change();
        Frames(2, kFrame);  // the scaler follows the screen in its own step
        EXPECT_FLOAT_EQ(piece->AnchoredPosition().y, step.y) << step.what;
    }
}

}  // namespace

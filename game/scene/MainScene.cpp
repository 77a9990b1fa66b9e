#include "game/scene/MainScene.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "game/core/boost/BoostManager.h"
#include "game/core/drop/Loot.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/save/GameSave.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/start/SceneControllers.h"
#include "game/scene/DrillScene.h"
#include "game/scene/Economy.h"
#include "game/scene/GameAudio.h"
#include "game/scene/GaragePieces.h"
#include "game/scene/Loot.h"
#include "game/scene/MiningLoop.h"
#include "game/scene/SkeletonPictures.h"
#include "game/scene/Spawning.h"
#include "game/world/adapters/DrillServices.h"
#include "game/world/ads/Advert.h"
#include "game/world/alerts/AlertScene.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/camera/CameraController.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/hud/GameUiPieces.h"
#include "game/world/hud/MineHud.h"
#include "game/world/locations/Location.h"
#include "game/world/locations/LocationController.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/mine/BeamSettings.h"
#include "game/world/mine/BeamsAndLocations.h"
#include "game/world/play/PlayScene.h"
#include "game/world/player/ClanController.h"
#include "game/world/screens/StorageScreen.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/shop/Shop.h"
#include "game/world/tutorial/TutorialController.h"
#include "game/world/tutorial/TutorialScene.h"
#include "game/world/ui/UiUtilities.h"
#include "game/world/WorldScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/input/Touch.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

namespace {

// The mine's own shop and settings buttons open the world's screens; the screens' plain
// navigation buttons then stand aside so two buttons do not cover one corner.
void RouteHudButtons(const MineHud& hud, const WorldScreens& screens) {
    if (hud.shop != nullptr && screens.shop != nullptr && screens.shopScreen != nullptr) {
        if (auto* own = screens.shop->goToShopButton.Get()) own->GetGameObject()->SetActive(false);
        screens.shop->goToShopButton = engine::Ref<ui::Button>(hud.shop);
        const engine::Ref<engine::GameObject> shopScreen(screens.shopScreen);
        hud.shop->onClick.AddListener([shopScreen] { engine::SetActiveIfAlive(shopScreen, true); });
    }
    if (hud.settings != nullptr && screens.settingsScreen != nullptr) {
        if (auto* own = engine::GameObject::Find("GoToSettings")) own->SetActive(false);
        const engine::Ref<engine::GameObject> settingsScreen(screens.settingsScreen);
        hud.settings->onClick.AddListener([settingsScreen] { engine::SetActiveIfAlive(settingsScreen, true); });
    }
}

// The locations set the loop's conditions; the beams' adverts go through the world's advert pacing.
void ConnectBeamsAndLocations(const BeamsAndLocations& mine, const MiningLoopPieces& loop, Advert* advert) {
    const engine::Ref<GameController> game(loop.game);
    if (mine.locations != nullptr) {
        mine.locations->gameControllerObject = engine::Ref<engine::GameObject>(loop.game->GetGameObject());
        mine.locations->setLocationConditions = [game](const Location::States& s) {
            if (auto* g = game.Get())
                g->SetLocationConditions(s.speed, s.production, s.rigidity, s.visualRigidity, s.constantSpeed,
                                         s.constantLocationSpeed);
        };
    }
    if (mine.beams != nullptr && advert != nullptr) {
        const engine::Ref<Advert> pacing(advert);
        mine.beams->showRewardedAdvert = [pacing](Block<> action) {
            if (auto* a = pacing.Get()) a->ShowRewardedAdvertWithCallBack(std::move(action));
        };
    }
}

// The mine's clans button opens the clans through the loop (its OpenClans event) once the depth
// unlocks them; until then the lock over it shows the notice.
void PlaceClansButton(const MineHud& hud, const MiningLoopPieces& loop) {
    if (hud.clans == nullptr) return;
    const engine::Ref<GameController> game(loop.game);
    hud.clans->onClick.AddListener([game] {
        if (auto* g = game.Get()) g->OpenClans();
    });
    auto* lock = hud.clans->GetGameObject()->AddComponent<ClanController>();
    lock->clanButton = engine::Ref<ui::Button>(hud.clans);
    lock->cantUseClanButton = engine::Ref<ui::Button>(hud.clansLocked);
}

// A charge tap vibrates (when the vibration switch is on) as it charges.
void BindChargeVibration(const MineHud& hud, PowerController* power) {
    if (hud.charge == nullptr || power == nullptr) return;
    const engine::Ref<PowerController> battery(power);
    hud.charge->onClick.AddListener([battery] {
        if (auto* b = battery.Get()) b->Vibrate();
    });
}

// While a beam stands, the mine's charge button, depth row, settings button and click boost give
// way to the beam's bar. The money stays: the beam's bar has no top bar of its own to show it in.
void HideHudUnderBeams(const MineHud& hud, const BeamsAndLocations& mine, const PlayPieces& play) {
    BeamSpawner* beams = mine.beams;
    if (beams == nullptr || hud.canvas == nullptr) return;
    if (hud.charge != nullptr) beams->mainTapBar = hud.charge->GetGameObject();
    if (hud.settings != nullptr) beams->mainSettingsButton = hud.settings->GetGameObject();
    if (!hud.depthCells.empty()) {
        engine::GameObject* row = hud.depthCells.front()->GetGameObject()->Parent();
        if (row != nullptr && row->Parent() != nullptr) beams->mainCounterBar = row->Parent();
    }
    if (play.boost != nullptr)
        if (auto* button = play.boost->clickBoostButton.Get()) beams->boostBar = button->GetGameObject();
}

// The top bar's size switch, on the HUD's top bar (nothing in the game asks it to switch yet).
void PlaceTopBarController(const MineHud& hud) {
    if (hud.canvas == nullptr) return;
    engine::GameObject* bar = hud.canvas->FindChild("TopBar");
    if (bar == nullptr) return;
    auto* animator = bar->AddComponent<render2d::Animator>();
    animator->AddState(render2d::AnimationClip("Big", 0.0f));
    animator->AddState(render2d::AnimationClip("Small", 0.0f));
    animator->SetDefaultState("Big");
    animator->AddTransition({"Big", "Small", "BigToSmallTrigger", {}, false});
    animator->AddTransition({"Small", "Big", "SmallToBigTrigger", {}, false});
    bar->AddComponent<UI::TopBarController>()->animator = animator;
}

// What the HUD shows and drives, from the pieces of this scene.
MineHudLinks HudLinksOf(const EconomyPieces& economy, const MiningLoopPieces& loop, const PlayPieces& play,
                        const WorldScreens& screens, const WorldPieces& world, const LootPieces& loot) {
    MineHudLinks links;
    links.storage = economy.storage;
    links.game = loop.game;
    links.depth = loop.depth;
    links.power = loop.power;
    links.spawner = loot.spawner;
    links.boost = play.boost;
    // The world's icon template, which the idle points and the loop's taps copy.
    if (world.tapIcon != nullptr) links.icons.push_back(world.tapIcon->GetComponent<ResTapReact>());
    links.coinMovers = {screens.reward.chestCoins, screens.reward.packCoins};
    links.storageWindow = economy.storageWindow;
    links.resAlert = screens.resAlert;
    return links;
}

// A screenshot's finger: a second after the scene starts it touches the ore nearest the middle of
// the screen's lower half.
class SampleFinger : public engine::Component {
public:
    engine::Ref<Spawner> spawner;
    engine::Ref<render2d::Camera> camera;
    int framesLeft = 60;

    void Update() override {
        if (--framesLeft == -40) {
            for (auto* icon : spawner ? spawner->GetGameObject()->GetComponentsInChildren<ResTapReact>() : std::vector<ResTapReact*>{}) {
                const engine::Vector3 p = camera->WorldToScreenPoint(icon->GetGameObject()->Position());
                engine::LogInfo("Sample: an icon at (" + std::to_string(static_cast<int>(p.x)) + ", " +
                                std::to_string(static_cast<int>(p.y)) + ")");
            }
        }
        if (framesLeft != 0) return;
        Spawner* s = spawner.Get();
        if (s == nullptr || !camera) return;
        const engine::Vector3 aim{engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.35f, 0.0f};
        engine::GameObject* nearest = nullptr;
        float best = 1e30f;
        for (auto* child : s->GetGameObject()->Children()) {
            if (!child->CompareTag(Drop::Loot::kResourceTag)) continue;
            const engine::Vector3 p = camera->WorldToScreenPoint(child->Position());
            const float d = (p.x - aim.x) * (p.x - aim.x) + (p.y - aim.y) * (p.y - aim.y);
            if (d < best) best = d, nearest = child;
        }
        if (nearest == nullptr) return;
        const engine::Vector3 at = camera->WorldToScreenPoint(nearest->Position());
        engine::LogInfo("Sample: a finger on the ore at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                        std::to_string(static_cast<int>(at.y)) + ") in frame " + std::to_string(engine::Time::FrameCount()));
        input::Touches::Queue({0, input::TouchEventKind::Down, {at.x, at.y}});
        input::Touches::Queue({0, input::TouchEventKind::Up, {at.x, at.y}});
    }
};

// For a screenshot: DELVMAR_OPEN_SCREEN=tap puts a finger on the ore nearest the drill once the
// scene has started, =garagelines opens the garage past its first-visit popup with the drill bit's button held.
void OpenSamples(const LootPieces& loot, const PlayPieces& play, const GaragePieces& garage, render2d::Camera* mineCamera) {
    const char* open = std::getenv("DELVMAR_OPEN_SCREEN");
    if (open == nullptr) return;
    const std::string_view which(open);
    if (which == "tap" && loot.spawner != nullptr && mineCamera != nullptr) {
        auto* finger = engine::GameObject::Create("SampleFinger")->AddComponent<SampleFinger>();
        finger->spawner = loot.spawner;
        finger->camera = mineCamera;
    }
    if (which == "garagelines" && play.garageWindow != nullptr && garage.lines != nullptr) {
        const engine::Ref<engine::GameObject> window(play.garageWindow), popup(garage.infoAlert);
        const engine::Ref<UI::LinesToDetailManager> lines(garage.lines);
        OpenAfterStart([window, popup, lines] {
            engine::SetActiveIfAlive(window, true);
            engine::SetActiveIfAlive(popup, false);
            if (auto* l = lines.Get()) l->ButtonDownEvent(1);
        });
    }
}

}  // namespace

void BuildMainScene(engine::Scene& scene, const MainSceneOptions& options) {
    const bool onScreen = options.onScreen;
    // The cave first: it is the mine's backdrop, and its camera is the one the world draws through.
    const CaveHandles cave = BuildMineCave();
    render2d::Camera* mineCamera = MineCameraOf(cave);
    // The sound next: the sound manager drives its mixer.
    const GameAudio audio = BuildGameAudio();
    // The mine's HUD, on screen only; it is linked to the game's pieces once they exist.
    MineHud hud;
    if (onScreen) hud = BuildMineHud();
    engine::GameObject::Create("OVRALinkController")->AddComponent<OVRALinkController>();
    // The storage, money, gem slot, haul and sale-all offer: before the components that spend or
    // credit through it (the storage recomputes the coins per second behind every handler of a
    // kilometre's new yields).
    const EconomyPieces economy = BuildEconomy();
    // On screen its window gets the screens' look, before the first row is copied from its template.
    if (onScreen) AddStorageScreen(economy.WindowParts());
    // The world's managers, camera, effects and hints; its time manager comes before anything that
    // asks for timers. Its touch controller goes on the cave's camera: one camera draws the mine,
    // maps taps into it and moves.
    const WorldPieces world =
        BuildGameWorld(WorldSceneSettings::Load(), {audio.music, audio.tapSound, audio.backgroundMusic}, mineCamera);
    // The shop, its popups (the storage's too) and navigation; the shop's execution order starts it
    // before the game controller, so it hears the first LoadGame.
    const WorldScreens screens = AddWorldScreens();
    RouteHudButtons(hud, screens);
    // The locations and beams, before the loop controller starts.
    const BeamsAndLocations mine = BuildBeamsAndLocations(BeamSettings::FromAssets(), cave);
    // The mining loop on the real cave and its stones, braking on the economy's storage: its
    // controller starts after the scene's other components, so its start step's offline replay and
    // LoadGame reach them all.
    MiningLoopLinks loopLinks;
    loopLinks.cave = cave.cave.Get();
    loopLinks.stones = cave.stones ? cave.stones->GetGameObject() : nullptr;
    loopLinks.storage = economy.storage;
    // The HUD brings the depth digits and battery on screen; the play pieces the roulette window.
    loopLinks.ownDepthDigitsAndBattery = !onScreen;
    loopLinks.ownRouletteWindow = false;
    const MiningLoopPieces loop = BuildMiningLoop(loopLinks);
    ConnectBeamsAndLocations(mine, loop, world.advert);
    PlaceClansButton(hud, loop);
    BindChargeVibration(hud, loop.power);
    // The game's alert windows: after the HUD, whose root they hide, and the shop, whose way back
    // to the mine they press.
    BuildGameAlerts(onScreen, hud, screens.shop != nullptr ? screens.shop->goToMineButton.Get() : nullptr);
    // The skeleton pictures' data, before the drill and the garage's picture that show it.
    LoadSkeletonPictures();
    // The drill: it pays the storage and hands the loop its speed; the camera follows it while a
    // part is swapped.
    const Drill::DrillScene drill = BuildDrillScene(economy.storage, mineCamera);
    if (world.camera != nullptr) world.camera->targetDrilla = engine::Ref<engine::GameObject>(drill.drill->GetGameObject());
    // The garage (on that drill), boosts, roulette and attribution events: after the loop, whose
    // roulette window they replace and through which the garage spends. The garage's LoadGame
    // restores the session flag before the spawner's, so a process start refills the cave for the
    // time away.
    const PlayPieces play = BuildPlay(PlaySceneSettings::Load(), loop.game);
    ConnectGarageToDrill(play, drill);
    const GaragePieces garage = PlaceGaragePieces(play);
    // The cave's loot and its spawner, which the loop's taps and the world's idle points feed.
    LootLinks lootLinks;
    lootLinks.game = loop.game;
    lootLinks.tapIcon = world.tapIcon;
    lootLinks.tapText = world.tapText;
    lootLinks.leftIdlePoint = world.leftIdlePoint;
    lootLinks.rightIdlePoint = world.rightIdlePoint;
    const LootPieces loot = BuildLoot(lootLinks);
    // The storage's fill as the loot, the magnet and the idle points read it: the HUD's display on
    // screen, a display without views headless.
    if (!onScreen) engine::GameObject::Create("StorageProgressManager")->AddComponent<UI::StorageProgressManager>();
    // The tutorial's hands point at the screens' buttons and hide under their windows: after the
    // garage, the shop and the beams' bar exist. Its hands pulse to draw the eye.
    ConnectTutorial(TutorialLinksOf(economy.storageWindow, screens.shopScreen, play, mine.beams));
    if (world.tutorial != nullptr)
        if (auto* hand = world.tutorial->uiHand.Get()) hand->AddComponent<Tutorial::LootTremorer>();
    // The spawn timers: after the loop, whose controller starts last, so its first LoadGame
    // restores them.
    BuildSpawning(loop.game);
    // The HUD shows the storage's money and fill, the battery and the depth, takes the charge
    // taps, shows the big chest and is where the flying icons end: after every piece it shows.
    ConnectMineHud(hud, HudLinksOf(economy, loop, play, screens, world, loot));
    HideHudUnderBeams(hud, mine, play);
    PlaceTopBarController(hud);
    OpenSamples(loot, play, garage, mineCamera);
    // Every control of the scene's screens takes its touch and plays the tap through the sound
    // manager.
    for (engine::GameObject* root : scene.RootObjects())
        if (root->GetComponent<ui::Canvas>() != nullptr) TagUnpermeableUI(root);
    // Last: after the scene's first frame every saving component of it is in place.
    engine::GameObject::Create("GameSceneSaveGate")->AddComponent<GameSceneSaveGate>();
}

void RegisterMainScene(const MainSceneOptions& options) {
    engine::SceneManager::RegisterScene("Main", [options](engine::Scene& scene) { BuildMainScene(scene, options); });
}

}  // namespace Korvel::Delvmar

#include "app/MainScene.h"

#include "app/GameAudio.h"

#include "game/core/boost/BoostManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/start/SceneControllers.h"
#include "game/standins/DrillStandIns.h"
#include "game/standins/EconomyScene.h"
#include "game/standins/LootScene.h"
#include "game/standins/MiningLoopScene.h"
#include "game/standins/SkeletonPictures.h"
#include "game/standins/SpawnScene.h"
#include "game/world/adapters/DrillServices.h"
#include "game/world/ads/Advert.h"
#include "game/world/alerts/AlertScene.h"
#include "game/world/beams/BeamSpawner.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/hud/MineHud.h"
#include "game/world/locations/Location.h"
#include "game/world/locations/LocationController.h"
#include "game/world/mine/BeamSettings.h"
#include "game/world/mine/BeamsAndLocations.h"
#include "game/world/play/PlayScene.h"
#include "game/world/player/ClanController.h"
#include "game/world/screens/StorageScreen.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/shop/Shop.h"
#include "game/world/tutorial/TutorialScene.h"
#include "game/world/WorldScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Controls.h"

namespace app {

namespace {

// On screen the mine's own shop and settings buttons open the world's screens; the world's plain
// navigation buttons then stand aside so two buttons do not cover one corner.
void RouteStandInButtons(const Korvel::Delvmar::MineHud& standIn, const Korvel::Delvmar::WorldScreens& screens) {
    if (standIn.shop != nullptr && screens.shop != nullptr && screens.shopScreen != nullptr) {
        if (auto* own = screens.shop->goToShopButton.Get()) own->GetGameObject()->SetActive(false);
        screens.shop->goToShopButton = engine::Ref<ui::Button>(standIn.shop);
        const engine::Ref<engine::GameObject> shopScreen(screens.shopScreen);
        standIn.shop->onClick.AddListener([shopScreen] {
            if (auto* go = shopScreen.Get()) go->SetActive(true);
        });
    }
    if (standIn.settings != nullptr && screens.settingsScreen != nullptr) {
        if (auto* own = engine::GameObject::Find("GoToSettings")) own->SetActive(false);
        const engine::Ref<engine::GameObject> settingsScreen(screens.settingsScreen);
        standIn.settings->onClick.AddListener([settingsScreen] {
            if (auto* go = settingsScreen.Get()) go->SetActive(true);
        });
    }
}

// The loop drives the real cave and its stones, not the loop's stand-ins (which its own tests keep).
void DriveCaveFromLoop(const Korvel::Delvmar::MiningLoopPieces& loop, const Korvel::Delvmar::CaveHandles& cave) {
    if (loop.game == nullptr || !cave.cave) return;
    engine::GameObject* standInCave = loop.game->caveController ? loop.game->caveController->GetGameObject() : nullptr;
    engine::GameObject* standInStones = loop.game->stoneEmitter.Get();
    loop.game->caveController = engine::Ref<engine::Component>(cave.cave.Get());
    if (cave.stones) loop.game->stoneEmitter = engine::Ref<engine::GameObject>(cave.stones->GetGameObject());
    if (standInCave != nullptr) engine::Destroy(standInCave);
    if (cave.stones && standInStones != nullptr) engine::Destroy(standInStones);
}

// The locations set the loop's conditions; the beams' adverts go through the world's advert pacing.
void ConnectBeamsAndLocations(const Korvel::Delvmar::BeamsAndLocations& mine, const Korvel::Delvmar::MiningLoopPieces& loop) {
    if (loop.game == nullptr) return;
    const engine::Ref<Korvel::Delvmar::GameController> game(loop.game);
    if (mine.locations != nullptr) {
        mine.locations->gameControllerObject = engine::Ref<engine::GameObject>(loop.game->GetGameObject());
        mine.locations->setLocationConditions = [game](const Korvel::Delvmar::Location::States& s) {
            if (auto* g = game.Get())
                g->SetLocationConditions(s.speed, s.production, s.rigidity, s.visualRigidity, s.constantSpeed,
                                         s.constantLocationSpeed);
        };
    }
    engine::GameObject* advertObject = engine::GameObject::Find("Advert");
    auto* advert = advertObject != nullptr ? advertObject->GetComponent<Korvel::Delvmar::Advert>() : nullptr;
    if (mine.beams != nullptr && advert != nullptr) {
        const engine::Ref<Korvel::Delvmar::Advert> pacing(advert);
        mine.beams->showRewardedAdvert = [pacing](Block<> action) {
            if (auto* a = pacing.Get()) a->ShowRewardedAdvertWithCallBack(std::move(action));
        };
    }
}

// The mine's clans button opens the clans through the loop (its OpenClans event) once the depth
// unlocks them; until then the lock over it shows the notice.
void PlaceClansButton(const Korvel::Delvmar::MineHud& standIn, const Korvel::Delvmar::MiningLoopPieces& loop) {
    if (standIn.clans == nullptr || loop.game == nullptr) return;
    const engine::Ref<Korvel::Delvmar::GameController> game(loop.game);
    standIn.clans->onClick.AddListener([game] {
        if (auto* g = game.Get()) g->OpenClans();
    });
    auto* lock = standIn.clans->GetGameObject()->AddComponent<Korvel::Delvmar::ClanController>();
    lock->clanButton = engine::Ref<ui::Button>(standIn.clans);
    lock->cantUseClanButton = engine::Ref<ui::Button>(standIn.clansLocked);
}

// While a beam stands, the mine's charge button, depth row, settings button and click boost give
// way to the beam's bar. The money stays: the beam's bar has no top bar of its own to show it in.
void HideHudUnderBeams(const Korvel::Delvmar::MineHud& hud, const Korvel::Delvmar::BeamsAndLocations& mine,
                       const Korvel::Delvmar::PlayPieces& play) {
    Korvel::Delvmar::BeamSpawner* beams = mine.beams;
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

}  // namespace

void RegisterMainScene(bool onScreen) {
    engine::SceneManager::RegisterScene("Main", [onScreen](engine::Scene&) {
        // The cave first: it is the mine's backdrop, and its camera is the one the world draws through.
        const Korvel::Delvmar::CaveHandles cave = Korvel::Delvmar::BuildMineCave();
        // The sound next: the screen's buttons tap through it.
        const GameAudio audio = BuildGameAudio();
        // The mine's HUD, on screen only; it is connected to the game's pieces once they exist.
        Korvel::Delvmar::MineHud standIn;
        if (onScreen) standIn = Korvel::Delvmar::BuildMineHud(audio.tapSound);
        engine::GameObject::Create("OVRALinkController")->AddComponent<Korvel::Delvmar::OVRALinkController>();
        // The cave's loot and its spawner, before the storage: a kilometre's new yields are in place
        // when the storage recomputes the coins per second.
        Korvel::Delvmar::BuildLoot();
        // The storage, money, gem slot, haul and sale-all offer: before the components that spend or
        // credit through it. The spawner's yields for a kilometre may be built before or after it
        // (the storage recomputes the coins per second behind every handler of the built scene).
        const Korvel::Delvmar::EconomyScene economy = Korvel::Delvmar::BuildEconomy();
        // On screen its window gets the screens' look, before the first row is copied from its template.
        if (onScreen) Korvel::Delvmar::AddStorageScreen(economy);
        // The world's managers, camera, effects and hints; its time manager comes before anything
        // that asks for timers. Its touch controller goes on the cave's camera: one camera draws the
        // mine, maps taps into it and moves.
        Korvel::Delvmar::BuildGameWorld(Korvel::Delvmar::WorldSceneSettings::Load(),
                                        {audio.music, audio.tapSound, audio.backgroundMusic},
                                        Korvel::Delvmar::MineCameraOf(cave));
        // The world's advert pacing takes over from the economy's advert stand-in.
        if (economy.advert != nullptr) engine::DestroyImmediate(economy.advert->GetGameObject());
        // The shop, its popups and navigation, after the economy whose storage shows its popups and
        // before the mining loop, whose stand-in shop stays out then; the shop's execution order
        // starts it before the game controller, so it hears the first LoadGame.
        const Korvel::Delvmar::WorldScreens screens = Korvel::Delvmar::AddWorldScreens();
        RouteStandInButtons(standIn, screens);
        // The locations and beams, before the mining loop, whose stand-ins of them stay out then.
        const Korvel::Delvmar::BeamsAndLocations mine =
            Korvel::Delvmar::BuildBeamsAndLocations(Korvel::Delvmar::BeamSettings::FromAssets(), cave);
        // The mining loop, after the economy whose storage it brakes on: its controller starts after
        // the scene's other components, so its start step's offline replay and LoadGame reach them all.
        const Korvel::Delvmar::MiningLoopPieces loop = Korvel::Delvmar::BuildMiningLoop();
        DriveCaveFromLoop(loop, cave);
        ConnectBeamsAndLocations(mine, loop);
        PlaceClansButton(standIn, loop);
        // The game's alert windows: after the HUD, whose root they hide, and the shop, whose way back
        // to the mine they press; before the garage and roulette, whose stand-in money window then
        // stays out.
        Korvel::Delvmar::BuildGameAlerts(onScreen, standIn,
                                         screens.shop != nullptr ? screens.shop->goToMineButton.Get() : nullptr);
        // The garage, boosts, roulette and attribution events: after the loop, whose roulette window
        // they replace and through which the garage spends; before its start, so the first LoadGame
        // restores them; before the drill, whose own stand-in garage then stays out.
        const Korvel::Delvmar::PlayPieces play =
            Korvel::Delvmar::BuildPlay(Korvel::Delvmar::PlaySceneSettings::Load(), loop.game);
        // The skeleton pictures' data, before the drill and the garage's picture that show it.
        Korvel::Delvmar::LoadSkeletonPictures();
        // The drill: after the loop, which it hands its speed, and the economy, whose storage it pays;
        // its parts' placing (through the garage) ends the loop's start-up pause. Its level-up labels
        // and rate call are the world's.
        Korvel::Delvmar::ConnectGarageToDrill(
            play, Korvel::Delvmar::UseWorldDrillServices(Korvel::Delvmar::BuildDrillScene()));
        // The tutorial's hands point at the screens' buttons and hide under their windows: after the
        // garage, the shop and the beams' bar exist.
        Korvel::Delvmar::ConnectTutorial(
            Korvel::Delvmar::TutorialLinksOf(economy.storageWindow, screens.shopScreen, play, mine.beams));
        // The spawn timers: after the loop, whose controller starts last, so its first LoadGame
        // restores them.
        Korvel::Delvmar::BuildSpawning();
        // The HUD shows the storage's money and fill, the battery and the depth, takes the charge
        // taps, shows the big chest and is where the flying icons end: after every piece it shows.
        Korvel::Delvmar::ConnectMineHud(standIn, economy, loop, play, screens);
        HideHudUnderBeams(standIn, mine, play);
        // Last: after the scene's first frame every saving component of it is in place.
        engine::GameObject::Create("GameSceneSaveGate")->AddComponent<Korvel::Delvmar::GameSceneSaveGate>();
    });
}

}  // namespace app

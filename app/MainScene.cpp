#include "app/MainScene.h"

#include "app/GameAudio.h"
#include "app/StandInScreen.h"

#include "game/core/save/GameSave.h"
#include "game/core/start/SceneControllers.h"
#include "game/standins/EconomyScene.h"
#include "game/standins/MiningLoopScene.h"
#include "game/world/WorldScene.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace app {

void RegisterMainScene(bool onScreen) {
    engine::SceneManager::RegisterScene("Main", [onScreen](engine::Scene&) {
        // The sound first: the screen's buttons tap through it.
        const GameAudio audio = BuildGameAudio();
        if (onScreen) BuildStandInScreen(audio.tapSound);
        engine::GameObject::Create("OVRALinkController")->AddComponent<Korvel::Delvmar::OVRALinkController>();
        // The storage, money, gem slot, haul and sale-all offer: before the components that spend or
        // credit through it. The spawner's yields for a kilometre may be built before or after it
        // (the storage recomputes the coins per second behind every handler of the built scene).
        const Korvel::Delvmar::EconomyScene economy = Korvel::Delvmar::BuildEconomy();
        // The world's managers, camera, effects and hints; its time manager comes before anything
        // that asks for timers.
        Korvel::Delvmar::BuildGameWorld(Korvel::Delvmar::WorldSceneSettings::Load(),
                                        {audio.music, audio.tapSound, audio.backgroundMusic});
        // The world's advert pacing takes over from the economy's advert stand-in.
        if (economy.advert != nullptr) engine::DestroyImmediate(economy.advert->GetGameObject());
        // The mining loop, after the economy whose storage it brakes on: its controller starts after
        // the scene's other components, so its start step's offline replay and LoadGame reach them all.
        Korvel::Delvmar::BuildMiningLoop();
        // Last: after the scene's first frame every saving component of it is in place.
        engine::GameObject::Create("GameSceneSaveGate")->AddComponent<Korvel::Delvmar::GameSceneSaveGate>();
    });
}

}  // namespace app

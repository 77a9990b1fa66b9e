#include "game/world/cave/LadleTrickle.h"

#include "game/core/drill/Drill.h"
#include "game/core/drill/DrillEffects.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

void DressLadleTrickle(render2d::ParticleSystem& s) {
    s.loop = true;
    s.duration = 0.1f;  // a burst every this many seconds
    s.burstCount = 3;
    s.maxParticles = 40;
    s.startLifetime = {0.45f, 0.75f};
    s.startSpeed = {150, 380};
    s.direction = 90;
    s.spreadAngle = 140;
    s.gravity = 1600;
    s.startSize = {12, 22};
}

void LadleTrickle::Awake() {
    EventManager::UpgradeModeCamera.Subscribe(this, [this](bool on) { upgradeView_ = on; });
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { beamStands_ = true; });
    EventManager::BeamCrash.Subscribe(this, [this] { beamStands_ = false; });
}

void LadleTrickle::Start() {
    // The cave is built before the loop and the drill; by the first frame both are in the scene.
    if (!loop) loop = engine::Ref<GameController>(GameController::OfScene());
    if (!drill)
        if (auto* object = engine::GameObject::Find("Drill"))
            drill = engine::Ref<Drill::Drill>(object->GetComponent<Drill::Drill>());
    // A cave without the two (its own tests, the frame benchmark) never digs: no frame work.
    if (!loop || !drill) SetEnabled(false);
}

bool LadleTrickle::Digging() const {
    const GameController* g = loop.Get();
    return g != nullptr && drill && !g->paused && g->powerControl > 0.0f && g->storageControl > 0.0f && !upgradeView_ &&
           !beamStands_;
}

void LadleTrickle::Update() {
    const bool digging = Digging();
    for (size_t side = 0; side < ladles.size(); ++side) {
        auto* system = ladles[side].Get();
        if (system == nullptr) continue;
        if (!digging) {
            if (system->IsPlaying()) system->Stop();
            continue;
        }
        const auto part = side == 0 ? Drill::EffectPart::LeftLadle : Drill::EffectPart::RightLadle;
        system->GetGameObject()->SetPosition(Drill::EffectPlace(*drill.Get(), part));
        if (!system->IsPlaying()) system->Play();
    }
}

}  // namespace Korvel::Delvmar

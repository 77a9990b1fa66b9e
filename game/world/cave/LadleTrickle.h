#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/ParticleSystem.h"

namespace Korvel::Delvmar {

class GameController;
namespace Drill {
class Drill;
}

// The ladles' chips while the drill digs: each ladle's debris stands where that ladle works and
// throws a few chips at a steady rate. It digs while the mining loop runs unpaused with charge in
// the battery and room in the storage, no beam standing and the upgrade view closed; otherwise the
// chips stop (those in the air fall on). Without a loop or a drill at its start it switches itself off.
class LadleTrickle : public engine::Component {
public:
    std::array<engine::Ref<render2d::ParticleSystem>, 2> ladles;  // left, right
    engine::Ref<GameController> loop;  // found by tag or name at the start when unset
    engine::Ref<Drill::Drill> drill;   // found by name at the start when unset

    void Awake() override;
    void Start() override;
    void Update() override;
    bool Digging() const;

private:
    bool upgradeView_ = false;
    bool beamStands_ = false;
};

// Gives a ladle's debris the trickle's look: a small burst every fraction of a second.
void DressLadleTrickle(render2d::ParticleSystem& system);

}  // namespace Korvel::Delvmar

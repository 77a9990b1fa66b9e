#pragma once

#include <cstddef>
#include <vector>

#include "game/core/state/Confines.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Korvel::Delvmar::Drop {

// The magnet: for its work time it takes the cave's resources by itself, lowest first, one every
// 0.05 s, as if tapped. Resources below 500 are left to rise; one at or above yMaxPos ends the pass.
class Magnet : public engine::Component {
public:
    static constexpr double kStep = 0.05;
    static constexpr float kLowestTaken = 500.0f;

    Confines confines;
    float workTime = 0.0f;
    float yMaxPos = 0.0f;
    engine::Ref<engine::GameObject> spawner;
    std::vector<engine::Ref<engine::GameObject>> allResourcesInMine;  // highest first

    void UseMagnet(float time, float maxPos, engine::GameObject* spawnerObject);
    void SearchResources();

private:
    void Sort();
    engine::Routine Collect();
    bool started_ = false;
};

}  // namespace Korvel::Delvmar::Drop

#pragma once

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Drop {

// The chest part of a chest drop: its kind and, for a gold chest, its gold.
class Chest : public engine::Component {
public:
    ChestType type = ChestType::noneType;
    double goldCount = 0.0;
    engine::Ref<engine::GameObject> detail;  // the part inside a detail chest
    bool advertise = false;

    engine::GameObject* OpenDetailChest() const { return detail.Get(); }
    double OpenGoldChest() const { return goldCount; }
    ChestType GetChestType() const { return type; }
    void PutSomeGold(double gold) { goldCount = gold; }
    void PutRoulette() { type = ChestType::ChestWithRoulette; }
    void PutDetail(engine::GameObject* part) { detail = part; }
};

}  // namespace Korvel::Delvmar::Drop

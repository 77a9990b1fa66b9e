#pragma once

#include <string>
#include <vector>

#include "game/core/drop/Loot.h"
#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The wild-farm haul: while the mode runs every tapped resource goes here instead of the storage;
// when it ends a result alert lists the haul and sells it plainly or for the booster's multiple
// after a rewarded advert.
class WildFarmStorage : public engine::Component {
public:
    // One kind of the haul: its type and its price when it was first tapped.
    struct Haul {
        LootType type = LootType::Stone;
        double lootPrice = 0.0;
        double amount = 0.0;
    };

    engine::Ref<engine::GameObject> wildFarmEffect;
    engine::Ref<engine::GameObject> wildFarmResultAlert;
    engine::Ref<ui::Button> saleAllButton;
    engine::Ref<ui::Button> saleAllAdvertiseButton;
    engine::Ref<ui::Text> farmResultText;
    std::vector<Haul> lootDictionary;  // in the order the kinds were first tapped
    float boost = 1.0f;
    float clickBoost = 1.0f;

    void Awake() override;

    void StartWildFarmMode();
    void StopWildFarmMode();
    void PickUpResources(Drop::Loot* loot, float ladleMultiplier);
};

}  // namespace Korvel::Delvmar

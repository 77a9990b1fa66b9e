#pragma once

#include <cstdint>

#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar::Drop {

// Every tappable cave object and every resource template carries one. The spawner writes the
// resource values into the templates; the storage books taps from them (it multiplies
// lootCount in place when it books a tap).
class Loot : public engine::Component {
public:
    ui::SpritePtr goldImage;  // shown once the gold booster turned the resource gold
    ui::SpritePtr resImage;   // the resource's picture in storage rows and box labels
    float yDestroyPos = 0.0f;
    float scrollSpeed = 0.0f;
    bool alreadyTap = false;
    bool isActiveBoost = false;
    bool goldState = false;
    bool isAppearance = false;
    bool isUnlock = false;
    double lootCount = 1.0;  // units one tap gives
    int32_t openDeep = 0;    // kilometres
    double lootPrice = 0.0;  // money per unit
    double unlockPrice = 0.0;
    float unlockTime = 0.0f;
    double unlockWorkTime = 0.0;
    float unlockAdvCount = 0.0f;
    bool unlockProcessIsStart = false;
    LootType type = LootType::Stone;
    int32_t childAlive = 0;  // tap icons still flying

    // A tap icon arrived.
    void ChildDestroy() { --childAlive; }
    int32_t CheckAllChild() const { return childAlive; }
    const ui::SpritePtr& GetResImage() const { return resImage; }
};

}  // namespace Korvel::Delvmar::Drop

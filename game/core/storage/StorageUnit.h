#pragma once

#include "foundation/core/Delegates.h"
#include "game/core/drop/Loot.h"
#include "game/core/timers/CountdownTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// One resource row of the storage window, copied from the row template.
class StorageUnit : public engine::Component {
public:
    engine::Ref<engine::GameObject> blockState;      // lock overlay, shown while the kind is locked
    engine::Ref<engine::GameObject> iconBlockState;  // lock icon
    engine::Ref<engine::GameObject> separator;       // on every locked row but the first
    engine::Ref<CountdownTimer> unlockTimer;         // the study countdown, made on the first start
    engine::Ref<ui::Text> saleResPriceBlock;
    engine::Ref<ui::Text> resName;  // also the row's identity when rows are compared
    engine::Ref<ui::Text> resCount;
    engine::Ref<ui::Text> saleResPrice;
    engine::Ref<ui::Text> unlockResPrice;  // study caption, then the time left
    engine::Ref<ui::Slider> resCountProgress;
    engine::Ref<ui::Button> unlockButton;
    engine::Ref<ui::Button> saleResButton;
    engine::Ref<ui::Image> resImage;
    engine::Ref<engine::GameObject> coin;
    engine::Ref<ui::Text> unlockLabelText;

    bool BlockState() const { return blockState && blockState->ActiveSelf(); }
    void Unblock();
    void ShowSeparator(bool show);
    // Starts the kind's study: a countdown of its study time that runs on while the game is paused
    // or the storage is full, writing the time left into the kind; at its end endAction runs and
    // the countdown goes. The study button loses its listeners, so a study never starts twice.
    void StartUnlockTimer(Drop::Loot* loot, Block<> endAction);
    // Sets the time left of a running study.
    void ResetUnlockTimerTime(double time);
};

}  // namespace Korvel::Delvmar

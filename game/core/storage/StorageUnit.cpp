/*
 * Switches a storage row to its unlocked look and runs the study countdown shown in it.
 * StartUnlockTimer hands a CountdownTimer two callbacks: one copies the time left into the kind
 * and the row, the other runs the caller's end action and removes the timer. unlockTimer is filled
 * from the first start until that end.
 */
#include "game/core/storage/StorageUnit.h"

#include <string>
#include <utility>

#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/ITimerFactory.h"

namespace Korvel::Delvmar {

// Hiding blockState is what makes BlockState() return false; iconBlockState plays no part in that
// test.
void StorageUnit::Unblock() {
    if (blockState) blockState->SetActive(false);
    if (iconBlockState) iconBlockState->SetActive(false);
}

void StorageUnit::ShowSeparator(bool show) {
    if (separator) separator->SetActive(show);
}

void StorageUnit::StartUnlockTimer(Drop::Loot* loot, Block<> endAction) {
    if (loot == nullptr) return;
    if (!unlockTimer) {
        ITimerFactory* factory = TimerFactory::Current();
        CountdownTimer* timer = factory != nullptr ? factory->GetEmptyCountdownTimer(nullptr, TimerType::DefaultTimer) : nullptr;
        // Without the scene's time manager the row makes its countdown itself.
        if (timer == nullptr) timer = engine::GameObject::Create(ToString(TimerType::DefaultTimer))->AddComponent<CountdownTimer>();
        unlockTimer = timer;
    }
    if (coin) coin->SetActive(false);
    unlockTimer->SetUstopable(true);
    if (unlockLabelText) {
        const std::string studying = DelvmarLocalizator::GetLocalizationString("STOR_UNIT_STADYING", Modificator::ToUpper);
        unlockLabelText->SetText(studying);
    }
    engine::Ref<StorageUnit> self(this);
    engine::Ref<Drop::Loot> kind(loot);
    unlockTimer->SetCallbackTimer(
        loot->unlockTime, engine::Guarded(self, [this, kind](double remaining) {
            if (kind) kind->unlockWorkTime = remaining;
            if (unlockResPrice) {
                const std::string left = DrillFormatter::TimeFormatter(remaining);
                unlockResPrice->SetText(left);
            }
        }),
        engine::Guarded(self, [this, endAction = std::move(endAction)] {
            // endAction runs while unlockTimer is still set; emptying it afterwards lets a later
            // start create a new countdown.
            DelegateUtils::SafeInvoke(endAction);
            if (unlockTimer) engine::Destroy(unlockTimer->GetGameObject());
            unlockTimer = {};
        }));
    if (unlockButton) unlockButton->onClick.RemoveAllListeners();
}

// Does nothing until StartUnlockTimer has made the countdown, so a study must be started first and
// then given its time left.
void StorageUnit::ResetUnlockTimerTime(double time) {
    if (unlockTimer) unlockTimer->SetTime(time);
}

}  // namespace Korvel::Delvmar

/*
 * Declines each purchase the player cannot pay for, without asking anything.
 */
#include "game/standins/StandInNotEnoughMoney.h"

#include "foundation/core/Delegates.h"
#include "game/core/events/EventManager.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

void StandInNotEnoughMoney::Awake() {
    // The unnamed second argument is the retry. The failure action runs last, after the advert
    // block was told to close and the amount was logged.
    EventManager::NotEnoughtMoney.Subscribe(this, [](double missing, const Block<>&, const Block<>& onFail) {
        EventManager::CloseWinAdvBlockEvent();
        engine::LogInfo(std::string(kTag) + ": " + DrillFormatter::MoneyKFormatter(missing) + " missing");
        DelegateUtils::SafeInvoke(onFail);
    });
}

}  // namespace Korvel::Delvmar

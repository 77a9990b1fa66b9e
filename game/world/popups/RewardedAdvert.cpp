/*
 * Moves the action into the given advert, or passes it to the event manager when the pointer is
 * null.
 */
#include "game/world/popups/RewardedAdvert.h"

#include <utility>

#include "game/core/events/EventManager.h"

namespace Korvel::Delvmar {

void ShowRewardedAdvert(IRewardedAdvert* advert, Block<> action) {
    if (advert != nullptr) {
        advert->ShowRewardedAdvertWithCallBack(std::move(action));
        return;
    }
    Managers::EventManager::CallRewardedAdvertWithActionEvent(action);
}

}  // namespace Korvel::Delvmar

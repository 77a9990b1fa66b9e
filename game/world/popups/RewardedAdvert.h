#pragma once

#include "foundation/core/Delegates.h"

namespace Korvel::Delvmar {

// What the game screens need of the advert pacing: run an action after a completed rewarded
// advert (a skipped or failed advert runs nothing).
class IRewardedAdvert {
public:
    virtual ~IRewardedAdvert() = default;
    virtual void ShowRewardedAdvertWithCallBack(Block<> action) = 0;
};

// Through the given advert, or, without one, by raising CallRewardedAdvertWithAction, which the
// advert pacing hears.
void ShowRewardedAdvert(IRewardedAdvert* advert, Block<> action);

}  // namespace Korvel::Delvmar

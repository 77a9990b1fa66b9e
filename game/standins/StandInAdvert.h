#pragma once

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// Where the stand-in takes its rewarded adverts from: the framework's ads feature by default.
class IRewardedAdverts {
public:
    virtual ~IRewardedAdverts() = default;
    virtual bool IsRewardedAdsAvailable() = 0;
    // Exactly one of the three callbacks runs.
    virtual void ShowRewarded(Block<> onSuccess, Block<> onSkip, FailBlock onFail) = 0;
};

// The game's rewarded adverts until the cave world paces them: a reward action runs only after a
// completed advert; a skipped or failed one, or none without an ads feature, runs nothing.
class StandInAdvert : public engine::Component {
public:
    // Null: the framework's ads feature (when the registry has one).
    IRewardedAdverts* adverts = nullptr;

    // Subscribes to CallRewardedAdvertWithAction and CallRewardedAdvert.
    void Awake() override;
    // Counts the seconds without adverts and raises RewardedAdvertiseStatus.
    void Update() override;

    void CallRewardedAdvertWithAction(const Block<>& action);

private:
    IRewardedAdverts* Source();
};

}  // namespace Korvel::Delvmar

/*
 * Creates the spawn timers' object, points it at the loop controller and gives it the test for
 * advert readiness.
 */
#include "game/scene/Spawning.h"

#include "framework/ads/AdsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "game/core/loop/GameController.h"
#include "game/core/spawn/SpawnTimeController.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

SpawnPieces BuildSpawning(GameController* game) {
    SpawnPieces pieces;
    pieces.timers = engine::GameObject::Create("SpawnTimeController")->AddComponent<SpawnTimeController>();
    pieces.timers->gameController = game;
    // The ads feature is looked up on every call, so the answer follows its current state;
    // interstitial and rewarded adverts must both be available.
    pieces.timers->advertsReady = [] {
        auto* ads = FeatureStorageUtils::Get<AdsFeature>();
        return ads != nullptr && ads->IsInterstitialAdsAvailable() && ads->IsRewardedAdsAvailable();
    };
    return pieces;
}

}  // namespace Korvel::Delvmar

/*
 * Makes the given game-services provider, if there is one, the active one, then signs in through
 * whichever provider is active and reports success once the sign-in has answered.
 */
#include "framework/services/PlayServiceFeature.h"

#include <utility>

#include "platform/sdk/gameservices/GameServices.h"

PlayServiceFeature::PlayServiceFeature(std::shared_ptr<gameservices::IGameServices> services)
    : Feature(kPriority, kName), services_(std::move(services)) {}

void PlayServiceFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    if (services_) gameservices::SetActive(services_);
    auto* active = gameservices::Active();
    // Without a provider there is no answer to wait for, so start-up goes on at once.
    if (active == nullptr) {
        Initialized();
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    // Whatever the sign-in's result: a failed one only means no cloud copy later.
    active->SignIn(engine::Guarded(lifetime_, [this, onSuccess](bool) {
        Initialized();
        DelegateUtils::SafeInvoke(onSuccess);
    }));
}

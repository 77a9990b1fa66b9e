/*
 * Sends activations and app events to the social SDK that is active at the moment of the call, and
 * does nothing when there is none.
 */
#include "game/world/ads/Analytic.h"

#include <memory>

#include "game/core/events/EventManager.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/sdk/analytics/AnalyticsSdks.h"

namespace Korvel::Delvmar {

void Analytic::ActivateApp() {
    auto sdk = sdk::analytics::Active().social;
    if (!sdk) return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The callback may wait inside the SDK itself; a strong pointer there would keep the SDK
    // alive, while a weak one drops the activation if the SDK is gone.
    std::weak_ptr<sdk::analytics::ISocialSdk> weak = sdk;
    sdk->Init([weak] {
        if (auto ready = weak.lock()) ready->ActivateApp();
    });
}

void Analytic::SendAppEvent(const std::string& token) {
    if (auto sdk = sdk::analytics::Active().social) sdk->LogAppEvent(token);
}

void Analytic::Awake() {
    ActivateApp();
    Managers::EventManager::SendAppEvent.Subscribe(this, [](const std::string& token) { SendAppEvent(token); });
}

void Analytic::OnApplicationPause(bool paused) {
    if (paused) return;
    NotificationsManager::ClearAllNotif();
    ActivateApp();
}

}  // namespace Korvel::Delvmar

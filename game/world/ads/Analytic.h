#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// Reports the app's activations (when created and at every return from the background) and the
// advert app events to the social network SDK; an SDK not yet initialised is initialised first
// and the activation reported when it is ready.
class Analytic : public engine::Component {
public:
    void Awake() override;
    void OnApplicationPause(bool paused) override;

    static void ActivateApp();
    static void SendAppEvent(const std::string& token);
};

}  // namespace Korvel::Delvmar

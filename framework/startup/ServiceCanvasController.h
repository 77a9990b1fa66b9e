#pragma once

#include "foundation/core/Delegates.h"
#include "framework/core/AlertsRoot.h"
#include "platform/engine/Component.h"

class NotificationController;

namespace GameCore {

// The persistent canvas holding the roots under which alerts, toasts, reward fly-outs and the
// clans screens appear.
class ServiceCanvasController : public engine::Component {
public:
    ServiceCanvasController() = default;
    ServiceCanvasController(const ServiceCanvasController&) = default;

    const ScreenRoot& Alerts() const { return alerts; }
    const ScreenRoot& Clans() const { return clans; }
    const ScreenRoot& ClansFragment() const { return clansFragment; }
    NotificationController* GetNotificationController() const { return notificationController; }

    // Enables the reward fly-out view builder when there is one.
    Block<> ActivateDropItemViewBuilder() {
        return engine::Guarded(engine::Ref<ServiceCanvasController>(this), [this] {
            if (hasDropItemViewBuilder) dropItemViewBuilderEnabled = true;
        });
    }

    ScreenRoot alerts{true, "alerts"};
    ScreenRoot clans{true, "clans"};
    ScreenRoot clansFragment{true, "clansFragment"};
    NotificationController* notificationController = nullptr;
    bool hasDropItemViewBuilder = false;
    bool dropItemViewBuilderEnabled = false;
    // The clans layer's canvas group.
    bool clanLayerActive = false;
    double clanLayerAlpha = 0.0;
};

}  // namespace GameCore

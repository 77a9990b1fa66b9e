#pragma once

#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/AlertsRoot.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemViews.h"
#include "framework/notifications/NotificationViews.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

struct GCConfig;

namespace GameCore {

// How the service canvas is built.
struct ServiceCanvasOptions {
    // Someone looks at a screen: the roots get their on-screen objects and an event system is
    // made when the scene has none. Headless (false) the alerts root stays without its object, so
    // alerts only log; the clans roots always carry theirs (their panels run headless, undrawn).
    bool onScreen = false;
    engine::Vector2 referenceResolution{1080, 1920};
    // Above the game's canvases.
    int sortingOrder = 100;
    // The scene tag the drop-item feature searches for; empty: no fly-outs.
    std::string dropItemSystemTag = "DropItemSystem";

    // The drop-item tag from the settings (none when the feature is not configured).
    static ServiceCanvasOptions From(const GCConfig* config, bool onScreen);
};

// The persistent canvas holding the roots under which alerts, toasts, reward fly-outs and the
// clans screens appear. Draw order, bottom first: clans layer, fly-outs, alerts, toasts (the
// consent alert's warning toast must show over it).
class ServiceCanvasController : public engine::Component {
public:
    ServiceCanvasController() = default;
    ServiceCanvasController(const ServiceCanvasController&) = default;

    // Builds the canvas and its roots in the current scene, kept across scene loads.
    static ServiceCanvasController* Build(const ServiceCanvasOptions& options = {});

    ui::CanvasGroup* ClanCanvasGroup() const { return clanCanvasGroup.Get(); }
    ui::Canvas* AlertsCanvas() const { return alertsCanvas.Get(); }
    const ScreenRoot& Alerts() const { return alerts; }
    const ScreenRoot& Clans() const { return clans; }
    const ScreenRoot& ClansFragment() const { return clansFragment; }
    NotificationController* GetNotificationController() const { return notificationController.Get(); }
    ::DropItemViewBuilder* GetDropItemViewBuilder() const { return dropItemViewBuilder.Get(); }
    ui::RectTransform* ToastRoot() const { return toastRoot.Get(); }
    ui::RectTransform* FlyoutRoot() const { return flyoutRoot.Get(); }
    DropItemSystem* GetDropItemSystem() const { return dropItemSystem.Get(); }

    // Enables the reward fly-out view builder when there is one.
    Block<> ActivateDropItemViewBuilder();

    // The clans layer: the state is kept here and mirrored onto the layer's objects when built.
    void SetClanLayerActive(bool active);
    void SetClanLayerAlpha(double alpha);

    engine::Ref<ui::CanvasGroup> clanCanvasGroup;
    engine::Ref<ui::Canvas> alertsCanvas;
    ScreenRoot clans{true, "clans"};
    ScreenRoot alerts{true, "alerts"};
    ScreenRoot clansFragment{true, "clansFragment"};
    engine::Ref<NotificationController> notificationController;
    // Set by whoever adds the builder under the fly-out root, disabled until the clans activate it.
    engine::Ref<::DropItemViewBuilder> dropItemViewBuilder;
    engine::Ref<ui::RectTransform> toastRoot;
    engine::Ref<ui::RectTransform> flyoutRoot;
    engine::Ref<DropItemSystem> dropItemSystem;
    bool clanLayerActive = false;
    double clanLayerAlpha = 0.0;
};

}  // namespace GameCore

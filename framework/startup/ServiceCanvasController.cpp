/*
 * Builds the canvas tree for the framework's own screens and records its parts in a
 * ServiceCanvasController on the same object. Build first makes the layers, then fills the
 * controller's fields from them. Later calls change only the clans layer and the drop-item view
 * builder.
 */
#include "framework/startup/ServiceCanvasController.h"

#include <algorithm>

#include "framework/core/GCConfig.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemViews.h"
#include "framework/notifications/NotificationViews.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace GameCore {

namespace {
// Each layer fills its parent. Those placed straight under the canvas are created in draw order,
// bottom first, so moving a Layer call in Build changes what covers what.
ui::RectTransform* Layer(const std::string& name, ui::RectTransform* parent) {
    auto* rect = ui::CreateRect(name, parent);
    ui::Stretch(rect);
    return rect;
}

// The name is set either way; without a screen the object stays unset.
ScreenRoot Root(const char* name, ui::RectTransform* rect, bool onScreen) {
    ScreenRoot root{true, name};
    if (onScreen) root.object = rect->GetGameObject();
    return root;
}
}  // namespace

ServiceCanvasOptions ServiceCanvasOptions::From(const GCConfig* config, bool onScreen) {
    ServiceCanvasOptions options;
    options.onScreen = onScreen;
    const auto* dropItems = config != nullptr ? config->DropItemSystem() : nullptr;
    // A missing config or section replaces the default tag with an empty one, which turns the
    // drop-item system off in Build.
    options.dropItemSystemTag = dropItems != nullptr ? dropItems->tag : std::string();
    return options;
}

ServiceCanvasController* ServiceCanvasController::Build(const ServiceCanvasOptions& options) {
    ui::Canvas* canvas = ui::CreateCanvas("ServiceCanvas", options.referenceResolution, 0.0f, options.sortingOrder);
    auto* object = canvas->GetGameObject();
    engine::DontDestroyOnLoad(object);
    auto* rect = canvas->GetComponent<ui::RectTransform>();

    // The clans layer stays hidden until the clans are opened.
    auto* clanLayer = Layer("Clans", rect);
    auto* clanGroup = clanLayer->GetGameObject()->AddComponent<ui::CanvasGroup>();
    // Zero alpha and the inactive layer match the controller's initial clanLayerAlpha and
    // clanLayerActive, so state and objects agree before the first setter call.
    clanGroup->alpha = 0.0f;
    auto* clansRoot = Layer("ClansMain", clanLayer);
    auto* fragmentRoot = Layer("ClansFragment", clanLayer);
    clanLayer->GetGameObject()->SetActive(false);

    // The drop-item feature finds the system by its tag when the features initialise.
    auto* flyouts = Layer("DropItems", rect);
    DropItemSystem* system = nullptr;
    // With an empty tag the layer is still made, but the controller's dropItemSystem stays null.
    if (!options.dropItemSystemTag.empty()) {
        flyouts->GetGameObject()->SetTag(options.dropItemSystemTag);
        system = flyouts->GetGameObject()->AddComponent<DropItemSystem>();
    }

    auto* alertsRect = Layer("Alerts", rect);
    auto* alertsCanvas = alertsRect->GetGameObject()->AddComponent<ui::Canvas>();

    auto* toasts = Layer("Toasts", rect);
    NotificationController* toastView = BuildNotificationView(toasts);

    auto* controller = object->AddComponent<ServiceCanvasController>();
    controller->clanCanvasGroup = clanGroup;
    controller->alertsCanvas = alertsCanvas;
    // The clans build their panels headless too (nothing is drawn), so they get their roots always.
    controller->clans = Root("clans", clansRoot, true);
    controller->alerts = Root("alerts", alertsRect, options.onScreen);
    controller->clansFragment = Root("clansFragment", fragmentRoot, true);
    controller->notificationController = toastView;
    controller->toastRoot = toasts;
    controller->flyoutRoot = flyouts;
    controller->dropItemSystem = system;

    // An event system already in the scene is reused. A new one is kept across scene loads, as the
    // canvas is.
    if (options.onScreen && ui::EventSystem::Current() == nullptr) {
        engine::DontDestroyOnLoad(ui::CreateEventSystem()->GetGameObject());
    }
    return controller;
}

// The builder is looked up when the block runs, not when it is made, so it may be set in between.
Block<> ServiceCanvasController::ActivateDropItemViewBuilder() {
    return engine::Guarded(engine::Ref<ServiceCanvasController>(this), [this] {
        if (auto* builder = dropItemViewBuilder.Get()) builder->SetEnabled(true);
    });
}

// The flag is stored even when there is no layer object to switch.
void ServiceCanvasController::SetClanLayerActive(bool active) {
    clanLayerActive = active;
    if (auto* group = clanCanvasGroup.Get()) group->GetGameObject()->SetActive(active);
}

// The clamped value is what gets stored: 1.4 becomes 1.0 and -0.2 becomes 0.0. Alpha does not
// touch the active flag, so showing the layer takes both setters.
void ServiceCanvasController::SetClanLayerAlpha(double alpha) {
    clanLayerAlpha = std::clamp(alpha, 0.0, 1.0);
    if (auto* group = clanCanvasGroup.Get()) group->alpha = static_cast<float>(clanLayerAlpha);
}

}  // namespace GameCore

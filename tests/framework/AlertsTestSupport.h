#pragma once

#include <algorithm>
#include <vector>

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/BackPressListener.h"
#include "framework/core/FeaturesInitData.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UiFactory.h"

// What the alert view tests share: a back-button stack and an on-screen alerts root.
namespace alertstest {

// The back button's listener stack: newest first, like the back-press feature.
class BackStack : public IBackPressRegistry {
public:
    bool AddListener(IBackPressListener* l) override {
        listeners.push_back(l);
        return true;
    }
    bool RemoveListener(IBackPressListener* l) override {
        auto it = std::find(listeners.begin(), listeners.end(), l);
        if (it == listeners.end()) return false;
        listeners.erase(it);
        return true;
    }
    // True when a listener consumed the press.
    bool Press() {
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if ((*it)->OnBackPress()) return true;
        return false;
    }
    std::vector<IBackPressListener*> listeners;
};

// An event system and a service canvas with a stretched alerts root; returns the root.
inline ui::RectTransform* MakeAlertsRoot() {
    ui::CreateEventSystem();
    auto* canvas = ui::CreateCanvas("Service", {1080, 1920});
    auto* root = ui::CreateRect("Alerts", canvas->GetComponent<ui::RectTransform>());
    ui::Stretch(root);
    return root;
}

// Initialises `alerts` on screen under `root`, with `back` as its back-button stack.
inline void PlaceAlerts(AlertsFeature& alerts, BackStack& back, ui::RectTransform* root) {
    alerts.Screens().SetBackPressRegistry(&back);
    FeaturesInitData data;
    data.alertsRoot = ScreenRoot{true, "alerts", root->GetGameObject()};
    alerts.Initialize(data, nullptr, nullptr);
}

}  // namespace alertstest

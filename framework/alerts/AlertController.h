#pragma once

#include <memory>
#include <utility>

#include "framework/alerts/Alert.h"
#include "framework/core/BackPressListener.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/ui/RectTransform.h"

class CoreAlertsParams;
class YesNoAlertController;
struct SpritePack;

namespace Alerts {

// What an alert view needs of the alerts service.
class IAlertHost {
public:
    virtual ~IAlertHost() = default;
    // When `alert` is the current alert: clears it and shows the next queued one.
    virtual void ReleaseAlert(const Alert* alert) = 0;
    // Takes a hidden confirmation view back for reuse.
    virtual void ReturnController(YesNoAlertController* controller) = 0;
    virtual IBackPressRegistry* BackPressRegistry() const = 0;
    virtual const CoreAlertsParams* AlertsParams() const = 0;
    // The icon of the award alert's amount; null when none is known.
    virtual const SpritePack* HardCurrencyIconPack() const { return nullptr; }
};

// Base of every alert view. A show asked for before the start step runs waits for the end of
// the frame of that step.
class AlertController : public engine::Component {
public:
    AlertController() = default;
    AlertController(const AlertController& other) : engine::Component(other), alertsFeature(other.alertsFeature) {}

    // The service; set by the service when it places the view.
    IAlertHost* alertsFeature = nullptr;

    bool Showed() const { return showed_; }
    bool Initialized() const { return initialized_; }
    void Show() { Show(false); }
    // With force, ProcessShow runs again even when already showing.
    void Show(bool force);
    void Hide();
    // The service's placing step: marks the view shown and shows it at once when it has started.
    void RequestShow();

    void Start() override;

    // The model shown by this view; setting it updates the view where the view has texts.
    virtual void SetAlert(std::shared_ptr<Alert> alert) = 0;
    virtual std::shared_ptr<Alert> GetAlert() const = 0;

    ui::RectTransform* Rect();
    // The service is going away (with the features, before the back-press stack): leave the stack
    // now, since the view may be destroyed after the stack is gone.
    void LeaveService();

protected:
    virtual void ProcessShow() = 0;
    virtual void ProcessHide() = 0;
    // Releases `alert` when it is still the service's current one.
    void ReleaseAlert(const std::shared_ptr<Alert>& alert);
    // Empties `held` before releasing it, so whatever the release starts finds no model here.
    template <class Model>
    void ReleaseHeld(std::shared_ptr<Model>& held) {
        auto alert = std::move(held);
        held.reset();
        ReleaseAlert(alert);
    }
    void RegisterBackPress(IBackPressListener* listener);
    void UnregisterBackPress(IBackPressListener* listener);

    bool showed_ = false;
    bool initialized_ = false;

private:
    engine::Routine ShowAtEndOfFrame();
    engine::Ref<ui::RectTransform> rect_;
    // The stack it registered with, so it leaves the same one even after the service is gone.
    IBackPressRegistry* backPressRegistry_ = nullptr;
    IBackPressListener* backPressListener_ = nullptr;
};

}  // namespace Alerts

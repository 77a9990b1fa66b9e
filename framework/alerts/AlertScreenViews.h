#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "framework/alerts/AlertController.h"
#include "framework/alerts/CoreAlertsParams.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Ref.h"

class AlertsFeature;
class YesNoAlertController;

// The on-screen side of the alerts service: copies the view template of an alert's class under
// the alerts root, pools hidden confirmation views and serves the views' needs.
class AlertScreenViews : public Alerts::IAlertHost {
public:
    explicit AlertScreenViews(AlertsFeature& feature);
    // Views that outlive the service stop calling it.
    ~AlertScreenViews() override;
    AlertScreenViews(const AlertScreenViews&) = delete;
    AlertScreenViews& operator=(const AlertScreenViews&) = delete;

    void ReleaseAlert(const Alert* alert) override;
    void ReturnController(YesNoAlertController* controller) override;
    IBackPressRegistry* BackPressRegistry() const override;
    const CoreAlertsParams* AlertsParams() const override { return &params_; }
    const SpritePack* HardCurrencyIconPack() const override { return hardCurrency_ ? &*hardCurrency_ : nullptr; }

    // Templates and looks; missing general templates are built in code on first use.
    CoreAlertsParams& Params() { return params_; }
    // The back button's listener stack (default: the registry's back-press feature).
    void SetBackPressRegistry(IBackPressRegistry* registry) { backPress_ = registry; }
    void SetHardCurrencyIconPack(std::optional<SpritePack> pack) { hardCurrency_ = std::move(pack); }
    size_t PoolSize() const;

    // Places the alert's view under root and asks it to show; false when no template serves the
    // alert's class.
    bool Show(const std::shared_ptr<Alert>& alert, engine::GameObject* root);

private:
    Alerts::AlertController* GetController(const std::shared_ptr<Alert>& alert, engine::GameObject* root);
    static Alerts::AlertController* Copy(const engine::Ref<engine::GameObject>& source, engine::GameObject* root);

    AlertsFeature& feature_;
    CoreAlertsParams params_;
    std::deque<engine::Ref<YesNoAlertController>> yesNoControllers_;
    std::vector<engine::Ref<Alerts::AlertController>> views_;
    IBackPressRegistry* backPress_ = nullptr;
    std::optional<SpritePack> hardCurrency_;
    bool generalBuilt_ = false;
};

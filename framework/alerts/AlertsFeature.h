#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "framework/alerts/Alert.h"
#include "framework/alerts/AlertScreenViews.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/core/AlertsRoot.h"
#include "framework/core/BackPressListener.h"
#include "framework/core/DOZA.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

class AlertsFeature;

// A shown alert. Views release their alert through the feature so the next queued one appears.
// The headless views below write the alert's texts to the log; screen views derive from this too.
class AlertView : public IBackPressListener, public std::enable_shared_from_this<AlertView> {
public:
    AlertView(AlertsFeature& feature, std::shared_ptr<Alert> alert) : feature_(&feature), alert_(std::move(alert)) {}
    ~AlertView() override;
    virtual void Show() = 0;
    const std::shared_ptr<Alert>& GetAlert() const { return alert_; }

protected:
    // Releases the alert when it is still the feature's current one.
    void Release();
    void RegisterBackPress();
    void UnregisterBackPress();

    AlertsFeature* feature_;
    std::shared_ptr<Alert> alert_;
    bool backPressRegistered_ = false;
};

// One button; the back button is swallowed while it shows.
class ErrorAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    // The button: runs onAccept, then hides and releases.
    void Accept();
    bool OnBackPress() override { return true; }
    const ErrorAlert* Model() const { return static_cast<const ErrorAlert*>(alert_.get()); }
};

// Two buttons; the back button acts as cancel.
class YesNoAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    void Action();
    void Cancel();
    bool OnBackPress() override;
    const YesNoAlert* Model() const { return static_cast<const YesNoAlert*>(alert_.get()); }

private:
    void Press(bool action);
    bool pressed_ = false;
};

// Any other alert: logged; it closes through Close().
class SimpleAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    void Close();
    bool OnBackPress() override { return false; }
};

// Rate prompt with no player to ask: logged and postponed at once.
class RateAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    bool OnBackPress() override { return false; }
};

// Award with no player: logged and closed as by its take button (the award is granted already).
class AwardAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    bool OnBackPress() override { return false; }
};

// Support-mail offer with no player: logged and closed as by its cancel button.
class BadRateAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    bool OnBackPress() override { return false; }
};

// Privacy consent: the only way out is signing up, so the sign-up runs as soon as it shows. A
// failure is logged and the alert stays for SignUp() to retry; the back button is swallowed.
class GDPRAlertView : public AlertView {
public:
    using AlertView::AlertView;
    void Show() override;
    // One request at a time; answers after the view is gone, or a second answer, are dropped.
    void SignUp();
    bool SigningUp() const { return signingUp_; }
    bool OnBackPress() override { return true; }

private:
    bool signingUp_ = false;
    uint64_t request_ = 0;
};

using AlertViewFactory = std::function<std::shared_ptr<AlertView>(AlertsFeature&, const std::shared_ptr<Alert>&)>;

// Modal alerts, one at a time, in the order they were queued.
class AlertsFeature : public Feature, public IInitErrorPresenter {
public:
    static constexpr int kPriority = 2;
    static constexpr const char* kName = "Alerts Feature";

    explicit AlertsFeature(const AlertsFeatureConfig* config);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // Null is ignored. Queued alerts wait until the feature has its root.
    void AddAlert(std::shared_ptr<Alert> alert);
    // Shows the next queued alert when none is current and the root is set.
    void CheckAlerts();
    // Called by the view of the current alert.
    void ReleaseAlert(const Alert* alert);
    // The same release, for callers that hold the model.
    void HideAlert(const Alert* alert) { ReleaseAlert(alert); }
    // Confirmation views hidden on screen come back here for reuse.
    void ReturnController(YesNoAlertController* controller) { screens_.ReturnController(controller); }
    // The on-screen views, used when the root has an object: templates, looks, pool.
    AlertScreenViews& Screens() { return screens_; }

    const AlertsRoot& Root() const { return root_; }
    // Setting a root shows an alert queued before it.
    void SetRoot(const AlertsRoot& root);
    const std::shared_ptr<Alert>& CurrentAlert() const { return currentAlert_; }
    AlertView* CurrentView() const { return currentView_.get(); }
    size_t QueuedCount() const { return alerts_.size(); }
    const AlertsFeatureConfig* Config() const { return config_ ? &*config_ : nullptr; }

    // Views by the model's class (the headless views by default).
    void SetViewFactory(AlertViewFactory factory) { viewFactory_ = std::move(factory); }
    static std::shared_ptr<AlertView> HeadlessViews(AlertsFeature& feature, const std::shared_ptr<Alert>& alert);

    // The start-up error alert with localised "DOZA_INIT_ERROR_*" texts; without a root yet the
    // given one is taken, so the player sees it. A failed request asks to check the connection
    // ("DOZA_INIT_ERROR_DESC"), a damaged installation to reinstall ("DOZA_INIT_ERROR_LOCAL_DESC").
    void ShowInitError(int64_t code, InitErrorCause cause, const AlertsRoot& root, Block<> retry) override;
    static std::shared_ptr<ErrorAlert> MakeInitErrorAlert(int64_t code, Block<> onAccept,
                                                          InitErrorCause cause = InitErrorCause::Connection);

private:
    std::optional<AlertsFeatureConfig> config_;
    AlertsRoot root_;
    std::deque<std::shared_ptr<Alert>> alerts_;
    std::shared_ptr<Alert> currentAlert_;
    std::shared_ptr<AlertView> currentView_;
    AlertViewFactory viewFactory_;
    AlertScreenViews screens_{*this};
};

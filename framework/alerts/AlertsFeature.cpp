/*
 * Queues modal alerts and shows them one at a time, on screen when possible and otherwise through
 * headless views that write to the log. CheckAlerts moves the front of the queue into
 * currentAlert_ and starts its view; the view ends by calling ReleaseAlert, which clears the
 * current alert and calls CheckAlerts again. Some headless views release inside Show, so these
 * calls can nest, and state must be set before control passes to a view or callback. Views hold
 * themselves and their model in local pointers while they release, because the feature may drop
 * its own references meanwhile.
 */
#include "framework/alerts/AlertsFeature.h"

#include <utility>

#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/localization/LocalizationFeature.h"

namespace {
IBackPressRegistry* BackPressRegistry() { return FeatureStorageUtils::Get<IBackPressRegistry>(); }
}  // namespace

// The registry is given a raw this, so the listener has to be gone before the view's memory is.
AlertView::~AlertView() { UnregisterBackPress(); }

void AlertView::Release() {
    if (alert_) feature_->ReleaseAlert(alert_.get());
}

// Keeps AddListener's answer, so UnregisterBackPress removes this view only after a registration
// that was accepted. Without a registry the flag stays as it was.
void AlertView::RegisterBackPress() {
    if (auto* registry = BackPressRegistry()) backPressRegistered_ = registry->AddListener(this);
}

// Can be called repeatedly: the flag is cleared first, so the call from the destructor does
// nothing after an earlier one from Accept or Press.
void AlertView::UnregisterBackPress() {
    if (!backPressRegistered_) return;
    backPressRegistered_ = false;
    if (auto* registry = BackPressRegistry()) registry->RemoveListener(this);
}

void ErrorAlertView::Show() {
    RegisterBackPress();
    const auto* model = Model();
    GameCore::Logger::Log(AlertsFeature::kName, "ErrorAlert: " + model->title + " | " + model->desc +
                                                    (model->onAccept ? " | [" + model->button + "]" : ""));
}

void ErrorAlertView::Accept() {
    if (!alert_) return;
    auto self = shared_from_this();  // the release below may replace the feature's current view
    // Holds the model past the reset of alert_, so the address given to ReleaseAlert still belongs
    // to this alert and can't match a newer one.
    auto alert = alert_;
    // Runs while this alert is still current, so an alert queued by the callback waits for the
    // release below instead of showing over this one.
    DelegateUtils::SafeInvoke(static_cast<const ErrorAlert*>(alert.get())->onAccept);
    UnregisterBackPress();
    alert_.reset();
    feature_->ReleaseAlert(alert.get());
}

void YesNoAlertView::Show() {
    pressed_ = false;
    RegisterBackPress();
    const auto* model = Model();
    GameCore::Logger::Log(AlertsFeature::kName, "YesNoAlert: " + model->header + " | " + model->message + " | [" +
                                                    model->actionButtonText + "] [" + model->cancelButtonText + "]");
}

void YesNoAlertView::Action() { Press(true); }
void YesNoAlertView::Cancel() { Press(false); }

// Returns true even when the press is ignored because a button has already answered.
bool YesNoAlertView::OnBackPress() {
    Cancel();
    return true;
}

// Both buttons and the back button end here, and the first one wins. The callback runs before the
// release, so an alert it queues waits its turn behind those already queued.
void YesNoAlertView::Press(bool action) {
    if (!alert_ || pressed_) return;
    pressed_ = true;
    auto self = shared_from_this();
    auto alert = alert_;
    alert_.reset();  // a second press does nothing
    const auto* model = static_cast<const YesNoAlert*>(alert.get());
    DelegateUtils::SafeInvoke(action ? model->onActionCallback : model->onCancelCallback);
    UnregisterBackPress();
    feature_->ReleaseAlert(alert.get());
}

void SimpleAlertView::Show() { GameCore::Logger::Log(AlertsFeature::kName, "Alert shown"); }

void SimpleAlertView::Close() {
    if (!alert_) return;
    auto self = shared_from_this();
    // Moving empties alert_, so a second Close stops at the check above, while the local pointer
    // keeps the model alive for the release.
    auto alert = std::move(alert_);
    feature_->ReleaseAlert(alert.get());
}

// Finishes within Show: the release starts the next queued alert before this call returns, so self
// must keep the view alive once the feature has dropped it.
void RateAlertView::Show() {
    GameCore::Logger::Log(AlertsFeature::kName, "RateAlert: postponed");
    auto self = shared_from_this();
    auto alert = std::move(alert_);
    DelegateUtils::SafeInvoke(static_cast<const RateAlert*>(alert.get())->onRatePostponed);
    feature_->ReleaseAlert(alert.get());
}

void AwardAlertView::Show() {
    const auto& content = static_cast<const BonusAlert*>(alert_.get())->content;
    GameCore::Logger::Log(AlertsFeature::kName, "BonusAlert: +" + std::to_string(content.currency) +
                                                    (content.hasOtherStuff ? " and more" : "") + "; taken");
    auto self = shared_from_this();
    // The content reference above points into the model, so the log line comes before the model is
    // handed over and released.
    auto alert = std::move(alert_);
    feature_->ReleaseAlert(alert.get());
}

void BadRateAlertView::Show() {
    GameCore::Logger::Log(AlertsFeature::kName, "BadRateAlert: closed");
    auto self = shared_from_this();
    auto alert = std::move(alert_);
    feature_->ReleaseAlert(alert.get());
}

void GDPRAlertView::Show() {
    RegisterBackPress();
    GameCore::Logger::Log(AlertsFeature::kName, "GDPRAlert: signing up");
    SignUp();
}

// Sends the consent request with two callbacks that act on the view only while their request is
// the pending one. Success releases the alert; failure leaves it in place, so SignUp can be called
// again.
void GDPRAlertView::SignUp() {
    if (!alert_ || signingUp_) return;
    auto self = shared_from_this();  // an answer inside the postback may release this view
    signingUp_ = true;
    // Numbers the attempts so late answers can be told apart. If request 1 fails and a retry
    // starts request 2, another answer to request 1 finds request_ at 2 and is dropped, though
    // signingUp_ is true again.
    const uint64_t request = ++request_;
    // A weak pointer, so a postback that stores its callbacks doesn't keep a dismissed view alive.
    std::weak_ptr<AlertView> weak = weak_from_this();
    auto current = [weak, request]() -> GDPRAlertView* {
        auto view = std::static_pointer_cast<GDPRAlertView>(weak.lock());
        return view && view->request_ == request && view->signingUp_ ? view.get() : nullptr;
    };
    Block<> success = [current] {
        auto* view = current();
        if (view == nullptr) return;
        // The pointer from current() owns nothing, and ReleaseAlert drops the feature's reference
        // to this view, so one is held here until the callback ends.
        auto keep = view->shared_from_this();
        view->signingUp_ = false;
        GameCore::Logger::Log(AlertsFeature::kName, "GDPRAlert: signed up");
        view->UnregisterBackPress();
        auto alert = std::move(view->alert_);
        view->feature_->ReleaseAlert(alert.get());
    };
    FailBlock fail = [current](int64_t code, const std::string&) {
        auto* view = current();
        if (view == nullptr) return;
        // Clearing the flag while alert_ stays set is what lets the next SignUp past its first
        // check.
        view->signingUp_ = false;
        auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
        const std::string key = "DOZA_GDPR_SIGN_UP_ERROR";
        GameCore::Logger::Warning(AlertsFeature::kName,
                                  "GDPRAlert: " + (localization ? localization->Get(key, Modificator::DontModify) : key) +
                                      " (code " + std::to_string(code) + ")");
    };
    // A success answer given inside the postback empties alert_ and releases the alert. This copy
    // keeps the model, and the postback stored in it, alive until the call returns.
    auto alert = alert_;
    DelegateUtils::SafeInvoke(static_cast<const GDPRAlert*>(alert.get())->signInPostback, success, fail);
}

// A null config leaves Config() null and passes a null JSON value on, which selects the built-in
// looks.
AlertsFeature::AlertsFeature(const AlertsFeatureConfig* config) : Feature(kPriority, kName), viewFactory_(&HeadlessViews) {
    if (config != nullptr) config_ = *config;
    screens_.Params().yesNoAlertViewDataParams =
        CoreAlertsParams::ViewDataFromJson(config != nullptr ? config->alertsParams : nlohmann::ordered_json());
}

// The root is set first, so alerts queued earlier start to show before the feature reports itself
// initialized.
void AlertsFeature::InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail) {
    SetRoot(initData.alertsRoot);
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void AlertsFeature::SetRoot(const AlertsRoot& root) {
    root_ = root;
    // An alert queued before the root existed (a failed resource cache) must reach the player.
    CheckAlerts();
}

void AlertsFeature::AddAlert(std::shared_ptr<Alert> alert) {
    if (!alert) return;
    alerts_.push_back(std::move(alert));
    CheckAlerts();
}

void AlertsFeature::CheckAlerts() {
    // Without a root the queue is kept untouched. With a current alert nothing happens either, as
    // its release calls back here.
    if (!root_ || currentAlert_) return;
    while (!alerts_.empty()) {
        // Set before any view exists, because a view may release within Show and ReleaseAlert
        // compares against this pointer.
        currentAlert_ = std::move(alerts_.front());
        alerts_.pop_front();
        // On screen when the root has an object and a template serves the class; else headless.
        if (auto* object = root_.object.Get(); object != nullptr && screens_.Show(currentAlert_, object)) return;
        auto view = viewFactory_ ? viewFactory_(*this, currentAlert_) : nullptr;
        if (!view) {
            currentAlert_.reset();  // no view for this class: dropped
            continue;
        }
        // Stored before Show, since a nested release may already put the next alert's view here;
        // assigning afterwards would overwrite it. The local view keeps this one alive through the
        // call. Alerts shown by screens_ don't set currentView_.
        currentView_ = view;
        view->Show();
        return;
    }
}

void AlertsFeature::ReleaseAlert(const Alert* alert) {
    // A late or repeated release names an alert that is no longer current and is ignored, so it
    // can't close the one that followed. An alert still waiting in the queue isn't removed this
    // way.
    if (alert == nullptr || currentAlert_.get() != alert) return;
    // Both are cleared before CheckAlerts, which returns at once while an alert is current and may
    // store a new view.
    currentAlert_.reset();
    currentView_.reset();
    CheckAlerts();
}

// dynamic_cast also accepts derived classes, so the first matching test decides the view. Null for
// an unlisted class makes CheckAlerts drop the alert and go on to the next.
std::shared_ptr<AlertView> AlertsFeature::HeadlessViews(AlertsFeature& feature, const std::shared_ptr<Alert>& alert) {
    // The same class order as the screen views.
    if (dynamic_cast<YesNoAlert*>(alert.get()) != nullptr) return std::make_shared<YesNoAlertView>(feature, alert);
    if (dynamic_cast<RateAlert*>(alert.get()) != nullptr) return std::make_shared<RateAlertView>(feature, alert);
    if (dynamic_cast<BadRateAlert*>(alert.get()) != nullptr) return std::make_shared<BadRateAlertView>(feature, alert);
    if (dynamic_cast<ErrorAlert*>(alert.get()) != nullptr) return std::make_shared<ErrorAlertView>(feature, alert);
    if (dynamic_cast<AppUpdateAlert*>(alert.get()) != nullptr) return std::make_shared<SimpleAlertView>(feature, alert);
    if (dynamic_cast<GDPRAlert*>(alert.get()) != nullptr) return std::make_shared<GDPRAlertView>(feature, alert);
    if (dynamic_cast<BonusAlert*>(alert.get()) != nullptr) return std::make_shared<AwardAlertView>(feature, alert);
    return nullptr;
}

// Without the localization feature the texts are the keys themselves, so the alert can be built
// before localization is available.
std::shared_ptr<ErrorAlert> AlertsFeature::MakeInitErrorAlert(int64_t code, Block<> onAccept, InitErrorCause cause) {
    auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
    auto text = [localization](const char* key) {
        return localization ? localization->Get(key, LocalizationMode::DontModify) : std::string(key);
    };
    const char* desc = cause == InitErrorCause::Installation ? "DOZA_INIT_ERROR_LOCAL_DESC" : "DOZA_INIT_ERROR_DESC";
    return std::make_shared<ErrorAlert>(text("DOZA_INIT_ERROR_TITLE"), text(desc),
                                        text("DOZA_INIT_ERROR_BTN"), std::move(onAccept), code);
}

// Queues first, so that SetRoot finds the alert and shows it through CheckAlerts. With a root
// already set, AddAlert shows it at once or leaves it behind the current alert. If the given root
// is empty too, the alert waits for a later SetRoot. The retry runs when the button is pressed.
void AlertsFeature::ShowInitError(int64_t code, InitErrorCause cause, const AlertsRoot& root, Block<> retry) {
    AddAlert(MakeInitErrorAlert(code, std::move(retry), cause));
    if (!root_ && root) SetRoot(root);
}

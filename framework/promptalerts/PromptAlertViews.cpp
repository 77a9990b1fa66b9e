/*
 * Runs the rate, bad-rate, consent and update prompts: wires their buttons, slides or fades them
 * in, turns taps into callbacks, a mail or an opened page, and destroys the view once it has gone
 * out. alert_ holds the model, and in the rating prompts showed_ tells whether a tap still counts.
 * Listeners and tween callbacks test an engine::Ref, so those that arrive after the view's end do
 * nothing. OnDestroy() repeats the clean-up for a view destroyed without being hidden.
 */
#include "framework/promptalerts/PromptAlertViews.h"

#include <string>

#include "foundation/core/Logger.h"
#include "foundation/intents/EmailUtils.h"
#include "foundation/intents/NativeUtils.h"
#include "framework/alerts/AlertFades.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/rate/RateFeature.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace {
constexpr const char* kTag = "Alerts Feature";

void CancelTweensOf(const engine::Component* c) {
    if (c != nullptr) tween::CancelAll(c->GetGameObject());
}

void OpenUrl(const std::optional<std::string>& url, const char* what) {
    // An absent and an empty URL are treated alike: the tap only logs, for example "No terms URL
    // to open".
    if (!url || url->empty()) {
        GameCore::Logger::Warning(kTag, std::string("No ") + what + " to open");
        return;
    }
    engine::Application::OpenURL(*url);
}
}  // namespace

// ---- sliding (rate, bad rate) ----

void SlidingAlertController::StopTweens() {
    // Tweens are cancelled per game object, so the canvas group and the panel each need their own
    // call.
    CancelTweensOf(canvasGroup.Get());
    CancelTweensOf(containerTransform.Get());
}

void SlidingAlertController::ProcessShow() {
    if (overlay) overlay->SetActive(ShowOverlay());
    if (auto* container = containerTransform.Get()) {
        // Set at each show, so the slide starts below the edge wherever the panel was: from -560
        // to 0 for a 560-high one.
        container->SetAnchoredPosition({0, -container->Height()});
        tween::MoveAnchored(container, {0, 0}, kSlideTime).SetEase(tween::Ease::OutQuad);
    }
    if (canvasGroup) tween::FadeAlpha(canvasGroup.Get(), 1.0f, kFadeTime);
}

void SlidingAlertController::ProcessHide() {
    ReleaseHeld(alert_);
    engine::Ref<SlidingAlertController> self(this);
    auto done = [self] {
        if (self) engine::Destroy(self->GetGameObject());
    };
    if (auto* container = containerTransform.Get()) {
        // A show slide still under way would pull the panel up while this one takes it down.
        CancelTweensOf(container);
        const float x = container->AnchoredPosition().x;
        tween::MoveAnchored(container, {x, -container->Height()}, kSlideTime)
            .SetEase(tween::Ease::InQuad)
            .OnComplete(done);
    } else {
        // Without a panel there is no slide to report its end, so a delay of the same length
        // destroys the view.
        tween::DelayedCall(GetGameObject(), kSlideTime, done);
    }
}

void SlidingAlertController::OnDestroy() {
    StopTweens();
    // Also drops the delayed destroy of ProcessHide(), which is tied to the view's own object.
    tween::CancelAll(GetGameObject());
    ReleaseHeld(alert_);
}

// ---- rate ----

void RateAlertController::Awake() {
    if (wired_) return;
    wired_ = true;
    // The lit stars come from the RateFeature setting, or from the config's built-in default when
    // that feature is absent. A value of 3 lights indices 0 to 2.
    int defaultStars = ::RateFeatureConfig{}.defaultStars;
    if (auto* rate = FeatureStorageUtils::Get<RateFeature>()) defaultStars = rate->RateFeatureConfig().defaultStars;
    engine::Ref<RateAlertController> self(this);
    for (size_t j = 0; j < rateButtons.size(); ++j) {
        // Captured by value, so each button keeps its own rating, counted from 1.
        const int stars = static_cast<int>(j) + 1;
        if (rateButtons[j]) rateButtons[j]->onClick.AddListener([self, stars] { if (self) self->OnRateButtonClick(stars); });
        if (j < rateOnStars.size() && rateOnStars[j]) rateOnStars[j]->SetActive(static_cast<int>(j) < defaultStars);
    }
    if (cancelButton) cancelButton->onClick.AddListener([self] { if (self) self->OnCancelButtonClick(); });
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

bool RateAlertController::ShowOverlay() const {
    const auto* model = Model();
    return model != nullptr && model->showOverlay;
}

void RateAlertController::Close(const std::function<void(const RateAlert&)>& call) {
    // The first answer clears showed_, so taps during the slide-out are dropped.
    if (!showed_) return;
    // The local pointer keeps the model alive through its callback, which may hide this view and
    // release alert_. An alert of another type gets no callback, but the view still closes.
    if (auto model = std::dynamic_pointer_cast<RateAlert>(alert_)) {
        call(*model);
        if (!showed_) return;  // the callback hid the view itself
    }
    showed_ = false;
    ProcessHide();
}

void RateAlertController::OnRateButtonClick(int index) {
    Close([index](const RateAlert& model) { DelegateUtils::SafeInvoke(model.onAppRated, index); });
}

void RateAlertController::OnCancelButtonClick() {
    Close([](const RateAlert& model) { DelegateUtils::SafeInvoke(model.onRatePostponed); });
}

// ---- bad rate ----

void BadRateAlertController::Awake() {
    if (wired_) return;
    wired_ = true;
    engine::Ref<BadRateAlertController> self(this);
    if (writeMessageButton)
        writeMessageButton->onClick.AddListener([self] { if (self) self->OnWriteMessageButtonClick(); });
    if (cancelButton) cancelButton->onClick.AddListener([self] { if (self) self->OnCancelButtonClick(); });
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

bool BadRateAlertController::ShowOverlay() const {
    const auto* model = dynamic_cast<const BadRateAlert*>(alert_.get());
    return model != nullptr && model->showOverlay;
}

void BadRateAlertController::OnWriteMessageButtonClick() {
    // A tap after the prompt has been closed must not open a second mail.
    if (!showed_) return;
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    if (core == nullptr || !core->SupportMail() || core->SupportMail()->empty()) {
        GameCore::Logger::Warning(kTag, "No support mail address; the mail is not written");
    } else {
        const IGameAdapter* game = core->GameAdapter();
        // Without a game adapter the player id and version are passed as empty strings and the
        // mail is still attempted.
        const std::string playerId = game != nullptr ? game->PlayerId().value_or(std::string()) : std::string();
        const std::string version = game != nullptr ? game->ConfigVersion() : std::string();
        EmailUtils::SendMailByUrl(playerId, version, *core->SupportMail(), core->SupportMailSubject().value_or(""));
    }
    // Reached on both paths, so the prompt closes even when there is no address to write to.
    Hide();
}

// ---- privacy consent ----

void GDPRAlertController::Awake() {
    if (!wired_) {
        wired_ = true;
        engine::Ref<GDPRAlertController> self(this);
        if (termsButton) termsButton->onClick.AddListener([self] { if (self) self->OnTermsButtonClick(); });
        if (privacyButton) privacyButton->onClick.AddListener([self] { if (self) self->OnPrivacyButtonClick(); });
        if (signUpButton) signUpButton->onClick.AddListener([self] { if (self) self->OnSignUpButtonClick(); });
    }
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

void GDPRAlertController::ProcessShow() {
    // Undone in ProcessHide(), and again in OnDestroy() for a view that is destroyed without being
    // hidden.
    RegisterBackPress(this);
    GetGameObject()->SetActive(true);
    Alerts::FadeInFromClear(canvasGroup.Get(), kFadeTime);
}

void GDPRAlertController::ProcessHide() {
    UnregisterBackPress(this);
    engine::Ref<GDPRAlertController> self(this);
    auto done = [self] {
        if (!self) return;
        // Released after the fade, unlike in the sliding prompts, which do it as soon as hiding
        // starts.
        self->ReleaseHeld(self->alert_);
        engine::Destroy(self->GetGameObject());
    };
    Alerts::FadeOutThen(GetGameObject(), canvasGroup.Get(), kFadeTime, done);
}

void GDPRAlertController::OnTermsButtonClick() {
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    // A missing core feature counts as a missing URL. The consent prompt itself stays open.
    OpenUrl(core != nullptr ? core->TermsUrl() : std::nullopt, "terms URL");
}

void GDPRAlertController::OnPrivacyButtonClick() {
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    OpenUrl(core != nullptr ? core->PrivacyUrl() : std::nullopt, "privacy URL");
}

void GDPRAlertController::OnSignUpButtonClick() {
    // One request at a time, also for taps that do not pass through the button.
    if (!alert_ || signingUp_) return;
    // Stays set from the tap until the loader has gone again after a failure. The request goes out
    // from OnSignUpLoaderShowed(), when the loader reports that it is up, or at once without a
    // loader.
    signingUp_ = true;
    if (signUpButton) signUpButton->SetInteractable(false);
    engine::Ref<GDPRAlertController> self(this);
    if (signUpLoader) signUpLoader->StartLoadingAnimation([self] { if (self) self->OnSignUpLoaderShowed(); });
    else OnSignUpLoaderShowed();
}

void GDPRAlertController::OnSignUpLoaderShowed() {
    if (!alert_) return;
    // Each request takes a new number, and either answer raises it again. If this one is 5, the
    // first answer makes request_ 6, so a second answer carrying 5 is ignored; a retry then gets
    // 7.
    const uint64_t request = ++request_;
    engine::Ref<GDPRAlertController> self(this);
    // Only the first answer of the current request counts; answers after the view died are dropped.
    auto answered = [self, request] { return self && self->request_ == request && self->signingUp_; };
    Block<> success = [self, answered] {
        if (answered()) self->OnSignInSuccess();
    };
    FailBlock fail = [self, answered](int64_t code, const std::string& message) {
        if (answered()) self->OnSignInFailed(code, message);
    };
    // Held locally, since signInPostback may answer before it returns and so hide the view that
    // owns alert_.
    auto alert = alert_;
    DelegateUtils::SafeInvoke(alert->signInPostback, success, fail);
}

void GDPRAlertController::OnSignInSuccess() {
    // signingUp_ stays true, so taps while the prompt fades out cannot start another request.
    ++request_;
    Hide();
}

void GDPRAlertController::OnSignInFailed(int64_t, const std::string&) {
    ++request_;
    engine::Ref<GDPRAlertController> self(this);
    // The button comes back when the loader has gone, not at the failure itself, so a retry cannot
    // overlap the closing animation.
    if (signUpLoader) signUpLoader->StopLoadingAnimation(0, false, true, [self] { if (self) self->OnSignUpLoaderHided(); });
    else OnSignUpLoaderHided();
    if (auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>()) {
        auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
        const std::string key = "DOZA_GDPR_SIGN_UP_ERROR";
        // Without localisation the key itself is shown. If this toast is still the only one on
        // screen from an earlier try, NotificationsFeature cuts it short and shows it again.
        toasts->ShowNotification(Notification(
            NotificationType::Warning, localization != nullptr ? localization->Get(key, Modificator::DontModify) : key));
    }
}

void GDPRAlertController::OnSignUpLoaderHided() {
    // Cleared together with the button's lock, because OnSignUpButtonClick() refuses taps while
    // the flag is set.
    signingUp_ = false;
    if (signUpButton) signUpButton->SetInteractable(true);
}

void GDPRAlertController::OnDestroy() {
    UnregisterBackPress(this);
    ReleaseHeld(alert_);
    CancelTweensOf(canvasGroup.Get());
}

// ---- forced update ----

void AppUpdateAlertController::Awake() {
    if (!wired_) {
        wired_ = true;
        engine::Ref<AppUpdateAlertController> self(this);
        if (storeButton) storeButton->onClick.AddListener([self] { if (self) self->OnStoreButtonClick(); });
    }
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

void AppUpdateAlertController::ProcessShow() {
    RegisterBackPress(this);
    GetGameObject()->SetActive(true);
    if (canvasGroup) {
        // A fade still running on the group would drive the same alpha as the new one.
        CancelTweensOf(canvasGroup.Get());
        tween::FadeAlpha(canvasGroup.Get(), 1.0f, kFadeTime);
    }
}

void AppUpdateAlertController::ProcessHide() {
    UnregisterBackPress(this);
    engine::Ref<AppUpdateAlertController> self(this);
    auto done = [self] {
        // ReleaseHeld() is not called here; OnDestroy() does it when the object goes.
        if (self) engine::Destroy(self->GetGameObject());
    };
    Alerts::FadeOutThen(GetGameObject(), canvasGroup.Get(), kFadeTime, done);
}

void AppUpdateAlertController::OnStoreButtonClick() {
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    if (core == nullptr || !core->AppStoreLink() || core->AppStoreLink()->empty()) {
        GameCore::Logger::Warning(kTag, "No store link to open");
        return;
    }
    // Nothing here hides the prompt, whether the store opens or not, so the player can tap again.
    const auto outcome = NativeUtils::OpenApplicationStore(*core->AppStoreLink());
    if (!outcome.Ok()) GameCore::Logger::Warning(kTag, "Store page not opened: " + outcome.message);
}

void AppUpdateAlertController::OnDestroy() {
    UnregisterBackPress(this);
    ReleaseHeld(alert_);
    CancelTweensOf(canvasGroup.Get());
}

/*
 * Holds the view controllers of four prompt alerts; each gets its alert model through SetAlert and
 * plugs into the alert life cycle through the ProcessShow and ProcessHide overrides. The rating
 * and bad-rating views take the model slot and the show and hide steps from one sliding base and
 * add their buttons and an overlay choice. The consent and update views derive straight from
 * AlertController and also listen for the back button. Copying a view carries over its widget
 * references but not its model or its progress flags, so a copy needs its own SetAlert call.
 */
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "foundation/ui/ButtonLoaderAnimator.h"
#include "framework/alerts/AlertController.h"
#include "framework/alerts/PromptAlertModels.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

// Shared by the rate and bad-rate views: a panel that slides in from below, released as soon as
// it starts to hide, destroyed when it is out.
class SlidingAlertController : public Alerts::AlertController {
public:
    static constexpr float kSlideTime = 0.4f;
    static constexpr float kFadeTime = 0.2f;

    engine::Ref<ui::RectTransform> containerTransform;
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::GameObject> overlay;  // optional

    SlidingAlertController() = default;
    // alert_ is missing from this list, so a copy starts with a null model whatever the source was
    // showing. A new widget field must be added here as well, or copies will have it empty.
    SlidingAlertController(const SlidingAlertController& other)
        : Alerts::AlertController(other),
          containerTransform(other.containerTransform),
          canvasGroup(other.canvasGroup),
          overlay(other.overlay) {}

    void SetAlert(std::shared_ptr<Alert> alert) override { alert_ = std::move(alert); }
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }
    void OnDestroy() override;

protected:
    // The base keeps its model as a plain Alert, so the choice of showing the overlay is left to
    // the derived view, which knows the concrete model type.
    virtual bool ShowOverlay() const = 0;
    void ProcessShow() override;
    void ProcessHide() override;
    void StopTweens();
    // Shared ownership: the model lives at least as long as this pointer holds it. RateFeature
    // counts a prompt as pending while its model is alive, so holding on to a rating model can
    // block the next request unless one of its callbacks has already cleared that handle.
    std::shared_ptr<Alert> alert_;
};

// Asks for a star rating; a tap on a star closes it at once.
class RateAlertController : public SlidingAlertController {
public:
    std::vector<engine::Ref<ui::Button>> rateButtons;
    std::vector<engine::Ref<engine::GameObject>> rateOnStars;
    engine::Ref<ui::Button> cancelButton;

    RateAlertController() = default;
    // wired_ keeps its initial false here, so a copy does not inherit the wiring state of its
    // source.
    RateAlertController(const RateAlertController& other)
        : SlidingAlertController(other),
          rateButtons(other.rateButtons),
          rateOnStars(other.rateOnStars),
          cancelButton(other.cancelButton) {}

    // Stars lit from the rate feature's default (5 without the feature).
    void Awake() override;
    void OnRateButtonClick(int index);
    void OnCancelButtonClick();
    // Null when no alert is set or when the alert is of another type, so the result has to be
    // tested before use.
    const RateAlert* Model() const { return dynamic_cast<const RateAlert*>(alert_.get()); }

protected:
    bool ShowOverlay() const override;

private:
    // Takes what to tell the model as a function, so closing does not depend on which answer the
    // player gave.
    void Close(const std::function<void(const RateAlert&)>& call);
    bool wired_ = false;
};

// After a low rating: offers the support e-mail.
class BadRateAlertController : public SlidingAlertController {
public:
    engine::Ref<ui::Button> writeMessageButton;
    engine::Ref<ui::Button> cancelButton;

    BadRateAlertController() = default;
    BadRateAlertController(const BadRateAlertController& other)
        : SlidingAlertController(other), writeMessageButton(other.writeMessageButton), cancelButton(other.cancelButton) {}

    void Awake() override;
    void OnWriteMessageButtonClick();
    // Only hides: nothing is reported back, because RateFeature::OnRateApp records the low rating
    // itself and does not wait for this alert's outcome.
    void OnCancelButtonClick() { Hide(); }

protected:
    bool ShowOverlay() const override;

private:
    bool wired_ = false;
};

// Privacy consent: left only by signing up; the back button is swallowed.
class GDPRAlertController : public Alerts::AlertController, public IBackPressListener {
public:
    static constexpr float kFadeTime = 0.2f;

    engine::Ref<ui::Button> termsButton;
    engine::Ref<ui::Button> privacyButton;
    engine::Ref<ui::Button> signUpButton;
    engine::Ref<Korvel::UI::ButtonLoaderAnimator> signUpLoader;
    engine::Ref<ui::CanvasGroup> canvasGroup;

    GDPRAlertController() = default;
    // Besides alert_ and wired_, the sign-up state stays at its initial values, so a copy of a
    // view in the middle of a sign-up reports SigningUp() as false.
    GDPRAlertController(const GDPRAlertController& other)
        : Alerts::AlertController(other),
          termsButton(other.termsButton),
          privacyButton(other.privacyButton),
          signUpButton(other.signUpButton),
          signUpLoader(other.signUpLoader),
          canvasGroup(other.canvasGroup) {}

    // An alert of another type is stored as null, and GetAlert then returns null although SetAlert
    // was given an object.
    void SetAlert(std::shared_ptr<Alert> alert) override { alert_ = std::dynamic_pointer_cast<GDPRAlert>(alert); }
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }

    void OnTermsButtonClick();
    void OnPrivacyButtonClick();
    void OnSignUpButtonClick();
    void OnSignUpLoaderShowed();
    void OnSignInSuccess();
    void OnSignInFailed(int64_t errorCode, const std::string& errorMessage);
    void OnSignUpLoaderHided();
    bool OnBackPress() override { return true; }
    bool SigningUp() const { return signingUp_; }

    void Awake() override;
    void OnDestroy() override;

protected:
    void ProcessShow() override;
    void ProcessHide() override;

private:
    std::shared_ptr<GDPRAlert> alert_;
    bool wired_ = false;
    bool signingUp_ = false;
    uint64_t request_ = 0;
};

// Forced update: a dead end with a store button; the back button is swallowed.
class AppUpdateAlertController : public Alerts::AlertController, public IBackPressListener {
public:
    static constexpr float kFadeTime = 0.2f;

    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<ui::Button> storeButton;

    AppUpdateAlertController() = default;
    AppUpdateAlertController(const AppUpdateAlertController& other)
        : Alerts::AlertController(other), canvasGroup(other.canvasGroup), storeButton(other.storeButton) {}

    // Takes any alert type as it is, unlike the consent view, which narrows its model to
    // GDPRAlert.
    void SetAlert(std::shared_ptr<Alert> alert) override { alert_ = std::move(alert); }
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }

    void OnStoreButtonClick();
    bool OnBackPress() override { return true; }

    void Awake() override;
    void OnDestroy() override;

protected:
    void ProcessShow() override;
    void ProcessHide() override;

private:
    std::shared_ptr<Alert> alert_;
    bool wired_ = false;
};

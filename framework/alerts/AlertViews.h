/*
 * Declares the three alert views that the templates carry and the alerts service copies. Their
 * public refs are filled in on the template and carried to copies by the copy constructors, while
 * the alert and the wired_ flag belong to one instance. The host calls SetAlert before it requests
 * the show; buttons and the back key then lead to Hide. The refs are tested before use, so a
 * template may leave parts out.
 */
#pragma once

#include <memory>

#include "framework/alerts/AlertController.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

// Confirmation alert: two buttons coloured by the alert type; the back button cancels it.
// Hidden views are pooled by the service.
class YesNoAlertController : public Alerts::AlertController, public IBackPressListener {
public:
    // Seconds, shared by the panel's slide and the fade of the back, which have to end together.
    static constexpr float kAnimTime = 0.2f;

    // Fades by itself, because the panel slides instead of fading.
    engine::Ref<ui::Image> alertBack;
    // The colour at full show; its alpha is where the fade-in ends. It is kept apart because the
    // image's own alpha changes during the fades.
    engine::Color alertBackColor;
    engine::Ref<ui::RectTransform> content;
    engine::Ref<ui::Text> header;
    engine::Ref<ui::Text> message;
    engine::Ref<ui::Text> okButtonText;
    engine::Ref<ui::Text> cancelButtonText;
    engine::Ref<ui::Image> background;
    // The image on okButton, held separately so that UpdateView can swap its sprite by alert type.
    engine::Ref<ui::Image> okButtonImage;
    engine::Ref<ui::Button> okButton;
    engine::Ref<ui::Button> cancelButton;

    YesNoAlertController();
    YesNoAlertController(const YesNoAlertController& other);

    void SetAlert(std::shared_ptr<Alert> alert) override;
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }
    // Null before SetAlert, after an alert of another class, and from the press on. The view keeps
    // ownership.
    const YesNoAlert* Model() const { return alert_.get(); }

    void UpdateView();
    void OnOkButtonClick() { Press(true); }
    void OnCancelButtonClick() { Press(false); }
    bool OnBackPress() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void ProcessShow() override;
    void ProcessHide() override;

private:
    // True runs the action callback, false the cancel callback; both then release the alert and
    // hide.
    void Press(bool action);
    void Wire();
    std::shared_ptr<YesNoAlert> alert_;
    // Set by Wire and not copied, so a copy adds its own listeners.
    bool wired_ = false;
};

// Error alert: one button (hidden without a callback); the back button is swallowed.
class ErrorAlertController : public Alerts::AlertController, public IBackPressListener {
public:
    static constexpr float kAnimTime = 0.2f;

    // Fades the whole view; Awake sets it clear.
    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<ui::Text> headerText;
    engine::Ref<ui::Text> descriptionText;
    engine::Ref<ui::Text> acceptButtonText;
    engine::Ref<ui::Button> acceptButton;

    ErrorAlertController() = default;
    ErrorAlertController(const ErrorAlertController& other);

    void SetAlert(std::shared_ptr<Alert> alert) override;
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }
    // Still set while the view fades out, unlike in the confirmation view.
    const ErrorAlert* Model() const { return alert_.get(); }

    void UpdateView();
    void OnAcceptButtonClick();
    bool OnBackPress() override { return true; }

    void Awake() override;
    void OnDestroy() override;

protected:
    void ProcessShow() override;
    void ProcessHide() override;

private:
    std::shared_ptr<ErrorAlert> alert_;
    bool wired_ = false;
};

// Award alert: the hard-currency amount and a take button; not a back-button listener.
class AwardAlertController : public Alerts::AlertController {
public:
    static constexpr float kAnimTime = 0.2f;

    engine::Ref<ui::CanvasGroup> canvasGroup;
    engine::Ref<ui::Button> takeButton;
    // The row with amount and icon; switched off for awards that hold other things too.
    engine::Ref<engine::GameObject> currencyRewardContainer;
    engine::Ref<ui::Text> currencyText;
    engine::Ref<SpritePackView> currencyView;

    AwardAlertController() = default;
    AwardAlertController(const AwardAlertController& other);

    void SetAlert(std::shared_ptr<Alert> alert) override;
    std::shared_ptr<Alert> GetAlert() const override { return alert_; }
    const BonusAlert* Model() const { return alert_.get(); }

    // The icon shown beside the amount (the hard currency's pack).
    void SetCurrencyPack(const SpritePack* pack);
    // Runs no callback of the alert: taking the award just closes the view, and ProcessHide
    // releases the alert.
    void OnTakeButtonClick() { Hide(); }

    void Awake() override;
    void OnDestroy() override;

protected:
    void ProcessShow() override;
    void ProcessHide() override;

private:
    // Held from SetAlert until the hide begins, or until OnDestroy if no hide came first.
    std::shared_ptr<BonusAlert> alert_;
    bool wired_ = false;
};

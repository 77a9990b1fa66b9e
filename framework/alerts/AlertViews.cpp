/*
 * Runs the confirmation, error and award views. SetAlert casts the model to the view's own class,
 * ProcessShow and ProcessHide start the animations, and the callback given to FadeOutThen pools or
 * destroys the view at the end. They let go of the alert at different moments: confirmation on the
 * press, error after the fade-out, award when the hide begins. OnDestroy covers views that are
 * destroyed before that point. Callbacks hold a Ref to the view and test it, since the view may be
 * gone when they run.
 */
#include "framework/alerts/AlertViews.h"

#include <string>

#include "foundation/assets/UICache.h"
#include "foundation/core/ColorUtils.h"
#include "foundation/core/Logger.h"
#include "framework/alerts/AlertFades.h"
#include "framework/alerts/CoreAlertsParams.h"
#include "platform/engine/GameObject.h"
#include "platform/l10n/TextCase.h"
#include "platform/tween/Tween.h"

namespace {
constexpr const char* kTag = "Alerts Feature";

// Lets OnDestroy pass parts that may already be destroyed or were not set.
engine::GameObject* ObjectOf(const engine::Component* c) { return c != nullptr ? c->GetGameObject() : nullptr; }
}  // namespace

// ---- confirmation ----

YesNoAlertController::YesNoAlertController() : alertBackColor(ColorUtils::FromHex(0x232C3D80u)) {}

// alert_ and wired_ are left out on purpose of the list: a copy starts without an alert and with
// wired_ false, so that its own Awake adds listeners to its buttons.
YesNoAlertController::YesNoAlertController(const YesNoAlertController& other)
    : Alerts::AlertController(other),
      alertBack(other.alertBack),
      alertBackColor(other.alertBackColor),
      content(other.content),
      header(other.header),
      message(other.message),
      okButtonText(other.okButtonText),
      cancelButtonText(other.cancelButtonText),
      background(other.background),
      okButtonImage(other.okButtonImage),
      okButton(other.okButton),
      cancelButton(other.cancelButton) {}

void YesNoAlertController::Wire() {
    // A second pass would add the listeners again and make one click call the handler twice.
    if (wired_) return;
    wired_ = true;
    engine::Ref<YesNoAlertController> self(this);
    if (okButton) okButton->onClick.AddListener([self] { if (self) self->OnOkButtonClick(); });
    if (cancelButton) cancelButton->onClick.AddListener([self] { if (self) self->OnCancelButtonClick(); });
}

void YesNoAlertController::Awake() { Wire(); }

void YesNoAlertController::Start() {
    Alerts::AlertController::Start();
    if (alertBack) alertBack->SetColor(engine::Color::Clear());
}

void YesNoAlertController::SetAlert(std::shared_ptr<Alert> alert) {
    // An alert of another class gives null here; UpdateView then returns at once and the old texts
    // stay.
    alert_ = std::dynamic_pointer_cast<YesNoAlert>(alert);
    UpdateView();
}

void YesNoAlertController::UpdateView() {
    if (!alert_) return;
    if (header) header->SetText(l10n::ToUpper(alert_->header));
    if (message) message->SetText(alert_->message);
    if (okButtonText) okButtonText->SetText(l10n::ToUpper(alert_->actionButtonText));
    if (cancelButtonText) cancelButtonText->SetText(l10n::ToUpper(alert_->cancelButtonText));
    const CoreAlertsParams* params = alertsFeature != nullptr ? alertsFeature->AlertsParams() : nullptr;
    const YesNoAlertViewData* data = params != nullptr ? params->ViewDataByType(alert_->type) : nullptr;
    // The texts above are set in any case. Without a host or without data for this alert type, the
    // view keeps the colours it already has.
    if (data == nullptr) return;
    if (header) header->SetColor(data->headerColor);
    if (message) message->SetColor(data->textColor);
    if (okButtonText) okButtonText->SetColor(data->okButtonTextColor);
    if (cancelButtonText) cancelButtonText->SetColor(data->cancelButtonTextColor);
    if (background) background->SetColor(data->backgroundColor);
    // A sprite set here before CoreSkin starts is kept by it, so the button look chosen by alert
    // type wins over the template's default.
    if (okButtonImage)
        if (auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core"))
            okButtonImage->SetSprite((*atlas)[data->buttonSpriteName]);
}

void YesNoAlertController::ProcessShow() {
    RegisterBackPress(this);
    GetGameObject()->SetActive(true);
    // Takes the target colour at zero alpha, so that the fade below has to change the alpha alone.
    if (alertBack) alertBack->SetColor({alertBackColor.r, alertBackColor.g, alertBackColor.b, 0.0f});
    if (content) {
        tween::CancelAll(content->GetGameObject());
        // Starts just below the edge and slides up: a panel 640 high goes from y = -640 to 0 in
        // 0.2 s. The height is read at run time, so other panel sizes work too.
        content->SetAnchoredPosition({0, -content->Height()});
        tween::MoveAnchored(content.Get(), {0, 0}, kAnimTime).SetEase(tween::Ease::OutQuad);
    }
    if (alertBack) {
        tween::CancelAll(alertBack->GetGameObject());
        tween::FadeAlpha(alertBack.Get(), alertBackColor.a, kAnimTime);
    }
    if (alert_)
        GameCore::Logger::Log(kTag, "YesNoAlert: " + alert_->header + " | " + alert_->message + " | [" +
                                        alert_->actionButtonText + "] [" + alert_->cancelButtonText + "]");
}

void YesNoAlertController::ProcessHide() {
    UnregisterBackPress(this);
    if (content) {
        tween::CancelAll(content->GetGameObject());
        tween::MoveAnchored(content.Get(), {0, -content->Height()}, kAnimTime).SetEase(tween::Ease::InQuad);
    }
    engine::Ref<YesNoAlertController> self(this);
    auto done = [self] {
        if (!self) return;
        // Switched off before it goes back to the host, so a pooled view is hidden until
        // ProcessShow activates it again. With no host there is no pool, and the view is
        // destroyed.
        self->GetGameObject()->SetActive(false);
        if (self->alertsFeature != nullptr) self->alertsFeature->ReturnController(self.Get());
        else engine::Destroy(self->GetGameObject());
    };
    // The fade of the back takes as long as the panel's slide, so its end stands for the end of
    // both. Without a back, the timer on this object takes its place.
    Alerts::FadeOutThen(GetGameObject(), alertBack.Get(), kAnimTime, done);
}

// The order matters. The alert leaves alert_ first, so a second press or OnDestroy finds nothing;
// the local pointer keeps it alive while its callback runs; then it is released and the view
// hides.
void YesNoAlertController::Press(bool action) {
    if (!alert_) return;
    auto alert = std::move(alert_);  // a second press finds no alert
    alert_.reset();
    DelegateUtils::SafeInvoke(action ? alert->onActionCallback : alert->onCancelCallback);
    ReleaseAlert(alert);
    Hide();
}

bool YesNoAlertController::OnBackPress() {
    OnCancelButtonClick();
    // Reports the press as handled, even when Press found no alert.
    return true;
}

void YesNoAlertController::OnDestroy() {
    // The registry was given a raw pointer to this view, so it must be taken out before the view
    // is gone.
    UnregisterBackPress(this);
    for (const auto* c : {static_cast<const engine::Component*>(content.Get()),
                          static_cast<const engine::Component*>(alertBack.Get())})
        if (auto* go = ObjectOf(c)) tween::CancelAll(go);
    // The delayed call that stands in for a missing fade runs on this object, not on the back.
    tween::CancelAll(GetGameObject());
    // Destroyed on screen: the queue must not wait for a press that can no longer come.
    ReleaseHeld(alert_);
}

// ---- error ----

ErrorAlertController::ErrorAlertController(const ErrorAlertController& other)
    : Alerts::AlertController(other),
      canvasGroup(other.canvasGroup),
      headerText(other.headerText),
      descriptionText(other.descriptionText),
      acceptButtonText(other.acceptButtonText),
      acceptButton(other.acceptButton) {}

void ErrorAlertController::Awake() {
    if (!wired_) {
        wired_ = true;
        engine::Ref<ErrorAlertController> self(this);
        if (acceptButton) acceptButton->onClick.AddListener([self] { if (self) self->OnAcceptButtonClick(); });
    }
    // Clear until ProcessShow, so a new copy does not flash at full alpha before its fade-in.
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

void ErrorAlertController::SetAlert(std::shared_ptr<Alert> alert) {
    alert_ = std::dynamic_pointer_cast<ErrorAlert>(alert);
    UpdateView();
}

void ErrorAlertController::UpdateView() {
    if (!alert_) return;
    if (headerText) headerText->SetText(alert_->title);
    if (descriptionText) descriptionText->SetText(alert_->desc);
    if (acceptButtonText) acceptButtonText->SetText(alert_->button);
    // Without onAccept there is no button, and OnBackPress does nothing but swallow the press, so
    // Hide has to be called from outside the view.
    if (acceptButton) acceptButton->GetGameObject()->SetActive(static_cast<bool>(alert_->onAccept));
}

void ErrorAlertController::ProcessShow() {
    RegisterBackPress(this);
    GetGameObject()->SetActive(true);
    Alerts::FadeInFromClear(canvasGroup.Get(), kAnimTime);
    if (alert_)
        GameCore::Logger::Log(kTag, "ErrorAlert: " + alert_->title + " | " + alert_->desc +
                                        (alert_->onAccept ? " | [" + alert_->button + "]" : ""));
}

// The alert stays in alert_ through the fade and is released in the callback. That is why
// OnAcceptButtonClick also tests showed_, while the confirmation can rely on an empty alert_.
void ErrorAlertController::ProcessHide() {
    UnregisterBackPress(this);
    engine::Ref<ErrorAlertController> self(this);
    auto done = [self] {
        if (!self) return;
        self->ReleaseHeld(self->alert_);
        engine::Destroy(self->GetGameObject());
    };
    Alerts::FadeOutThen(GetGameObject(), canvasGroup.Get(), kAnimTime, done);
}

void ErrorAlertController::OnAcceptButtonClick() {
    // A press while the view fades out would run the action a second time.
    if (!alert_ || !showed_) return;
    DelegateUtils::SafeInvoke(alert_->onAccept);
    Hide();
}

void ErrorAlertController::OnDestroy() {
    UnregisterBackPress(this);
    if (auto* go = ObjectOf(canvasGroup.Get())) tween::CancelAll(go);
    tween::CancelAll(GetGameObject());
    // A view destroyed during its fade does not reach the release in the callback above, so it is
    // made here.
    ReleaseHeld(alert_);
}

// ---- award ----

AwardAlertController::AwardAlertController(const AwardAlertController& other)
    : Alerts::AlertController(other),
      canvasGroup(other.canvasGroup),
      takeButton(other.takeButton),
      currencyRewardContainer(other.currencyRewardContainer),
      currencyText(other.currencyText),
      currencyView(other.currencyView) {}

void AwardAlertController::Awake() {
    if (!wired_) {
        wired_ = true;
        engine::Ref<AwardAlertController> self(this);
        if (takeButton) takeButton->onClick.AddListener([self] { if (self) self->OnTakeButtonClick(); });
    }
    if (canvasGroup) canvasGroup->SetAlpha(0.0f);
}

void AwardAlertController::SetCurrencyPack(const SpritePack* pack) {
    if (currencyView) currencyView->SetSpritePack(pack);
}

// Takes the model and the icon; the amount is written later, in ProcessShow.
void AwardAlertController::SetAlert(std::shared_ptr<Alert> alert) {
    alert_ = std::dynamic_pointer_cast<BonusAlert>(alert);
    if (alertsFeature != nullptr) SetCurrencyPack(alertsFeature->HardCurrencyIconPack());
}

void AwardAlertController::ProcessShow() {
    if (alert_) {
        // An amount of 50 reads "+50".
        if (currencyText) currencyText->SetText("+" + std::to_string(alert_->content.currency));
        // The currency row is hidden when the award holds something besides currency.
        if (currencyRewardContainer) currencyRewardContainer->SetActive(!alert_->content.hasOtherStuff);
    }
    // Relies on Awake having cleared the group and does not reset the alpha: award views are
    // destroyed after hiding, not reused.
    if (canvasGroup) tween::FadeAlpha(canvasGroup.Get(), 1.0f, kAnimTime);
}

void AwardAlertController::ProcessHide() {
    // Released before the fade, so the host hears of it while the view is still fading out.
    ReleaseHeld(alert_);
    engine::Ref<AwardAlertController> self(this);
    auto done = [self] {
        if (self) engine::Destroy(self->GetGameObject());
    };
    Alerts::FadeOutThen(GetGameObject(), canvasGroup.Get(), kAnimTime, done);
}

void AwardAlertController::OnDestroy() {
    if (auto* go = ObjectOf(canvasGroup.Get())) tween::CancelAll(go);
    tween::CancelAll(GetGameObject());
    ReleaseHeld(alert_);
}

/*
 * Builds the object trees of four prompts in code and hands their parts to the view components
 * that animate them and answer taps. The rate and bad-rate prompts share a root with a panel that
 * slides up from the bottom; the consent and update prompts have a panel that stays in place and
 * fades with the root. BuildAll() puts the results into the slots of the alert parameters that are
 * still empty.
 */
#include "framework/promptalerts/PromptAlertTemplates.h"

#include <string>

#include "foundation/core/ColorUtils.h"
#include "framework/alerts/AlertTemplates.h"
#include "framework/promptalerts/PromptAlertViews.h"
#include "platform/ui/UiFactory.h"

namespace PromptAlertTemplates {

namespace {
const engine::Color kDim = ColorUtils::FromHex(0x232C3D80u);

// Root with a canvas group, an optional dim overlay and a bottom panel that slides in.
template <class View>
View* SlidingRoot(const std::string& name, engine::GameObject* holder, float height, ui::RectTransform** panel) {
    // View must have canvasGroup, overlay and containerTransform members; SlidingAlertController
    // fades and moves the prompt through them.
    auto* root = AlertTemplates::FullScreen(name, holder);
    auto* group = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    auto* overlay = AlertTemplates::FullScreen("Overlay", root->GetGameObject());
    ui::AddImage(overlay, kDim);
    auto* container = ui::CreateRect("Container", root, {0, height});
    // Anchored to both lower corners with the pivot on the lower edge: a width delta of 0 gives
    // the full width of the parent, and y = 0 is the shown position.
    container->SetAnchors({0, 0}, {1, 0});
    container->SetPivot({0.5f, 0});
    container->SetSizeDelta({0, height});
    // Starts one full height down: a 560-high panel at y = -560 has its top edge on the parent's
    // bottom edge.
    container->SetAnchoredPosition({0, -height});
    ui::AddImage(container);
    auto* view = root->GetGameObject()->AddComponent<View>();
    view->canvasGroup = group;
    view->overlay = overlay->GetGameObject();
    view->containerTransform = container;
    *panel = container;
    return view;
}
}  // namespace

engine::GameObject* BuildRate(engine::GameObject* holder, int stars) {
    ui::RectTransform* panel = nullptr;
    auto* view = SlidingRoot<RateAlertController>("RateAlert", holder, 560, &panel);
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Title", {960, 90}, {0, 250}, 44), "DOZA_RATE_TITLE");
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Body", {960, 80}, {0, 160}, 32), "DOZA_RATE_MESSAGE");
    // Both lists are filled in step: index j is star j + 1 in each, and
    // RateAlertController::Awake() relies on this to pair a button with its lit star and its
    // rating.
    for (int j = 0; j < stars; ++j) {
        // Centres the row for odd and even counts: five stars sit at -340, -170, 0, 170 and 340,
        // four at -255, -85, 85 and 255. The halving must be done in float, or four stars would be
        // off centre. A step of 170 less the width of 140 leaves gaps of 30.
        auto* star = ui::CreateRect("Star" + std::to_string(j + 1), panel, {140, 140},
                                    {(static_cast<float>(j) - (static_cast<float>(stars) - 1) / 2) * 170.0f, 30});
        ui::AddImage(star, ColorUtils::FromHex(0xB0B8C4FFu));
        view->rateButtons.push_back(ui::AddButton(star));
        // The lit star lies over the button, so it must not catch the tap meant for it.
        auto* lit = ui::CreateRect("On", star, {120, 120});
        ui::AddImage(lit, ColorUtils::FromHex(0xFFC107FFu))->raycastTarget = false;
        view->rateOnStars.push_back(lit->GetGameObject());
    }
    view->cancelButton = AlertTemplates::KeyButton(panel, "LaterButton", {700, 100}, {0, -180}, "DOZA_RATE_LATER");
    return view->GetGameObject();
}

engine::GameObject* BuildBadRate(engine::GameObject* holder) {
    ui::RectTransform* panel = nullptr;
    auto* view = SlidingRoot<BadRateAlertController>("BadRateAlert", holder, 560, &panel);
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Title", {960, 90}, {0, 200}, 44), "DOZA_BAD_RATE_TITLE");
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Body", {960, 160}, {0, 60}, 32), "DOZA_BAD_RATE_MESSAGE");
    // Both buttons close the prompt; this one tries to open a mail first.
    view->writeMessageButton =
        AlertTemplates::KeyButton(panel, "WriteButton", {700, 110}, {0, -80}, "DOZA_BAD_RATE_WRITE");
    view->cancelButton = AlertTemplates::KeyButton(panel, "CancelButton", {700, 90}, {0, -200}, "DOZA_BAD_RATE_CANCEL");
    return view->GetGameObject();
}

engine::GameObject* BuildGDPR(engine::GameObject* holder) {
    auto* root = AlertTemplates::FullScreen("GDPRAlert", holder);
    auto* group = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(AlertTemplates::FullScreen("Back", root->GetGameObject()), kDim);
    // GDPRAlertController fades the whole root through canvasGroup and never moves this panel.
    auto* panel = ui::CreateRect("Panel", root, {900, 800});
    ui::AddImage(panel);
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Title", {820, 90}, {0, 320}, 44), "DOZA_GDPR_TITLE");
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Body", {820, 260}, {0, 130}, 30), "DOZA_GDPR_MESSAGE");
    auto* view = root->GetGameObject()->AddComponent<GDPRAlertController>();
    view->canvasGroup = group;
    // The two buttons are 400 apart and 380 wide, which leaves a gap of 20 between them.
    view->termsButton = AlertTemplates::KeyButton(panel, "TermsButton", {380, 80}, {-200, -60}, "DOZA_GDPR_TERMS");
    view->privacyButton = AlertTemplates::KeyButton(panel, "PrivacyButton", {380, 80}, {200, -60}, "DOZA_GDPR_PRIVACY");
    view->signUpButton = AlertTemplates::KeyButton(panel, "SignUpButton", {700, 110}, {0, -260}, "DOZA_GDPR_SIGN_UP");
    auto* signUp = view->signUpButton->GetComponent<ui::RectTransform>();
    // Relies on KeyButton() giving the button a child named "Text". The group added to it covers
    // the caption alone, not the button's image or the indicators.
    auto* content = signUp->GetGameObject()->FindChild("Text");
    auto* contentGroup = content->AddComponent<ui::CanvasGroup>();
    // Both indicators start with alpha 0, so they stay unseen until the loader changes them.
    auto* spinner = ui::CreateRect("Loading", signUp, {64, 64});
    auto* spinnerImage = ui::AddImage(spinner, {1, 1, 1, 0});
    auto* loaded = ui::CreateRect("Loaded", signUp, {64, 64});
    auto* loadedImage = ui::AddImage(loaded, {1, 1, 1, 0});
    auto* loader = signUp->GetGameObject()->AddComponent<Korvel::UI::ButtonLoaderAnimator>();
    loader->content = contentGroup;
    loader->button = view->signUpButton.Get();
    loader->loadingIndicator = spinnerImage;
    loader->loadedIndicator = loadedImage;
    // Optional for the view: without a loader it sends the sign-in request at once.
    view->signUpLoader = loader;
    return root->GetGameObject();
}

engine::GameObject* BuildAppUpdate(engine::GameObject* holder) {
    auto* root = AlertTemplates::FullScreen("AppUpdateAlert", holder);
    auto* group = root->GetGameObject()->AddComponent<ui::CanvasGroup>();
    ui::AddImage(AlertTemplates::FullScreen("Back", root->GetGameObject()), kDim);
    auto* panel = ui::CreateRect("Panel", root, {900, 600});
    ui::AddImage(panel);
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Title", {820, 90}, {0, 200}, 44), "DOZA_APP_UPDATE_TITLE");
    AlertTemplates::WithKey(AlertTemplates::Label(panel, "Body", {820, 200}, {0, 40}, 32), "DOZA_APP_UPDATE_MESSAGE");
    auto* view = root->GetGameObject()->AddComponent<AppUpdateAlertController>();
    view->canvasGroup = group;
    // The prompt's single button. It opens the store without closing the prompt, and there is no
    // button to cancel.
    view->storeButton = AlertTemplates::KeyButton(panel, "StoreButton", {700, 110}, {0, -200}, "DOZA_APP_UPDATE_STORE");
    return root->GetGameObject();
}

void BuildAll(CoreAlertsParams& params) {
    AlertTemplates::BuildGeneral(params);
    auto* holder = AlertTemplates::Holder();
    // A slot that is already set is kept, so a caller can supply its own template and a second
    // call does not build these four again.
    if (!params.rateAlert) params.rateAlert = BuildRate(holder);
    if (!params.badRateAlert) params.badRateAlert = BuildBadRate(holder);
    if (!params.gdprAlert) params.gdprAlert = BuildGDPR(holder);
    if (!params.appUpdateAlert) params.appUpdateAlert = BuildAppUpdate(holder);
}

}  // namespace PromptAlertTemplates

/*
 * Runs the registration screen, where a player enters a nickname, picks an icon and a country, and
 * saves. A nickname that passes validation when editing ends reveals the other settings and the
 * save button. SaveRequest locks the screen and hands the data to ClanCore; success makes
 * ClansController switch to the clans, while failure unlocks the screen for another try. The
 * onRegister flag marks a request under way and blocks both a second save and the back press.
 */
#include "clans/screens/PlayerRegisterClanPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "clans/core/ClanCore.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/screens/ClansController.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/services/OVRAFeature.h"
#include "framework/spritepacks/KeyboardUtility.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {

// "en_US", "de-AT" or "fr": the region in lower case, else the whole text.
std::string DeviceCountry() {
    auto* ovra = FeatureStorageUtils::Get<OVRAFeature>();
    std::string locale = ovra != nullptr ? ovra->CurrentLocale() : std::string();
    // For "en_US" the separator is at index 2, which leaves "US" and then "us". Without the
    // feature the result is empty.
    if (auto at = locale.find_first_of("_-"); at != std::string::npos) locale = locale.substr(at + 1);
    // The parameter is unsigned char because tolower is undefined for negative char values.
    std::transform(locale.begin(), locale.end(), locale.begin(), [](unsigned char c) { return std::tolower(c); });
    return locale;
}

}  // namespace

void PlayerRegisterClanPanel::InjectFinished() {
    ClanPanel::InjectFinished();
    auto* config = Configuration();
    if (config == nullptr) return;
    const std::shared_ptr<ClansConfiguration> shared = Settings()->configuration;
    // Both aliasing pointers share ownership of the whole configuration, so the icons and
    // countries live as long as the widgets hold them.
    if (auto* icons = iconEdit.Get()) icons->Inject(std::shared_ptr<const PredefinedIconsContainer>(shared, &shared->profileIcons));
    if (auto* selector = countrySelector.Get()) selector->Inject(std::shared_ptr<const CountriesContainer>(shared, &shared->countries));
}

void PlayerRegisterClanPanel::Start() {
    notifications = FeatureStorageUtils::Get<NotificationsFeature>();
    const engine::Ref<PlayerRegisterClanPanel> self(this);
    if (auto* button = closeButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { CloseRequest(); }));
    if (auto* button = saveButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { SaveRequest(); }));
    SetSaveButtonActive(false);
    if (auto* group = otherSettingsGroup.Get()) {
        group->alpha = 0;
        // The active flag also records whether the settings have been revealed: ValidateInput and
        // OnHeightRatioChanged both read it.
        group->GetGameObject()->SetActive(false);
    }
    if (auto* field = nameInput.Get()) {
        field->contentType = ui::InputField::ContentType::Autocorrected;
        field->SetCharacterLimit(maxNicknameLength);
        // Each change only updates the length counter; the full validation waits for the end of
        // editing.
        field->onValueChanged.AddListener(engine::Guarded(self, [this](const std::string& text) { OnNameChanged(text); }));
        field->onEndEdit.AddListener(engine::Guarded(self, [this](const std::string& text) { ValidateInput(text); }));
        field->ActivateInputField();
    }
    if (auto* selector = countrySelector.Get()) selector->Initiate(DeviceCountry());
    StartRoutine(PostInit());
    if (auto* keyboard = KeyboardUtility::OnKeyboardHeightRatioChanged()) {
        keyboardToken = keyboard->AddListener(engine::Guarded(self, [this](float ratio) { OnHeightRatioChanged(ratio); }));
        keyboardSubscribed = true;
    }
    if (auto* strip = loader.Get()) strip->Hide(true);
}

// The field is fetched after the wait, not before, since it may be gone by the end of the frame.
engine::Routine PlayerRegisterClanPanel::PostInit() {
    co_await engine::WaitForEndOfFrame();
    if (auto* field = nameInput.Get()) field->UpdateVisualState();
}

// Ignores its argument and passes false to the base; Showed() follows when the button's slide
// ends.
void PlayerRegisterClanPanel::Show(bool) {
    ClanPanel::Show(false);
    SlideNextButtonIn();
}

// Also used after a failed registration. The button is put one own height below its resting place,
// so a height of 160 starts it at y -160, and it moves to 0 after a delay of one step. Without a
// container there is no slide to wait for, and Showed() runs at once.
void PlayerRegisterClanPanel::SlideNextButtonIn() {
    auto* rect = nextButtonContainer.Get();
    if (rect == nullptr) {
        Showed();
        return;
    }
    tween::CancelAll(rect->GetGameObject());
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, -rect->GetRect().height});
    tween::MoveAnchoredY(rect, 0, transitionStep)
        .SetDelay(transitionStep)
        .SetEase(nextButtonEase)
        .OnComplete(engine::Guarded(engine::Ref<PlayerRegisterClanPanel>(this), [this] { Showed(); }));
}

void PlayerRegisterClanPanel::OnNameChanged(const std::string& text) {
    auto* error = nameError.Get();
    if (error == nullptr) return;
    // Counted in UTF-16 units, so an emoji outside the basic plane takes two.
    const auto length = static_cast<int>(ui::Utf16Length(text));
    if (length < counterFrom) {
        error->SetIsError(false);
        return;
    }
    // The error line doubles as the counter: with a limit of 16, a name of 14 units would read
    // "14/16".
    error->SetErrorMessage(fmt::format("{}/{}", length, maxNicknameLength));
    error->SetIsError(true);
}

// An empty result means the name is valid. The picker opens only on the first valid name; a later
// invalid one hides the save button again but leaves the opened settings in view.
void PlayerRegisterClanPanel::ValidateInput(const std::string& text) {
    const auto key = ValidateHelper::GetPlayerNameValidationError(text);
    auto* error = nameError.Get();
    if (!key) {
        if (error != nullptr) error->SetIsError(false);
        auto* group = otherSettingsGroup.Get();
        if (group != nullptr && !group->GetGameObject()->ActiveSelf()) ShowIconPicker();
        SetSaveButtonActive(true);
        return;
    }
    if (error != nullptr) {
        error->SetErrorMessage(ClansLocalization::Get(*key, Modificator::DontModify));
        error->SetIsError(true);
    }
    SetSaveButtonActive(false);
}

void PlayerRegisterClanPanel::ShowIconPicker() {
    if (auto* group = otherSettingsGroup.Get()) {
        group->GetGameObject()->SetActive(true);
        tween::FadeAlpha(group, 1, transitionStep);
    }
    if (auto* rect = profilePickContainer.Get()) {
        tween::MoveAnchoredY(rect, fullSettingsOffset, transitionStep).SetEase(tween::Ease::InOutQuad);
    }
}

void PlayerRegisterClanPanel::SetSaveButtonActive(bool active) {
    if (auto* button = saveButton.Get()) button->GetGameObject()->SetActive(active);
    if (auto* inactive = saveButtonInactive.Get()) inactive->SetActive(!active);
}

void PlayerRegisterClanPanel::OnHeightRatioChanged(float heightRatio) {
    auto* rect = settingsRoot.Get();
    if (rect == nullptr) return;
    auto* group = otherSettingsGroup.Get();
    const bool full = group != nullptr && group->GetGameObject()->ActiveSelf();
    const float offset = full ? fullSettingsKeyboardOffset : nickSettingKeyboardOffset;
    // The panel rises by the keyboard's share of its height less an offset, and never goes below
    // its resting place. A height of 2000, a ratio of 0.4 and an offset of 300 give 500; a ratio
    // of 0 gives -300, clamped to 0.
    const float target = std::max(0.0f, rect->GetRect().height * heightRatio - offset);
    // The ratio can change again during a move, and two tweens on the same position would compete.
    tween::CancelAll(rect->GetGameObject());
    tween::MoveAnchoredY(rect, target, transitionStep).SetEase(tween::Ease::InOutQuad);
}

// Covers the close button and the save button's group; the back press is held off separately by
// onRegister.
void PlayerRegisterClanPanel::SetInputsLocked(bool locked) {
    if (auto* button = closeButton.Get()) button->SetInteractable(!locked);
    if (auto* group = nextButtonGroup.Get()) group->blocksRaycasts = !locked;
}

void PlayerRegisterClanPanel::SaveRequest() {
    if (onRegister || Core() == nullptr) return;
    // Set before the request, so that a failure reported at once can still clear it.
    onRegister = true;
    if (auto* strip = loader.Get()) strip->Show(false);
    SetInputsLocked(true);
    if (auto* rect = nextButtonContainer.Get()) {
        // Stops a slide-in that is still waiting or running, which would bring the button back.
        tween::CancelAll(rect->GetGameObject());
        tween::MoveAnchoredY(rect, rect->AnchoredPosition().y - rect->GetRect().height, transitionStep).SetEase(nextButtonEase);
    }
    auto* icons = iconEdit.Get();
    const std::string nickname = nameInput ? nameInput->GetText() : std::string();
    const std::string country = countrySelector ? countrySelector->Selected().value_or(std::string()) : std::string();
    ClansController* controller = Controller();
    const engine::Ref<PlayerRegisterClanPanel> self(this);
    // Success uses only the controller, so the switch does not depend on this panel still
    // existing. Failure touches the panel and is therefore guarded.
    Core()->RegisterPlayer(
        nickname, icons != nullptr ? icons->GetIcon() : nullptr, country,
        [controller] {
            if (controller != nullptr) controller->SwitchRegisterToClans();
        },
        engine::Guarded(self, [this](int64_t code, const std::string& message) { OnRegistrationFailed(code, message); }));
}

// Reverts each step of SaveRequest: the flag, the loader, the locks and the button. The entered
// values are kept for the next try.
void PlayerRegisterClanPanel::OnRegistrationFailed(int64_t errorCode, const std::string& errorMessage) {
    GameCore::Logger::Warning(logTag, fmt::format("RegisterFailed: {}; {}", errorCode, errorMessage));
    onRegister = false;
    if (auto* strip = loader.Get()) strip->Hide(false);
    SetInputsLocked(false);
    SlideNextButtonIn();
    if (notifications != nullptr) {
        notifications->ShowNotification(Notification(
            NotificationType::Warning, ClansLocalization::Get("CLANS_NOTIF_ERROR_CREATE_PLAYER", Modificator::DontModify)));
    }
}

// The press is always consumed, even while a registration makes it do nothing.
bool PlayerRegisterClanPanel::ProcessBackPress() {
    if (!onRegister) CloseRequest();
    return true;
}

bool PlayerRegisterClanPanel::CloseRequest() {
    if (processing) return false;
    Hide(true);
    if (auto* field = nameInput.Get()) field->DeactivateInputField();
    return true;
}

void PlayerRegisterClanPanel::CancelTransition() {
    ClanPanel::CancelTransition();
    for (auto* rect : {nextButtonContainer.Get(), settingsRoot.Get()}) {
        if (rect != nullptr) tween::CancelAll(rect->GetGameObject());
    }
    if (auto* group = otherSettingsGroup.Get()) tween::CancelAll(group->GetGameObject());
    if (auto* image = logo.Get()) tween::CancelAll(image->GetGameObject());
    if (auto* group = profilePickCanvasGroup.Get()) tween::CancelAll(group->GetGameObject());
}

// Cancels the tweens on the child objects too, then drops the keyboard listener. The token means
// something only if Start subscribed, and the signal is fetched again because it can be null.
void PlayerRegisterClanPanel::DestroyHandler() {
    ClanPanel::DestroyHandler();
    CancelTransition();
    if (keyboardSubscribed) {
        if (auto* keyboard = KeyboardUtility::OnKeyboardHeightRatioChanged()) keyboard->RemoveListener(keyboardToken);
    }
}

}  // namespace Clans::UI

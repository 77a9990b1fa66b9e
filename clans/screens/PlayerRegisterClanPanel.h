/*
 * Holds the controls and the state of the form that registers a player. The control references are
 * public, so code that builds the panel can fill them, while the registration flag and the
 * keyboard subscription are private and change only through the class. Other code can read the
 * flag but not set it. Screen events arrive through the overridden methods, and the form's own
 * steps are ordinary public ones.
 */
#pragma once

#include <cstdint>
#include <string>

#include "clans/screens/ClanPanel.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/InputWidgets.h"
#include "clans/widgets/Loaders.h"
#include "clans/widgets/ScreenHelpers.h"
#include "platform/ui/Controls.h"

// Declared at global scope, because a first mention inside Clans::UI would name a different type.
class NotificationsFeature;

namespace Clans::UI {

// The registration of a player who opens the clans before having a nickname: the nickname, then
// the icon and the country, then the save button that registers through the core.
class PlayerRegisterClanPanel : public ClanPanel {
public:
    static constexpr int maxNicknameLength = 15;
    static constexpr int counterFrom = 13;
    static constexpr const char* logTag = "PlayerRegisterClanPanel";

    engine::Ref<ui::RectTransform> settingsRoot;
    engine::Ref<ui::RectTransform> profilePickContainer;
    engine::Ref<ui::CanvasGroup> profilePickCanvasGroup;  // optional
    float nickSettingKeyboardOffset = 0;
    float fullSettingsKeyboardOffset = 0;
    float fullSettingsOffset = 0;
    engine::Ref<ui::RectTransform> nextButtonContainer;
    engine::Ref<ui::CanvasGroup> nextButtonGroup;
    // An ease of this kind runs past its end value and settles back, so what it moves needs room
    // beyond its resting place.
    tween::Ease nextButtonEase = tween::Ease::OutBack;
    engine::Ref<StateExtendedInputField> nameInput;
    engine::Ref<ErrorInputView> nameError;
    engine::Ref<ui::CanvasGroup> otherSettingsGroup;
    engine::Ref<IconEditController> iconEdit;
    engine::Ref<LoaderAnimator> loader;
    engine::Ref<CountrySelector> countrySelector;
    engine::Ref<ui::Button> closeButton;
    engine::Ref<ui::Button> saveButton;
    engine::Ref<engine::GameObject> saveButtonInactive;
    engine::Ref<ui::Image> logo;  // optional

    // Repeats the text of logTag as a literal of its own, so a rename has to change both to keep
    // them equal.
    const char* ClassName() const override { return "PlayerRegisterClanPanel"; }

    bool ProcessBackPress() override;
    void InjectFinished() override;
    void Show(bool notify) override;
    void CancelTransition() override;
    bool CloseRequest() override;

    void SaveRequest();
    void OnRegistrationFailed(int64_t errorCode, const std::string& errorMessage);
    void OnNameChanged(const std::string& text);
    void ValidateInput(const std::string& text);
    void ShowIconPicker();
    void SetSaveButtonActive(bool active);
    void OnHeightRatioChanged(float heightRatio);
    bool Registering() const { return onRegister; }

    void Start() override;

protected:
    void DestroyHandler() override;

private:
    engine::Routine PostInit();
    void SlideNextButtonIn();
    void SetInputsLocked(bool locked);

    NotificationsFeature* notifications = nullptr;
    bool onRegister = false;
    // Token and flag start as zero and false, which together describe a panel without a
    // subscription.
    uint64_t keyboardToken = 0;
    bool keyboardSubscribed = false;
};

}  // namespace Clans::UI

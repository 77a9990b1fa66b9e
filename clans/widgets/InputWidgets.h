#pragma once

#include <memory>
#include <string>

#include "foundation/assets/Atlas.h"
#include "foundation/core/ColorUtils.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/InputField.h"

namespace Clans::UI {

using engine::Color;
using engine::Vector2;

// A text input field with four looks (empty, filled, error, active): a background sprite from the
// "core" atlas, a background colour and a placeholder colour each.
class StateExtendedInputField : public ui::InputField {
public:
    enum class State { undefined = -1, empty = 0, filled = 1, error = 2, active = 3 };

    std::string emptyFieldBgSpriteName;
    std::string filledFieldBgSpriteName;
    std::string errorFieldBgSpriteName;
    std::string activeFieldBgSpriteName;
    Color emptyFieldColor = ColorUtils::FromHex(0xF9F9F9FFu);
    Color filledFieldColor = Color::White();
    Color errorFieldColor = Color::White();
    Color activeFieldColor = Color::White();
    Color emptyHintTextColor = ColorUtils::FromHex(0xACB6B3FFu);
    Color filledHintTextColor = ColorUtils::FromHex(0xACB6B3FFu);
    Color errorHintTextColor = ColorUtils::FromHex(0x8D2109FFu);
    Color activeHintTextColor = ColorUtils::FromHex(0xACB6B3FFu);

    bool IsOnError() const { return isOnError; }
    void SetIsOnError(bool value);
    State CurrentState() const { return currentState; }
    // Re-evaluates the look; nothing before the field has started and taken its atlas.
    void UpdateVisualState();

    void Start() override;
    void OnSelect(ui::BaseEventData& e) override;
    void OnDeselect(ui::BaseEventData& e) override;
    void OnUpdateSelected(ui::BaseEventData& e) override;
    void LateUpdate() override;

protected:
    void DoStateTransition(ui::SelectionState state, bool instant) override;

private:
    State Evaluate() const;
    void Apply(State look);
    // Focus can end without a selection change (a submit keeps the field selected).
    void FollowFocus();

    bool isOnError = false;
    State currentState = State::undefined;
    std::shared_ptr<Korvel::Dodevirur::Atlas> atlas;
    bool seenFocus = false;
};

// A labelled input block around a StateExtendedInputField with an error state and message.
class ErrorInputView : public engine::Component {
public:
    engine::Ref<ui::Text> title;
    Color titleNormalColor = Color::White();
    Color titleErrorColor = ColorUtils::FromHex(0x8D2109FFu);
    engine::Ref<StateExtendedInputField> inputField;
    engine::Ref<engine::GameObject> errorTextContainer;
    engine::Ref<ui::Text> errorText;

    bool IsError() const { return isError; }
    void SetIsError(bool value);
    const std::string& ErrorMessage() const { return errorMessage; }
    void SetErrorMessage(const std::string& value);

private:
    bool isError = false;
    std::string errorMessage;
};

// A bottom bar with one submit button that slides up into view and down out of it.
class SubmitControl : public engine::Component {
public:
    engine::Ref<ui::Button> submitButton;

    ui::Button* SubmitButton() const { return submitButton.Get(); }
    bool Showed() const { return showed; }
    void Show();
    void Hide(bool force);

    void Awake() override;
    void OnDestroy() override;

private:
    ui::RectTransform* Rect();
    engine::Ref<ui::RectTransform> rectTransform;
    bool showed = true;
};

// A mark at the top or bottom edge of a list that slides in and out over that edge.
class EdgeAnchoredMark : public engine::Component {
public:
    bool anchoredToTop = false;

    bool Showed() const { return showed; }
    void Show(bool force);
    void Hide(bool force);

    void OnDestroy() override;

private:
    ui::RectTransform* Rect();
    engine::Ref<ui::RectTransform> rectTransform;
    bool showed = false;
};

// Keeps a button's graphic from catching touches while the button is not interactable.
class ButtonRaycastTargetSwitcher : public engine::Component {
public:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<ui::Button> button;
    engine::Ref<ui::Graphic> graphic;
    bool interactable = false;
    bool forceUdpate = true;
};

}  // namespace Clans::UI

/*
 * Declares the clickable and draggable controls on a common base that keeps their flags and tints
 * a graphic. Pointer and selection handlers set the flags, EvaluateAndTransition turns them into a
 * state, and DoStateTransition shows it. Button, Toggle and Slider add their own input and report
 * through events. A toggle refers to its group and the group refers back, so membership is changed
 * through Toggle::SetGroup, which updates both sides.
 */
#pragma once

#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphics.h"

namespace ui {

// Tints per state; each is scaled by colorMultiplier, alpha included, before the fade. The
// disabled alpha of 0.5 with a multiplier of 2 becomes 1.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Base of the interactive controls: interactable flag, selection states and colour tint.
class Selectable : public engine::Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    // Left empty, it is filled in Awake from the Graphic on the same object.
    engine::Ref<Graphic> targetGraphic;

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable itself and allowed by every canvas group above.
    bool IsInteractable() const;
    // The state of the last evaluation; a change in a canvas group above shows up here after the
    // next Update.
    SelectionState CurrentSelectionState() const { return state_; }
    bool IsPressed() const { return pressed_; }
    bool IsSelected() const { return selected_; }
    Graphic* TargetGraphic() const { return targetGraphic.Get(); }
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    // Applies the look of a state; derived controls may restyle.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);

private:
    SelectionState Compute() const;
    bool interactable_ = true;
    bool pressed_ = false;
    bool selected_ = false;
    SelectionState state_ = SelectionState::Normal;
    // False until a state has been shown since the last enabling, which forces a first transition.
    bool transitioned_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    Event<>& OnClick() { return onClick; }
    void OnPointerClick(PointerEventData& e) override;
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Event<bool> onValueChanged;
    engine::Ref<Graphic> graphic;  // the check mark, shown while on

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void SetGroup(ToggleGroup* group);
    ToggleGroup* Group() const;

    void OnPointerClick(PointerEventData& e) override;
    void OnDestroy() override;

private:
    void Set(bool value, bool notify);
    bool isOn_ = false;
    engine::Ref<ToggleGroup> group_;
};

class ToggleGroup : public engine::Component {
public:
    // While false, an active toggle that is on refuses to be switched off directly; the group
    // lifts this for a moment in NotifyToggleOn.
    bool allowSwitchOff = false;
    void NotifyToggleOn(Toggle* toggle);
    bool AnyTogglesOn() const;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);

private:
    // Entries can outlive their toggle as empty references, so readers test them and Unregister
    // removes them.
    std::vector<engine::Ref<Toggle>> toggles_;
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    // The axis the fill grows along and the pointer is read on.
    enum class Direction { LeftToRight, BottomToTop };
    Direction direction = Direction::LeftToRight;
    Event<float> onValueChanged;
    engine::Ref<RectTransform> fillRect;
    engine::Ref<RectTransform> handleRect;

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool v);
    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Without the threshold the first pointer move after the press already counts as a drag, so
    // the handle follows small movements.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& e);
    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
};

}  // namespace ui

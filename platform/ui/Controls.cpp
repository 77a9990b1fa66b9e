/*
 * Drives the interactive controls from pointer and selection callbacks. Handlers change a few
 * flags and then re-evaluate the selection state, which starts a colour fade only when the state
 * has changed or the control was just enabled. Buttons and toggles act on the click, while a
 * slider turns the pointer position into a value and shows it through the anchors of its fill and
 * handle. Toggles in a group call the group when they go on, and the group switches the others off
 * through their own setter.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace ui {

namespace {
Color Multiply(Color c, float m) { return {c.r * m, c.g * m, c.b * m, c.a * m}; }
}  // namespace

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    // A press under way is forgotten, so enabling the control again while the pointer is still
    // down does not show it pressed.
    if (!value) pressed_ = false;
    EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroupUtility::AllowsInteraction(GetGameObject());
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::Current()) es->SetSelectedGameObject(GetGameObject());
}

// The order of the tests is the priority: a control that is both pressed and selected counts as
// pressed, and a disabled one hides both flags.
SelectionState Selectable::Compute() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    const SelectionState s = Compute();
    // Update comes here each frame; without this check the fade would be started anew each time.
    // transitioned_ lets the first pass after enabling through even if the state is the same.
    if (transitioned_ && s == state_) return;
    state_ = s;
    transitioned_ = true;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.Get();
    if (g == nullptr) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    g->CrossFadeColor(Multiply(c, colors.colorMultiplier), instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}
void Selectable::OnEnable() { EvaluateAndTransition(true); }
void Selectable::OnDisable() {
    pressed_ = false;
    transitioned_ = false;
}
// Canvas groups above can change without telling us; look again each frame.
void Selectable::Update() { EvaluateAndTransition(false); }

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    // pressed_ is set before selecting, because selection can call OnSelect at once, and that
    // evaluation should already find the pressed state.
    Select();
    EvaluateAndTransition(false);
}
void Selectable::OnPointerUp(PointerEventData&) {
    // Cleared without asking whether the control is interactable, or a canvas group that blocks it
    // during a press would leave it pressed afterwards.
    pressed_ = false;
    EvaluateAndTransition(false);
}
void Selectable::OnSelect(BaseEventData&) {
    selected_ = true;
    EvaluateAndTransition(false);
}
void Selectable::OnDeselect(BaseEventData&) {
    selected_ = false;
    EvaluateAndTransition(false);
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    ToggleGroup* group = group_.Get();
    if (!value && group && !group->allowSwitchOff && IsActiveAndEnabled()) {
        // The only toggle on in a group that forbids none stays on.
        return;
    }
    isOn_ = value;
    // The group turns the others off first, so their change events come before this toggle's own.
    if (isOn_ && group) group->NotifyToggleOn(this);
    if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, 0.0f, true);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(this);
    group_ = group;
    if (group) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}
ToggleGroup* Toggle::Group() const { return group_.Get(); }

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

void ToggleGroup::Register(Toggle* toggle) {
    for (auto& t : toggles_)
        if (t.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}
void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const engine::Ref<Toggle>& t) { return !t || t.Get() == toggle; });
}
void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
    // Switching a toggle off runs its listeners, which may join or leave the group; looping over a
    // copy keeps the iteration valid.
    auto copy = toggles_;
    for (auto& t : copy) {
        Toggle* other = t.Get();
        if (other == nullptr || other == toggle || !other->IsOn()) continue;
        // Switching the others off is allowed even when the group forbids none on.
        const bool allow = allowSwitchOff;
        allowSwitchOff = true;
        other->SetIsOn(false);
        allowSwitchOff = allow;
    }
}
bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const engine::Ref<Toggle>& t) { return t && t->IsOn(); });
}

void Slider::SetMinValue(float v) { min_ = v; Set(value_, true); }
void Slider::SetMaxValue(float v) { max_ = v; Set(value_, true); }
void Slider::SetWholeNumbers(bool v) { wholeNumbers_ = v; Set(value_, true); }
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::NormalizedValue() const {
    if (max_ == min_) return 0.0f;
    return engine::Mathf::InverseLerp(min_, max_, value_);
}
void Slider::SetNormalizedValue(float v) { SetValue(engine::Mathf::Lerp(min_, max_, v)); }

void Slider::Set(float v, bool notify) {
    // std::clamp needs the lower bound first, and the limits can be the wrong way round while they
    // are set one at a time: with max at 1, setting min to 5 clamps to 1..5, so a value of 0
    // becomes 1.
    float clamped = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (wholeNumbers_) clamped = std::round(clamped);
    const bool changed = clamped != value_;
    value_ = clamped;
    // Runs even if the value stays, since a new range moves the handle: 5 in 0..10 sits at 0.5, in
    // 0..20 at 0.25.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (direction == Direction::BottomToTop) {
        if (RectTransform* fill = fillRect.Get()) fill->SetAnchors({fill->AnchorMin().x, 0}, {fill->AnchorMax().x, n});
        if (RectTransform* handle = handleRect.Get())
            handle->SetAnchors({handle->AnchorMin().x, n}, {handle->AnchorMax().x, n});
        return;
    }
    if (RectTransform* fill = fillRect.Get()) fill->SetAnchors({0, fill->AnchorMin().y}, {n, fill->AnchorMax().y});
    if (RectTransform* handle = handleRect.Get()) handle->SetAnchors({n, handle->AnchorMin().y}, {n, handle->AnchorMax().y});
}

void Slider::SetFromPointer(const PointerEventData& e) {
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so the pointer is measured there; the fill's
    // own rectangle changes with the value.
    if (RectTransform* fill = fillRect.Get()) area = fill->ParentRect();
    if (area == nullptr) area = GetComponent<RectTransform>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, local)) return;
    const Rect r = area->GetRect();
    if (direction == Direction::BottomToTop) {
        if (r.height <= 0) return;
        SetNormalizedValue(engine::Mathf::Clamp01((local.y - r.y) / r.height));
        return;
    }
    if (r.width <= 0) return;
    // r.x is the left edge in local coordinates and can be negative: with x at -50 and a width of
    // 200, a local x of 0 gives 0.25.
    SetNormalizedValue(engine::Mathf::Clamp01((local.x - r.x) / r.width));
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e);
}
void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e);
}

}  // namespace ui

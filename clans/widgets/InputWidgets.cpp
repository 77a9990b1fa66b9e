/*
 * Holds the behaviour of input widgets: a text field whose look follows its state, a view that
 * shows an error around it, a submit bar and an edge mark that slide in and out, and a switch that
 * ties a graphic's raycasts to its button. ErrorInputView passes its error flag to the field,
 * which works out one state and applies a sprite and colours only when that state changes. The bar
 * and the mark share SlideOff, and cancel running tweens before each new move so that two slides
 * do not compete.
 */
#include "clans/widgets/InputWidgets.h"

#include "foundation/assets/UICache.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Clans::UI {

namespace {
constexpr float kSlideTime = 0.2f;

// Puts the bar or mark at its hidden place, at once or by a slide, and deactivates it there.
void SlideOff(ui::RectTransform* rect, Vector2 target, bool force, tween::Ease ease) {
    engine::GameObject* go = rect->GetGameObject();
    if (force) {
        rect->SetAnchoredPosition(target);
        go->SetActive(false);
        return;
    }
    // The callback holds a reference it can test, since the object may be gone when the slide
    // ends. Deactivating only then keeps the slide visible.
    engine::Ref<engine::GameObject> object(go);
    tween::MoveAnchored(rect, target, kSlideTime).SetEase(ease).OnComplete([object] {
        if (object) object->SetActive(false);
    });
}
}  // namespace

// ---- StateExtendedInputField ----

void StateExtendedInputField::SetIsOnError(bool value) {
    if (isOnError == value) return;
    isOnError = value;
    UpdateVisualState();
}

void StateExtendedInputField::Start() {
    // UpdateVisualState does nothing without the atlas, so an error set before Start first shows
    // through the call at the end of this method.
    atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    ui::InputField::Start();
    seenFocus = IsFocused();
    UpdateVisualState();
}

// The order is the priority: an error wins over focus, and focus over content. A focused empty
// field with an error is therefore drawn as error.
StateExtendedInputField::State StateExtendedInputField::Evaluate() const {
    if (isOnError) return State::error;
    if (IsFocused()) return State::active;
    return GetText().empty() ? State::empty : State::filled;
}

void StateExtendedInputField::UpdateVisualState() {
    // Returns before currentState is stored; otherwise a look evaluated too early would count as
    // applied and never be drawn.
    if (!atlas) return;
    const State look = Evaluate();
    if (look == currentState) return;
    currentState = look;
    Apply(look);
}

void StateExtendedInputField::Apply(State look) {
    // The empty look is the starting value, so the empty and undefined cases need no assignments.
    const std::string* sprite = &emptyFieldBgSpriteName;
    Color background = emptyFieldColor, hint = emptyHintTextColor;
    switch (look) {
        case State::filled:
            sprite = &filledFieldBgSpriteName;
            background = filledFieldColor;
            hint = filledHintTextColor;
            break;
        case State::error:
            sprite = &errorFieldBgSpriteName;
            background = errorFieldColor;
            hint = errorHintTextColor;
            break;
        case State::active:
            sprite = &activeFieldBgSpriteName;
            background = activeFieldColor;
            hint = activeHintTextColor;
            break;
        case State::empty:
        case State::undefined: break;
    }
    if (auto* image = GetComponent<ui::Image>()) {
        image->SetSprite((*atlas)[*sprite]);
        image->SetColor(background);
    }
    if (ui::Graphic* placeholderGraphic = placeholder.Get()) placeholderGraphic->SetColor(hint);
}

// Called after the base handlers, so it compares the focus they leave behind with the last one
// seen.
void StateExtendedInputField::FollowFocus() {
    if (IsFocused() == seenFocus) return;
    seenFocus = IsFocused();
    UpdateVisualState();
}

void StateExtendedInputField::DoStateTransition(ui::SelectionState state, bool instant) {
    ui::InputField::DoStateTransition(state, instant);
    // Not FollowFocus: the look can also change without a focus change, for example when text was
    // filled in while the field was unfocused.
    UpdateVisualState();
}

void StateExtendedInputField::OnSelect(ui::BaseEventData& e) {
    ui::InputField::OnSelect(e);
    FollowFocus();
}

void StateExtendedInputField::OnDeselect(ui::BaseEventData& e) {
    ui::InputField::OnDeselect(e);
    FollowFocus();
}

void StateExtendedInputField::OnUpdateSelected(ui::BaseEventData& e) {
    ui::InputField::OnUpdateSelected(e);
    FollowFocus();
}

void StateExtendedInputField::LateUpdate() {
    // Catches focus changes that come without a select or deselect event.
    ui::InputField::LateUpdate();
    FollowFocus();
}

// ---- ErrorInputView ----

void ErrorInputView::SetIsError(bool value) {
    if (isError == value) return;
    isError = value;
    if (ui::Text* t = title.Get()) t->SetColor(value ? titleErrorColor : titleNormalColor);
    if (StateExtendedInputField* field = inputField.Get()) field->SetIsOnError(value);
    if (engine::GameObject* container = errorTextContainer.Get()) container->SetActive(value);
}

// Only stores and writes the text. Showing it is up to SetIsError, so a message can be set before
// the error is raised.
void ErrorInputView::SetErrorMessage(const std::string& value) {
    if (errorMessage == value) return;
    errorMessage = value;
    if (ui::Text* t = errorText.Get()) t->SetText(value);
}

// ---- SubmitControl ----

void SubmitControl::Awake() { Rect(); }

ui::RectTransform* SubmitControl::Rect() {
    // Fetched on demand, so Show and Hide also work before Awake has run.
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void SubmitControl::Show() {
    if (showed) return;
    showed = true;
    GetGameObject()->SetActive(true);
    if (ui::Button* b = submitButton.Get()) b->SetInteractable(true);
    // Stops a Hide that is still sliding, whose completion would deactivate the bar just shown.
    tween::CancelAll(GetGameObject());
    tween::MoveAnchored(Rect(), {0, 0}, kSlideTime).SetEase(tween::Ease::OutQuad);
}

void SubmitControl::Hide(bool force) {
    // A forced Hide runs even when the bar counts as hidden, which lets it be put in its hidden
    // place at the start.
    if (!showed && !force) return;
    showed = false;
    // Disabled before the slide, so the bar cannot be submitted on its way out.
    if (ui::Button* b = submitButton.Get()) b->SetInteractable(false);
    tween::CancelAll(GetGameObject());
    ui::RectTransform* rect = Rect();
    if (rect == nullptr) return;
    // Moves down by its own height and keeps x: a bar 120 high ends at y = -120.
    SlideOff(rect, {rect->AnchoredPosition().x, -rect->Height()}, force, tween::Ease::InQuad);
}

void SubmitControl::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- EdgeAnchoredMark ----

ui::RectTransform* EdgeAnchoredMark::Rect() {
    if (!rectTransform) rectTransform = GetComponent<ui::RectTransform>();
    return rectTransform.Get();
}

void EdgeAnchoredMark::Show(bool force) {
    // With force, a mark already shown still jumps to its place, which also ends a slide in
    // progress.
    if (showed && !force) return;
    showed = true;
    tween::CancelAll(GetGameObject());
    GetGameObject()->SetActive(true);
    ui::RectTransform* rect = Rect();
    if (rect == nullptr) return;
    if (force) rect->SetAnchoredPosition({0, 0});
    else tween::MoveAnchored(rect, {0, 0}, kSlideTime).SetEase(tween::Ease::OutQuad);
}

void EdgeAnchoredMark::Hide(bool force) {
    if (!showed && !force) return;
    showed = false;
    tween::CancelAll(GetGameObject());
    ui::RectTransform* rect = Rect();
    if (rect == nullptr) return;
    const float height = rect->SizeDelta().y;
    // The mark leaves over the edge it belongs to: with height 80 it goes to y = 80 at the top and
    // -80 at the bottom.
    SlideOff(rect, {rect->AnchoredPosition().x, anchoredToTop ? height : -height}, force, tween::Ease::OutQuad);
}

void EdgeAnchoredMark::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- ButtonRaycastTargetSwitcher ----

void ButtonRaycastTargetSwitcher::Awake() {
    button = GetComponent<ui::Button>();
    graphic = GetComponent<ui::Graphic>();
}

void ButtonRaycastTargetSwitcher::Update() {
    ui::Button* b = button.Get();
    if (b == nullptr) return;
    // Polls the button each frame and writes only on a change. A set forceUdpate causes one write
    // even when the values already match.
    if (b->Interactable() == interactable && !forceUdpate) return;
    forceUdpate = false;
    interactable = b->Interactable();
    // A disabled button stops taking raycasts through this graphic, so presses can reach what lies
    // behind it.
    if (ui::Graphic* g = graphic.Get()) g->raycastTarget = interactable;
}

}  // namespace Clans::UI

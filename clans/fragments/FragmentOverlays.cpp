/*
 * Runs the overlays around the clan pages: the stack's buttons and swipe, a page's loader and
 * error screens, and the scroll-to-top button. The controls follow the page count and the
 * on-screen keyboard, and pass drags to the current page in canvas units. The loader stays up
 * while it has requesters, and the error screen holds one repeat action until its button is
 * pressed. Fades run on the overlay's own object, and a new fade first cancels the old one so that
 * a late ending cannot undo the newer state.
 */
#include "clans/fragments/FragmentOverlays.h"

#include <algorithm>

#include "clans/core/config/ClansLocalization.h"
#include "clans/fragments/FragmentsController.h"
#include "foundation/assets/UICache.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/InputField.h"

namespace Clans::UI {

namespace {
// Length of the fades here, except the loader's fade-in, which takes 0.1.
constexpr float kFade = 0.2f;
}

// ---- FragmentControls

void FragmentControls::Awake() {
    canvasGroup = GetComponent<ui::CanvasGroup>();
    if (!canvasGroup) canvasGroup = GetGameObject()->AddComponent<ui::CanvasGroup>();
    canvasGroup->alpha = 0;
}

void FragmentControls::Start() {
    if (auto* stack = controller.Get()) {
        countToken = stack->OnFragmentsCountChanged().AddListener(
            engine::Guarded(engine::Ref<FragmentControls>(this), [this](int32_t value) { FragmentsCountUpdate(value); }));
        // Pages may have been added before this listener was, so the current count is read
        // directly as well.
        count = stack->FragmentsCount();
    }
    ApplyButtonRule();
    const engine::Ref<FragmentControls> self(this);
    if (auto* back = backButton.Get()) {
        back->onClick.AddListener(engine::Guarded(self, [this] {
            if (auto* stack = controller.Get()) stack->BackRequest();
        }));
    }
    if (auto* close = closeButton.Get()) {
        close->onClick.AddListener(engine::Guarded(self, [this] {
            if (auto* stack = controller.Get()) stack->CloseAll();
        }));
    }
    if (auto* selector = Korvel::GameCore::Graphic::UICache::Instance().TakeSelector("core")) {
        scale = selector->CurrentScale();
    }
    // Delta divides by the scale, so zero and negative values are replaced by 1.
    if (scale <= 0) scale = 1;
}

void FragmentControls::OnEnable() {
    if (ui::OnScreenKeyboard::IsSupported()) StartRoutine(FollowKeyboard());
}

engine::Routine FragmentControls::FollowKeyboard() {
    while (true) {
        const bool visible = ui::OnScreenKeyboard::Visible();
        // The mode is switched just when it disagrees with the keyboard, so the buttons are not
        // set again every frame.
        if (visible && defaultMode) SetKeyboardMode();
        else if (!visible && !defaultMode) SetDefaultMode();
        co_await engine::NextFrame();
    }
}

void FragmentControls::OnDestroy() {
    tween::CancelAll(GetGameObject());
    if (auto* stack = controller.Get()) stack->OnFragmentsCountChanged().RemoveListener(countToken);
}

void FragmentControls::Show() {
    tween::CancelAll(GetGameObject());
    if (auto* group = canvasGroup.Get()) tween::FadeAlpha(group, 1, kFade);
    // Showing starts in default mode even if the keyboard is open; a running FollowKeyboard then
    // switches back on its next pass.
    SetDefaultMode();
}

void FragmentControls::Hide() {
    tween::CancelAll(GetGameObject());
    if (auto* group = canvasGroup.Get()) tween::FadeAlpha(group, 0, kFade);
}

void FragmentControls::SetDefaultMode() {
    defaultMode = true;
    ApplyButtonRule();
}

void FragmentControls::SetKeyboardMode() {
    defaultMode = false;
    ApplyButtonRule();
}

void FragmentControls::FragmentsCountUpdate(int value) {
    count = value;
    ApplyButtonRule();
}

void FragmentControls::ApplyButtonRule() {
    // With one page, back works and close-all does not; from two pages on both work. In keyboard
    // mode both are off and the close-keyboard button appears instead.
    if (auto* close = closeButton.Get()) close->SetInteractable(defaultMode && count > 1);
    if (auto* back = backButton.Get()) back->SetInteractable(defaultMode && count > 0);
    if (auto* keyboard = closeKeyboardButton.Get()) keyboard->SetActive(!defaultMode);
}

// Horizontal travel since the press, turned from screen units into canvas units: pressed at 100,
// now at 400, scale 2 gives 150. Leftward travel is negative, and the page clamps it to 0.
float FragmentControls::Delta(const ui::PointerEventData& e) const { return (e.position.x - e.pressPosition.x) / scale; }

void FragmentControls::OnDrag(ui::PointerEventData& e) {
    // The page is looked up for each event, so the movement goes to whichever page is current at
    // that moment.
    auto* stack = controller.Get();
    if (auto* page = stack != nullptr ? stack->CurrentFragment() : nullptr) page->OnDrag(Delta(e));
}

void FragmentControls::OnEndDrag(ui::PointerEventData& e) {
    auto* stack = controller.Get();
    if (auto* page = stack != nullptr ? stack->CurrentFragment() : nullptr) page->OnEndDrag(Delta(e));
}

// ---- FragmentLoaderController

Color FragmentLoaderController::TextColor() const {
    const auto* text = titleText.Get();
    return text != nullptr ? text->GetColor() : Color::White();
}

// Called from the first ShowRequest and not from Awake, because the overlay is built inactive and
// must be ready before its first activation.
void FragmentLoaderController::FirstInit() {
    canvasGroup = GetComponent<ui::CanvasGroup>();
    if (!canvasGroup) canvasGroup = GetGameObject()->AddComponent<ui::CanvasGroup>();
    canvasGroup->alpha = 0;
    GetGameObject()->SetActive(false);
    initiated = true;
}

void FragmentLoaderController::ShowRequest(const void* requester, const std::string& text, Color backgroundColor,
                                           Color textColor) {
    if (!initiated) FirstInit();
    // A null or repeated requester is dropped before anything changes, so a repeat does not update
    // the text or colours.
    if (requester == nullptr || std::find(requesters.begin(), requesters.end(), requester) != requesters.end()) return;
    requesters.push_back(requester);
    if (auto* title = titleText.Get()) {
        title->SetText(text);
        title->SetColor(textColor);
    }
    GetGameObject()->SetAsLastSibling();
    if (auto* image = background.Get()) image->SetColor(backgroundColor);
    // A size of 1 means the list was empty before. If A and then B ask, B's text replaces A's
    // without a new fade; the loader stays when A leaves and fades out when B does.
    if (requesters.size() == 1) Show();
}

void FragmentLoaderController::HideRequest(const void* requester) {
    auto it = std::find(requesters.begin(), requesters.end(), requester);
    // A requester that is not in the list changes nothing, so a surplus hide cannot take the
    // loader away from others.
    if (it == requesters.end()) return;
    requesters.erase(it);
    if (requesters.empty()) Hide();
}

void FragmentLoaderController::Show() {
    // A fade-out may still be running, and its ending would switch the object off under the new
    // requester.
    tween::CancelAll(GetGameObject());
    GetGameObject()->SetActive(true);
    if (auto* group = canvasGroup.Get()) tween::FadeAlpha(group, 1, 0.1f);
}

void FragmentLoaderController::Hide() {
    tween::CancelAll(GetGameObject());
    auto* group = canvasGroup.Get();
    if (group == nullptr) return;
    // The object stays active during the fade and is switched off at its end, so the fade can be
    // seen.
    tween::FadeAlpha(group, 0, kFade).OnComplete(
        engine::Guarded(engine::Ref<FragmentLoaderController>(this), [this] { GetGameObject()->SetActive(false); }));
}

void FragmentLoaderController::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- FragmentErrorController

void FragmentErrorController::Awake() {
    canvasGroup = GetComponent<ui::CanvasGroup>();
    if (!canvasGroup) canvasGroup = GetGameObject()->AddComponent<ui::CanvasGroup>();
    canvasGroup->alpha = 0;
    if (auto* button = repeatButton.Get()) {
        button->onClick.AddListener(
            engine::Guarded(engine::Ref<FragmentErrorController>(this), [this] { OnRepeatButtonClick(); }));
    }
}

void FragmentErrorController::Show(Block<> repeat, const std::string& title, const std::string& message) {
    // Without a block the button would have nothing to run. While one is pending, the first error
    // keeps both its block and its texts.
    if (!repeat || repeatBlock) return;
    repeatBlock = std::move(repeat);
    if (auto* text = titleText.Get()) text->SetText(ClansLocalization::Get(title, Modificator::DontModify));
    if (auto* text = messageText.Get()) text->SetText(ClansLocalization::Get(message, Modificator::DontModify));
    tween::CancelAll(GetGameObject());
    GetGameObject()->SetActive(true);
    // Awake runs on the first activation; the group exists from then on.
    GetGameObject()->SetAsLastSibling();
    if (auto* group = canvasGroup.Get()) tween::FadeAlpha(group, 1, kFade);
}

void FragmentErrorController::OnRepeatButtonClick() {
    // The button can still be tapped during the fade-out, when the block has already been taken.
    if (!repeatBlock) return;
    Block<> repeat = std::move(repeatBlock);
    // Cleared before the call, since a repeat that fails at once may call Show again, and Show
    // refuses while a block is held.
    repeatBlock = nullptr;
    tween::CancelAll(GetGameObject());
    if (auto* group = canvasGroup.Get()) {
        tween::FadeAlpha(group, 0, kFade).OnComplete(
            engine::Guarded(engine::Ref<FragmentErrorController>(this), [this] { GetGameObject()->SetActive(false); }));
    }
    // Runs last: if it shows a new error at once, Show cancels the fade-out started above. Run
    // earlier, that fade-out would hide the new error.
    repeat();
}

void FragmentErrorController::OnDestroy() { tween::CancelAll(GetGameObject()); }

// ---- ScrollButtonControl

void ScrollButtonControl::Awake() {
    button = GetComponent<ui::Button>();
    if (auto* own = button.Get()) {
        // Added once; the callback is read at the moment of the click, so SetClickCallback can
        // change the target without touching the listener.
        own->onClick.AddListener(engine::Guarded(engine::Ref<ScrollButtonControl>(this),
                                                 [this] { DelegateUtils::SafeInvoke(onClickCallback); }));
    }
}

void ScrollButtonControl::Show() {
    if (auto* own = button.Get()) own->SetInteractable(true);
}

void ScrollButtonControl::Hide() {
    // The button stops reacting but its object stays active. Before Awake has found the button,
    // this and Show do nothing.
    if (auto* own = button.Get()) own->SetInteractable(false);
}

}  // namespace Clans::UI

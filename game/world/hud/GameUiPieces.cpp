/*
 * Small UI components that turn game events, button presses and animation messages into changes of
 * HUD objects. The storage and top-bar components subscribe in Awake and react to events from then
 * on, while the guide lines, the text colour and the upgrade labels are driven by direct calls. A
 * level-up passes through two classes: the canvas writes the old level and sets the trigger, then
 * messages to the label write the new level and raise the end event. Object references may be
 * empty, and most updates then skip that piece.
 */
#include "game/world/hud/GameUiPieces.h"

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::UI {

using Managers::EventManager;

namespace {
// Tests the object's own active flag, and an empty reference counts as hidden.
bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->ActiveSelf(); }
void SetLabel(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->text = value;
}
std::string LevelWord() { return DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper); }
}  // namespace

void StorageProgressManager::Awake() {
    EventManager::FullStorage.Subscribe(this, &StorageProgressManager::CheckStorageState);
    EventManager::RedyUpdatesCount.Subscribe(this, &StorageProgressManager::CheckUpCount);
    EventManager::CantTouchRes.Subscribe(this, &StorageProgressManager::CantTouchRes);
    EventManager::HideStorageAlert.Subscribe(this, &StorageProgressManager::HideStorageAlert);
}

void StorageProgressManager::CheckStorageState(int32_t perc) {
    oldPerc = perc;
    SetLabel(storageText, std::to_string(perc) + "%");
    const bool full = perc == 100;
    engine::SetActiveIfAlive(redProgress, full);
    engine::SetActiveIfAlive(usualProgress, !full);
    // Written on every report, whether or not any picture is wired, so the shared flag follows the
    // last percentage received.
    GameData::storageIsFull = full;
    engine::SetActiveIfAlive(fullStorageBack, full);
    engine::SetActiveIfAlive(fullStorageCounter, full);
    engine::SetActiveIfAlive(usualStorageCounter, !full);
    // Only a change of state sets a trigger. For reports of 90, 100, 100 and 80, the show trigger
    // is set at the first 100 and the hide trigger at 80; the second 100 does nothing.
    if (full != alertIsActive) {
        alertIsActive = full;
        if (auto* animator = storageAlertAnimator.Get())
            animator->SetTrigger(full ? "ShowFullStorageAlert" : "HideFullStorageAlert");
    }
}

void StorageProgressManager::CheckUpCount(int32_t count) {
    if (count == 0) {
        if (auto* t = upgradeText.Get()) t->GetGameObject()->SetActive(false);
        engine::SetActiveIfAlive(usualUpCounter, false);
        engine::SetActiveIfAlive(fullUpCounter, false);
        return;
    }
    if (auto* t = upgradeText.Get()) {
        // A count of zero switches the text's object off, so it has to be switched on again here.
        t->GetGameObject()->SetActive(true);
        t->text = std::to_string(count);
    }
    engine::SetActiveIfAlive(usualUpCounter, false);
    engine::SetActiveIfAlive(fullUpCounter, true);
}

void StorageProgressManager::CantTouchRes() {
    // Starts the state from time zero, so another touch replays the alert. alertIsActive stays as
    // it was, so the triggers of CheckStorageState are not affected.
    if (auto* animator = storageAlertAnimator.Get()) animator->Play("FullStorageShow", -1, 0.0f);
}

void StorageProgressManager::HideStorageAlert() {
    // Clearing the flag lets the next report of 100 set the show trigger again, even if the
    // storage never dropped below full in between.
    alertIsActive = false;
    if (auto* animator = storageAlertAnimator.Get()) animator->GetGameObject()->SetLocalScale({0, 0, 0});
}

void TopBarController::Awake() {
    // An animator that is already assigned wins; the one on this object is the fallback.
    if (!animator) animator = GetGameObject()->GetComponent<render2d::Animator>();
    EventManager::TopElemensIsMax.Subscribe(this, &TopBarController::TopElementsControl);
}

void TopBarController::TopElementsControl(bool isMax) {
    if (auto* a = animator.Get()) a->SetTrigger(isMax ? "SmallToBigTrigger" : "BigToSmallTrigger");
}

void LinesToDetailManager::ButtonDownEvent(int index) {
    if (index < 0 || index >= 4) return;
    const auto i = static_cast<size_t>(index);
    // The order sets the priority: gray if the inactive field is shown, then yellow for the ads
    // field, otherwise green. With both fields shown the line is gray.
    if (Shown(inactiveFields[i])) engine::SetActiveIfAlive(grayLinesToDetails[i], true);
    else if (Shown(adsFields[i])) engine::SetActiveIfAlive(yellowLinesToDetails[i], true);
    else engine::SetActiveIfAlive(greenLinesToDetails[i], true);
}

void LinesToDetailManager::ButtonUpEvent(int index) {
    if (index < 0 || index >= 4) return;
    const auto i = static_cast<size_t>(index);
    // Clears all three colours, because the fields may have changed since the press and the line
    // lit then need not be the one they select now.
    engine::SetActiveIfAlive(grayLinesToDetails[i], false);
    engine::SetActiveIfAlive(yellowLinesToDetails[i], false);
    engine::SetActiveIfAlive(greenLinesToDetails[i], false);
}

void MyButton::DoStateTransition(ui::SelectionState state, bool instant) {
    // White is the fallback for a state that the switch does not name.
    engine::Color color{1, 1, 1, 1};
    switch (state) {
        case ui::SelectionState::Normal: color = colors.normalColor; break;
        case ui::SelectionState::Highlighted: color = colors.highlightedColor; break;
        case ui::SelectionState::Pressed: color = colors.pressedColor; break;
        case ui::SelectionState::Selected: color = colors.selectedColor; break;
        case ui::SelectionState::Disabled: color = colors.disabledColor; break;
    }
    for (auto* graphic : GetGameObject()->GetComponentsInChildren<ui::Graphic>())
        graphic->CrossFadeColor(color, instant ? 0.0f : colors.fadeDuration, true, true);
}

void OnEnabledScreenEventScript::OnEnable() {
    firstGarageAlertShow = GameData::firstGarageAlertShow;
    if (firstGarageAlertShow && screen == Screens::garage) {
        // The shared flag is cleared before the popup opens, so the next enable does not show it
        // again. Other screens copy the flag but leave it set for the garage.
        firstGarageAlertShow = GameData::firstGarageAlertShow = false;
        engine::SetActiveIfAlive(garageInfoAlert, true);
    }
}

void OnEnabledScreenEventScript::OnDisable() {
    if (screen == Screens::garage) engine::SetActiveIfAlive(garageInfoAlert, false);
}

void SwapFontColors::ColorIsBlack(bool isBlack) {
    if (auto* text = GetGameObject()->GetComponent<ui::Text>())
        text->SetColor(isBlack ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1});
}

void UpgradeLabel::Awake() {
    RegisterMessage("LvlUp", &UpgradeLabel::LvlUp);
    RegisterMessage("TextWithUr", &UpgradeLabel::TextWithUr);
    RegisterMessage("EndAnimations", &UpgradeLabel::EndAnimations);
}

void UpgradeLabel::LvlUp() {
    // Writes the bare number; TextWithUr later writes the same number followed by the level word.
    SetLabel(lvlText, std::to_string(lvl));
    if (auto* a = animator.Get()) a->SetTrigger("UpTrigger");
}

void UpgradeLabel::TextWithUr() { SetLabel(lvlText, std::to_string(lvl) + " " + LevelWord()); }

void UpgradeLabel::EndAnimations() { EventManager::UpgradeAnimationEndEvent(); }

void UpgradeLabelCanvas::StartUpdate(int32_t elementIndex, int32_t elementLvl, int32_t oldLvl) {
    if (elementIndex < 0 || elementIndex >= 4) return;
    auto* label = labels[static_cast<size_t>(elementIndex)].Get();
    if (label == nullptr) return;
    SetLabel(label->lvlText, std::to_string(oldLvl) + " " + LevelWord());
    // The new level is stored but not yet shown. StartUpdate(2, 5, 4) displays 4 with the level
    // word, and 5 appears when LvlUp or TextWithUr runs.
    label->lvl = elementLvl;
    if (auto* a = label->animator.Get()) a->SetTrigger("ShowLabel");
}

}  // namespace Korvel::Delvmar::UI

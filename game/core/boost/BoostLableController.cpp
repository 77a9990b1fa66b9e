/*
 * Shows a label with the time left for each of four boosts. Awake finds the texts, makes one timer
 * per boost and hides the labels, so it has to run before a boost is used. Each "Used" routine
 * passes its own label, text and timer to LabelRoutine, which rewrites the text every frame while
 * the timer's callback does the hiding. Reload shortens a running click boost countdown by the
 * time since the last save.
 */
#include "game/core/boost/BoostLableController.h"

#include <algorithm>

#include "game/core/state/GameData.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Drop {

namespace {
// The label is looked up when the block runs, not when it is made, so one that is gone by then is
// skipped.
Block<> HideLabel(engine::Ref<engine::GameObject> label) {
    return [label] {
        if (auto* go = label.Get()) go->SetActive(false);
    };
}
ui::Text* FirstText(const engine::Ref<engine::GameObject>& label) {
    auto* go = label.Get();
    return go != nullptr ? go->GetComponentInChildren<ui::Text>(true) : nullptr;
}
}  // namespace

// A missing factory and a factory that returns null both end in a timer on a new child object, so
// callers get a timer either way.
CountdownTimer* BoostLableController::MakeTimer() {
    ITimerFactory* factory = TimerFactory::Current();
    CountdownTimer* timer = factory != nullptr ? factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer) : nullptr;
    if (timer == nullptr) timer = engine::GameObject::Create(ToString(TimerType::DefaultTimer), GetGameObject())->AddComponent<CountdownTimer>();
    timer->SetUstopable(true);
    return timer;
}

void BoostLableController::Awake() {
    clickBoostText = FirstText(clickBoostLabel);
    magnetBoostText = FirstText(magnetBoostLabel);
    ladleBoostText = FirstText(ladleBoostLabel);
    wildFarmBoostText = FirstText(wildFarmBoostLabel);
    clickBoostTimer = MakeTimer();
    magnetBoostTimer = MakeTimer();
    ladleBoostTimer = MakeTimer();
    wildFarmBoostTimer = MakeTimer();
    OffAllLabels();
}

void BoostLableController::OffAllLabels() {
    for (auto* label : {&clickBoostLabel, &magnetBoostLabel, &ladleBoostLabel, &wildFarmBoostLabel})
        if (auto* go = label->Get()) go->SetActive(false);
}

// The references are taken by value because the routine lives on across frames, after the caller's
// arguments are gone.
engine::Routine BoostLableController::LabelRoutine(engine::Ref<engine::GameObject> label, engine::Ref<ui::Text> text,
                                                   engine::Ref<CountdownTimer> timer, float time) {
    if (auto* go = label.Get()) go->SetActive(true);
    if (auto* t = timer.Get()) t->ResetTimer(time, HideLabel(label));
    while (timer && timer->GetTime() > 0.0f) {
        co_await engine::NextFrame();
        // The timer may have gone during the wait, so it is checked again before its time is read.
        if (!timer) break;
        if (auto* t = text.Get()) t->SetText(DrillFormatter::TimeFormatter(timer->GetTime()));
    }
}

engine::Routine BoostLableController::ClickBoostUsed(float time) {
    return LabelRoutine(clickBoostLabel, clickBoostText, clickBoostTimer, time);
}
engine::Routine BoostLableController::MagnetBoostUsed(float time) {
    return LabelRoutine(magnetBoostLabel, magnetBoostText, magnetBoostTimer, time);
}
engine::Routine BoostLableController::LadleBoostUsed(float time) {
    return LabelRoutine(ladleBoostLabel, ladleBoostText, ladleBoostTimer, time);
}
engine::Routine BoostLableController::WildFarmBoostUsed(float time) {
    return LabelRoutine(wildFarmBoostLabel, wildFarmBoostText, wildFarmBoostTimer, time);
}

// With 50 seconds left and 20 since the save, 30 remain; after 90 the result is held at 0. A
// LabelRoutine still running reads the same timer and picks up the new time by itself.
void BoostLableController::Reload() {
    if (GameData::firstStart) return;
    auto* timer = clickBoostTimer.Get();
    if (timer == nullptr || timer->GetTime() <= 0.0f) return;
    const float left = std::max(timer->GetTime() - static_cast<float>(TrustedTime::TimeFromLastSave()), 0.0f);
    timer->ResetTimer(left, HideLabel(clickBoostLabel));
}

}  // namespace Korvel::Delvmar::Drop

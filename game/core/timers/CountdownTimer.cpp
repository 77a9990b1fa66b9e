/*
 * Counts a time down frame by frame and calls an end action when it runs out. The Set and Reset
 * methods load times and the callbacks and raise startTimer; Update then does the work, held back
 * by the pause, full-storage and stop flags that bus events and callers set.
 */
#include "game/core/timers/CountdownTimer.h"

#include <utility>

#include "game/core/events/EventManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

// Leaves times, startTimer and isUnstopableTimer alone, so InitVar does not end a running
// countdown.
void CountdownTimer::ResetFlags() {
    storageIsFull = false;
    isCallbackTimer = false;
    paused = false;
    timerStop = false;
    isBoost = false;
    isBeam = false;
    timerType = TimerType::DefaultTimer;
    multiplier = 1.0f;
}

void CountdownTimer::Awake() {
    ResetFlags();
    EventManager::GamePaused.Subscribe(this, [this] { paused = true; });
    EventManager::GameUnpaused.Subscribe(this, [this] { paused = false; });
    EventManager::FullStorage.Subscribe(this, &CountdownTimer::FullStorage);
    times = 0.0;
    startTimer = false;
}

void CountdownTimer::InitVar() { ResetFlags(); }

void CountdownTimer::ShowOnSlider() {
    if (auto* slider = timerSlider.Get()) {
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(static_cast<float>(times));
        slider->SetValue(static_cast<float>(times));
    }
}

void CountdownTimer::SetTimer(float time, Block<> someMethod, bool boost, bool beam) {
    if (boost) isBoost = true;
    if (beam) isBeam = true;
    timerStop = false;
    startTimer = true;
    methodForCall = std::move(someMethod);
    // Adds to the time left, unlike ResetTimer: 10 seconds left plus 30 gives 40. The end action
    // is replaced, and a boost or beam flag once set is not cleared by passing false.
    times += time;
    ShowOnSlider();
}

void CountdownTimer::ResetTimer(double time, Block<> someMethod) {
    times = time;
    timerStop = false;
    startTimer = true;
    methodForCall = std::move(someMethod);
    ShowOnSlider();
}

void CountdownTimer::SetCallbackTimer(float time, Block<double> perSecondCallback, Block<> endCallback) {
    timerStop = false;
    startTimer = true;
    methodForCall = std::move(endCallback);
    callbackPerSecondMethod = std::move(perSecondCallback);
    isCallbackTimer = true;
    times = time;
}

void CountdownTimer::MakeThisTimerCallbackableUncallbackble(Block<double> perSecondCallback, bool callbackble) {
    isCallbackTimer = callbackble;
    if (callbackble) callbackPerSecondMethod = std::move(perSecondCallback);
}

void CountdownTimer::SetProgress(ui::Slider* slider) {
    timerSlider = slider;
    if (slider != nullptr) {
        slider->SetMinValue(0.0f);
        // The time left at this moment becomes the full bar.
        slider->SetMaxValue(static_cast<float>(times));
    }
}

void CountdownTimer::SetProgressMaxValue() {
    if (auto* slider = timerSlider.Get()) slider->SetMaxValue(static_cast<float>(times));
}

void CountdownTimer::ShowProgressBar(bool show) {
    if (auto* slider = timerSlider.Get()) slider->GetGameObject()->SetActive(show);
}

void CountdownTimer::Update() {
    if (!startTimer) return;
    // A boost timer runs through a pause but still halts on full storage; an unstoppable one
    // ignores both, though not timerStop.
    if (paused && !isBoost && !isUnstopableTimer) return;
    if (storageIsFull && !isUnstopableTimer) return;
    if (timerStop) return;
    if (auto* slider = timerSlider.Get()) slider->SetValue(static_cast<float>(times));
    if (times > 0.0) {
        times -= engine::Time::DeltaTime() * multiplier;
        // Runs on every counted frame, despite the field's name, and before the clamp below, so
        // the last value may be slightly negative.
        if (isCallbackTimer) DelegateUtils::SafeInvoke(callbackPerSecondMethod, times);
        if (isBeam) EventManager::BeamDistanceEvent(times);
    }
    if (times <= 0.0) {
        // State is settled before the end action because SetTimer adds to times: a leftover of
        // -0.02 would shorten the new run, and clearing startTimer afterwards would cancel it.
        times = 0.0;
        startTimer = false;
        // The end action may start the timer again.
        DelegateUtils::SafeInvoke(methodForCall);
    }
}

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>

#include "foundation/core/Delegates.h"
#include "game/core/state/Enums.h"
#include "platform/engine/Component.h"
#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

// Counts a time down to 0 every frame, then calls its end action. It holds while the loop is
// paused (unless it is a boost or unstoppable timer) and while the storage is full (unless
// unstoppable). Made by the timer factory; the owner sets its flags and starts it.
class CountdownTimer : public engine::Component {
public:
    bool startTimer = false;  // running
    double times = 0.0;       // seconds left
    Block<> methodForCall;    // end action
    Block<double> callbackPerSecondMethod;  // called every frame (not every second) with the seconds left
    float multiplier = 1.0f;
    bool paused = false;     // the loop is paused
    bool timerStop = false;  // stopped by its owner
    bool isBoost = false;    // keeps running while the loop is paused
    bool isBeam = false;     // reports its seconds left on BeamDistance
    bool storageIsFull = false;
    bool isCallbackTimer = false;
    bool isUnstopableTimer = false;  // neither the pause nor a full storage stops it
    engine::Ref<ui::Slider> timerSlider;
    TimerType timerType = TimerType::DefaultTimer;

    // Subscribes to GamePaused, GameUnpaused and FullStorage.
    void Awake() override;
    void Update() override;

    // The creation resets again, without subscribing and without touching times and startTimer.
    void InitVar();
    // Adds time to what is left and starts; the flags are set when true, never cleared.
    void SetTimer(float time, Block<> someMethod, bool boost = false, bool beam = false);
    // Sets what is left and starts.
    void ResetTimer(double time, Block<> someMethod);
    void SetCallbackTimer(float time, Block<double> perSecondCallback, Block<> endCallback);
    void MakeThisTimerCallbackableUncallbackble(Block<double> perSecondCallback, bool callbackble);
    float GetTime() const { return static_cast<float>(times); }
    void SetTime(double value) { times = value; }
    void StopTimer() { timerStop = true; }
    void StartTimer() { timerStop = false; }
    void BoostMultiplier(float value) { multiplier = value; }
    void BoostMultiplierReset() { multiplier = 1.0f; }
    void SetUstopable(bool value) { isUnstopableTimer = value; }
    void SetProgress(ui::Slider* slider);
    void SetProgressMaxValue();
    void ShowProgressBar(bool show);
    void FullStorage(int32_t perc) { storageIsFull = perc >= 100; }

private:
    void ResetFlags();
    void ShowOnSlider();
};

}  // namespace Korvel::Delvmar

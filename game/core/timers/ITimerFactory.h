#pragma once

#include "game/core/state/Enums.h"

namespace engine {
class GameObject;
}

namespace Korvel::Delvmar {

class CountdownTimer;
class CountupTimer;

// Makes the game's timers from the scene's templates. The scene's time manager implements it
// and installs itself as the current factory when it is created.
class ITimerFactory {
public:
    virtual ~ITimerFactory() = default;
    // A countdown copy at the origin under parent (the scene's top level when null), of this
    // type, named after it and listed by the manager; not started.
    virtual CountdownTimer* GetEmptyCountdownTimer(engine::GameObject* parent, TimerType timerType) = 0;
    // A count-up copy at the origin under parent; not started.
    virtual CountupTimer* GetEmptyCountupTimer(engine::GameObject* parent) = 0;
};

// The factory the game's components ask for timers: the last time manager created. A manager
// that goes away clears it, so Current() is null rather than stale.
class TimerFactory {
public:
    TimerFactory() = delete;
    static ITimerFactory* Current() { return current_; }
    static void SetCurrent(ITimerFactory* factory) { current_ = factory; }
    // Clears the slot only when it still holds factory.
    static void Release(const ITimerFactory* factory) {
        if (current_ == factory) current_ = nullptr;
    }
    static void ResetForTests() { current_ = nullptr; }

private:
    static inline ITimerFactory* current_ = nullptr;
};

}  // namespace Korvel::Delvmar

/*
 * Runs the wheel as a small state machine on the flags open_, stopped_ and winReady_. OnEnable
 * starts a spin, and the prize is drawn at that moment; Update only turns the drum until it
 * reaches the angle already chosen. Arrival starts the Win routine, which shows the amount and
 * raises winReady_, and CatchRouletteWinElement then sends the win event. Closing early goes
 * through Cancel or OnDisable, and all the closing paths meet in ShowHud.
 */
#include "game/core/roulette/Roulette.h"

#include <algorithm>
#include <cmath>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/RandomRange.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
float Wrap360(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    // fmod keeps the sign of its input, so -30 stays -30 here and the next line makes it 330.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a;
}
}  // namespace

float Roulette::SignedAngle(float from, float to) {
    // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it wraps to 340 and
    // becomes -20.
    float d = Wrap360(to - from);  // [0, 360)
    if (d > 180.0f) d -= 360.0f;
    return d;
}

void Roulette::Awake() {
    gameController = engine::Ref<engine::GameObject>(engine::GameObject::FindWithTag("GameController"));
    if (auto* text = tapForStopText.Get()) text->SetActive(false);
    SetConfig();
    if (auto* button = winButton.Get()) button->onClick.AddListener(engine::Guarded(engine::Ref<Roulette>(this), [this] {
        CatchRouletteWinElement();
    }));
}

void Roulette::SetConfig() {
    // Both lists are filled in row order and share the pack's index; clearing them first keeps a
    // repeated call from appending a second set.
    dropChances.clear();
    gameTimes.clear();
    for (const auto& row : GameConfigurationManager::Instance().rouletteData.golds) {
        dropChances.push_back(row.chancePercent);
        gameTimes.push_back(row.gameTime);
    }
}

void Roulette::OnEnable() {
    open_ = true;
    StartSpin();
}

void Roulette::OnDisable() {
    // Handing over to the win window (or the scene going away) closes nothing.
    if (winReady_ || !open_ || GetGameObject()->IsDestroying()) return;
    stopped_ = true;
    ShowHud();
}

// Several closing paths may call this for one showing; open_ lets only the first of them raise the
// event.
void Roulette::ShowHud() {
    if (!open_) return;
    open_ = false;
    EventManager::HideUIElementsEvent(true);
}

void Roulette::StartSpin() {
    angle = 0.0f;
    if (auto* d = drum.Get()) d->SetLocalRotationZ(0.0f);
    // Update turns the elements relative to their present rotation, so they have to start from 0
    // together with the drum.
    for (auto& element : rouletteElements)
        if (auto* e = element.Get()) e->SetLocalRotationZ(0.0f);
    rotationSpeedForWork = rotationSpeed;
    stopped_ = false;
    winReady_ = false;
    RouletteRun(engine::Random::Value());
}

void Roulette::RouletteRun(float v) {
    IntRange ranges[5];
    for (int i = 0; i < 5; ++i) {
        // A pack without a configured row gets weight 0, so a short configuration never reads past
        // dropChances.
        const float weight = i < static_cast<int>(dropChances.size()) ? static_cast<float>(dropChances[static_cast<size_t>(i)]) : 0.0f;
        ranges[i] = IntRange(i + 1, weight);
    }
    // The ranges carry the values 1 to 5, and the clamp keeps the index below inside the five
    // targets. A result of 3 selects index 2 in both the enum and elementsRange.
    const int g = std::clamp(RandomRange::RangeAt(ranges, v), 1, 5);
    winElement = static_cast<RouletteWinElements>(g - 1);
    wheelPosition = elementsRange[static_cast<size_t>(g - 1)];
}

void Roulette::Update() {
    if (stopped_) return;
    const float dt = static_cast<float>(engine::Time::DeltaTime());
    const float from = angle;
    float step = rotationSpeedForWork * dt;
    angle = Wrap360(angle + step);

    // Counts entries into the lower half of the circle, with stopper blocking a second count until
    // the upper half was seen. With the count at 0 and stopper false, a drum starting at 0 counts
    // 1 on its first frame, 2 after passing 360 and 3 after passing 720, so a limit of 3 means two
    // full turns before the target is looked for.
    if (angle < 180.0f && !stopper) {
        ++roundCount;
        stopper = true;
    } else if (angle > 180.0f && stopper) {
        stopper = false;
    }

    // Once the turns are made, the first frame whose turn reaches or passes the target ends on
    // the target itself: the drum rests with the paid pack under the pointer at any frame rate.
    bool arrived = false;
    if (roundCount >= countRoundForStop) {
        // Measured from the angle before this frame's turn, so a target across the zero mark is
        // found too: from 350 with target 5 and a step of 20, ahead is 15 and the drum stops at 5.
        // The step is shortened as well, because the elements below turn back by the same amount.
        const float ahead = Wrap360(wheelPosition.y - from);  // forward distance, [0, 360)
        if (ahead <= step) {
            step = ahead;
            angle = Wrap360(wheelPosition.y);
            arrived = true;
        }
    }
    if (auto* d = drum.Get()) d->SetLocalRotationZ(angle);
    for (auto& element : rouletteElements)
        if (auto* e = element.Get()) e->SetLocalRotationZ(Wrap360(e->LocalRotationZ() - step));
    if (arrived) {
        roundCount = 0;
        rotationSpeedForWork = 0.0f;
        stopped_ = true;
        winRoutine_ = StartRoutine(Win());
        return;
    }
    // The slow-down is per sixtieth of a second, so a spin lasts as long at 30 fps as at 144; it is
    // floored, since a drum that creeps toward 0 could hold the window unpaid.
    const float factor = std::pow(engine::Random::Range(0.996f, 0.998f), dt * 60.0f);
    // The inner min keeps the floor from speeding up a drum whose starting speed is already below
    // minimumSpeed.
    rotationSpeedForWork = std::max(rotationSpeedForWork * factor, std::min(minimumSpeed, rotationSpeed));
}

engine::Routine Roulette::Win() {
    const size_t index = static_cast<size_t>(winElement);
    const double time = index < gameTimes.size() ? static_cast<double>(gameTimes[index]) : 0.0;
    // This amount is only for the text; the win event carries the pack, not the sum. A prize that
    // is not finite is shown as 0.
    const double prize = GameData::CPS * time;
    const double whole = std::isfinite(prize) ? std::trunc(prize) : 0.0;
    if (auto* text = winText.Get()) text->SetText(DrillFormatter::MoneyKFormatter(whole));
    co_await engine::WaitForSeconds(1.0);
    // Must be set before the windows switch: an OnDisable caused by hiding rouletteWindow then
    // returns early and the HUD stays hidden until the prize is taken.
    winReady_ = true;
    if (auto* w = winWindow.Get()) w->SetActive(true);
    if (auto* r = rouletteWindow.Get()) r->SetActive(false);
}

void Roulette::CatchRouletteWinElement() {
    if (!winReady_) return;
    // Cleared before the event is raised, so a second press or a nested call finds nothing left to
    // pay.
    winReady_ = false;
    if (auto* w = winWindow.Get()) w->SetActive(false);
    EventManager::RouletteWinEvent(winElement);
    ShowHud();
}

void Roulette::Cancel() {
    if (winReady_) {
        CatchRouletteWinElement();
        return;
    }
    // OnDisable shows the HUD; a window that is already hidden is closed here.
    if (auto* r = rouletteWindow.Get(); r != nullptr && r->ActiveSelf()) {
        r->SetActive(false);
    } else {
        stopped_ = true;
    }
    ShowHud();
}

RouletteWinElements Roulette::PackUnderPointer() const {
    size_t nearest = 0;
    float best = 360.0f;
    for (size_t i = 0; i < elementsRange.size(); ++i) {
        // The offset is at most 180, so the first pack always replaces the initial 360; on a tie
        // the lower index stays.
        const float off = std::fabs(SignedAngle(angle, elementsRange[i].y));
        if (off < best) {
            best = off;
            nearest = i;
        }
    }
    return static_cast<RouletteWinElements>(nearest);
}

// Leaves the angle, speed and drawn pack alone; StartSpin sets those.
void Roulette::SetStartState() {
    stopped_ = false;
    winReady_ = false;
    roundCount = 0;
}

}  // namespace Korvel::Delvmar

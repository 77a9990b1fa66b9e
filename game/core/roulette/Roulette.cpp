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
    float a = std::fmod(degrees, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a;
}
}  // namespace

float Roulette::SignedAngle(float from, float to) {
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
    dropChances.clear();
    gameTimes.clear();
    for (const auto& row : GameConfigurationManager::Instance().rouletteData.golds) {
        dropChances.push_back(row.chancePercent);
        gameTimes.push_back(row.gameTime);
    }
}

void Roulette::OnEnable() { StartSpin(); }

void Roulette::StartSpin() {
    angle = 0.0f;
    if (auto* d = drum.Get()) d->SetLocalRotationZ(0.0f);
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
        const float weight = i < static_cast<int>(dropChances.size()) ? static_cast<float>(dropChances[static_cast<size_t>(i)]) : 0.0f;
        ranges[i] = IntRange(i + 1, weight);
    }
    const int g = std::clamp(RandomRange::RangeAt(ranges, v), 1, 5);
    winElement = static_cast<RouletteWinElements>(g - 1);
    wheelPosition = elementsRange[static_cast<size_t>(g - 1)];
}

void Roulette::Update() {
    if (stopped_) return;
    const float step = rotationSpeedForWork * static_cast<float>(engine::Time::DeltaTime());
    angle = Wrap360(angle + step);
    if (auto* d = drum.Get()) d->SetLocalRotationZ(angle);
    for (auto& element : rouletteElements)
        if (auto* e = element.Get()) e->SetLocalRotationZ(Wrap360(e->LocalRotationZ() - step));
    // The Part's slow-down, floored: a drum that creeps toward 0 could hold the window unpaid.
    const float slowed = rotationSpeedForWork * engine::Random::Range(0.996f, 0.998f);
    rotationSpeedForWork = std::max(slowed, std::min(minimumSpeed, rotationSpeed));

    if (angle < 180.0f && !stopper) {
        ++roundCount;
        stopper = true;
    } else if (angle > 180.0f && stopper) {
        stopper = false;
    }

    const float toTarget = SignedAngle(angle, wheelPosition.y);
    if (toTarget > 10.0f && toTarget < 50.0f && roundCount >= countRoundForStop) {
        roundCount = 0;
        rotationSpeedForWork = 0.0f;
        stopped_ = true;
        winRoutine_ = StartRoutine(Win());
    }
}

engine::Routine Roulette::Win() {
    const size_t index = static_cast<size_t>(winElement);
    const double time = index < gameTimes.size() ? static_cast<double>(gameTimes[index]) : 0.0;
    const double prize = GameData::CPS * time;
    const double whole = std::isfinite(prize) ? std::trunc(prize) : 0.0;
    if (auto* text = winText.Get()) text->SetText(DrillFormatter::MoneyKFormatter(whole));
    co_await engine::WaitForSeconds(1.0);
    winReady_ = true;
    if (auto* w = winWindow.Get()) w->SetActive(true);
    if (auto* r = rouletteWindow.Get()) r->SetActive(false);
}

void Roulette::CatchRouletteWinElement() {
    if (!winReady_) return;
    winReady_ = false;
    if (auto* w = winWindow.Get()) w->SetActive(false);
    EventManager::RouletteWinEvent(winElement);
}

void Roulette::SetStartState() {
    stopped_ = false;
    winReady_ = false;
    roundCount = 0;
}

}  // namespace Korvel::Delvmar

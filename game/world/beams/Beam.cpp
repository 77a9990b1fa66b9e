/*
 * Runs down a beam's health and turns the losses into drill movement sent over the event bus.
 * StartBeamHealthTick sets the health and starts a one-second routine; that tick, taps and adverts
 * all go through Damaged, which lowers actualHealth and beamThicknessHealth until itsEnd blocks
 * further hits. A finished beam raises BeamCrashEvent and then destroys its object, in some cases
 * after a routine has first covered the remaining distance. Update redraws the sprite and the
 * labels from the same health. When the gas timer runs out it calls ResetBeam, which restores
 * health and thickness and starts the countdown again.
 */
#include "game/world/beams/Beam.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/CountdownTimer.h"
#include "platform/render2d/ParticleSystem.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
// Through the field: g++ 12 at -O3 warns falsely inside SetText of a moved text.
void SetLabel(ui::Text* text, const std::string& value) { text->text = value; }
// Alpha steps of a tenth, counted in tenths so that three steps always lead from 1 to 0.7.
constexpr int kFullAlpha = 10;
constexpr int kFadedAlpha = 7;
}  // namespace

// The result is a whole number, so small remainders vanish: 4 health of 1000 gives 0.4 and returns
// 0, while 7 of 1000 returns 1. The slider, the sprite bands and the gas warning all work on this
// rounded value.
float Beam::Percent(float number, float number2) {
    if (number2 == 0.0f) return 0.0f;
    const float q = number / number2 * 100.0f;
    if (!std::isfinite(q)) return 0.0f;
    return std::nearbyint(q);
}

// Puts the multiplier and the advert share back to their defaults, so their setters must be called
// after this has run. The two events give both the big and the small label a text before the first
// update.
void Beam::Awake() {
    multiplier = 1.0f;
    beamThicknessHealth = beamThickness;
    advertiseDamagePercent = 0.1f;
    startHealth = actualHealth;
    EventManager::SetBeamHealthInfoEvent("0%", true, "");
    EventManager::SetBeamHealthInfoEvent("0%", false, "");
}

void Beam::Update() {
    CheckBeamImageState();
    SetBeamHealthInfo();
}

// Call once per beam, since each call starts another tick routine and would double the loss per
// second. It overwrites actualHealth, so a restored health has to be set afterwards. The health
// should be above 0, because Percent returns 0 for a start health of 0.
void Beam::StartBeamHealthTick(Block<> hideBeamUI, bool big, int health) {
    isBig = big;
    hideUIAction = std::move(hideBeamUI);
    startHealth = actualHealth = static_cast<float>(health);
    StartRoutine(HealthTick());
}

engine::Routine Beam::HealthTick() {
    for (;;) {
        // The wait comes first, so a new beam keeps its full health for one second. The loop has
        // no exit of its own; after the end Damaged returns at once.
        co_await engine::WaitForSeconds(1.0);
        Damaged(false, false);
    }
}

void Beam::SetProgressSliderAndAdsText(ui::Slider* slider, ui::Text* ads) {
    progress = slider;
    adsText = ads;
    if (slider != nullptr) {
        // The range is 0 to 100 because SetSlider writes percentages, not health.
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(100.0f);
        slider->SetValue(100.0f);
    }
}

// Has to run before StartExplosionTimer, which shows the start alert and writes the time text
// through these references.
void Beam::SetGasLabels(ui::Text* timeText, engine::GameObject* startAlert, engine::GameObject* fuckupAlert,
                        engine::GameObject* effect) {
    bigBeamTimeText = timeText;
    startGasAlert = startAlert;
    fuckupGasAlert = fuckupAlert;
    alertEffect = effect;
}

float Beam::HitAmount() const {
    if (!isBig) return 1.0f;
    return std::max(1.0f, GameData::boerSpeedWithEarthRigidity * 60.0f * multiplier);
}

void Beam::SetSlider() {
    if (auto* slider = progress.Get()) slider->SetValue(Percent(actualHealth, startHealth));
}

void Beam::Damaged(bool isAdvertise, bool isTap) {
    // Ending routines run over several frames while the tick and the buttons may still call in.
    // Without this check a late hit could start a second ending and raise the crash event twice.
    if (itsEnd) return;
    if (isAdvertise) {
        // An advert takes a share of the start health, not of what is left: with 100 at the start
        // and a share of 0.1 it removes 10 each time. At 10 or less the beam is finished instead,
        // and AdvertFinish covers the thickness that remains.
        const float a = startHealth * advertiseDamagePercent;
        if (actualHealth <= a) {
            itsEnd = true;
            actualHealth = 0.0f;
            StartRoutine(AdvertFinish());
            if (auto* slider = progress.Get()) slider->SetValue(0.0f);
            HideAlerts();
            return;
        }
        actualHealth -= a;
        // The thickness shrinks by the share of what is left, so 120 becomes 108. Later ticks
        // spread the remaining thickness over the remaining health, whatever their ratio is by
        // then.
        const float s = advertiseDamagePercent * beamThicknessHealth;
        beamThicknessHealth -= s;
        EventManager::MoveThroughTheBeamEvent(-s);
        SetSlider();
        return;
    }
    if (isTap) {
        if (!tapParticles.empty()) {
            const auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tapParticles.size())));
            EventManager::TapOnBeamEvent();
            // The index is capped at the last element, so a Range result equal to the size still
            // picks a valid effect.
            if (auto* effect = tapParticles[std::min(pick, tapParticles.size() - 1)].Get()) {
                effect->SetActive(true);
                for (auto* system : effect->GetComponentsInChildren<render2d::ParticleSystem>()) system->Play();
                ++tapEffectsPlayed;
            }
        } else {
            EventManager::TapOnBeamEvent();
        }
    }
    const float amount = HitAmount();
    // Must run before the health is lowered, because the step is worked out from the health before
    // the hit. On a small beam's last hit the health would otherwise already be 0 and the rest of
    // the thickness would never be moved.
    MoveThroughTheBeam();
    // A health exactly equal to the hit counts as the end, so the beam never stays alive at 0.
    if (actualHealth > amount) {
        actualHealth -= amount;
    } else {
        actualHealth = 0.0f;
        // Stopped before the ending begins, so that the countdown does not run out meanwhile and
        // have ResetBeam refill a beaten beam.
        if (auto* timer = explosionTimer.Get()) timer->StopTimer();
        if (isBig) {
            itsEnd = true;
            HideAlerts();
            SetSlider();
            EventManager::BeamCrashEvent();
            engine::Destroy(GetGameObject());
            return;
        }
        // A small beam is not destroyed here: DigOn first moves the drill on, then raises the
        // crash event. Until then itsEnd keeps further hits out.
        StartRoutine(DigOn());
        itsEnd = true;
        HideAlerts();
    }
    SetSlider();
}

// Divides the remaining thickness by the number of hits the remaining health allows. A small beam
// with thickness 120 and health 60 moves 2, leaving 118 for 59 hits, which is 2 again, so the
// steps stay even.
void Beam::MoveThroughTheBeam() {
    float divisor = actualHealth;
    if (isBig) divisor = actualHealth / (GameData::boerSpeedWithEarthRigidity * 60.0f * multiplier);
    // A divisor of 0 or below (no health, or no drill speed) moves nothing rather than infinitely.
    if (!(divisor > 0.0f) || !std::isfinite(divisor)) return;
    const float s = beamThicknessHealth / divisor;
    beamThicknessHealth -= s;
    EventManager::MoveThroughTheBeamEvent(-s);
}

void Beam::SetActualHealth(double health, bool reset) {
    const auto value = static_cast<float>(health);
    // With reset set, a health higher than the current one means the beam was refilled in the
    // meantime, so the gas alert is shown. The comparison needs the old health and therefore comes
    // before the assignment.
    if (reset && fuckupGasAlert && value > actualHealth) engine::SetActiveIfAlive(fuckupGasAlert, true);
    actualHealth = value;
    if (actualHealth > 0.0f) MoveThroughTheBeamOnLoad();
    SetSlider();
}

// Starts from the full health and thickness, not from the current progress, and sends the whole
// distance as one move. A health at or above startHealth skips the loops and leaves the full
// thickness.
void Beam::MoveThroughTheBeamOnLoad() {
    EventManager::MoveThroughTheBeamEvent(0.0f);
    float h = startHealth;
    float t = beamThickness;
    float sum = 0.0f;
    if (!isBig) {
        while (h > actualHealth) {
            h -= 1.0f;
            // The last pass below a whole health takes the rest of the thickness.
            const float s = h > 0.0f ? t / h : t;
            sum += s;
            t -= s;
        }
    } else {
        // The live hit amount, at least 1: the replay ends after at most startHealth passes.
        const float d = HitAmount();
        while (h > actualHealth) {
            const float s = t / (actualHealth / d);
            t -= s;
            h -= d;
            sum += s;
        }
    }
    beamThicknessHealth = t;
    EventManager::MoveThroughTheBeamEvent(-sum);
}

// Has no effect before StartExplosionTimer has made the timer.
void Beam::SetActualGasTime(double gasTime) {
    if (auto* timer = explosionTimer.Get()) timer->SetTime(gasTime);
}

float Beam::GetGasTime() const {
    if (auto* timer = explosionTimer.Get()) return timer->GetTime();
    return 0.0f;
}

void Beam::CrashBeam() {
    itsEnd = true;
    actualHealth = 0.0f;
    if (auto* slider = progress.Get()) slider->SetValue(0.0f);
    HideAlerts();
    EventManager::BeamCrashEvent();
    engine::Destroy(GetGameObject());
}

void Beam::MoveThroughTheBeamAfterAdv(float percent) {
    const float s = percent * beamThicknessHealth;
    beamThicknessHealth -= s;
    EventManager::MoveThroughTheBeamEvent(-s);
}

void Beam::HideAlerts() {
    if (!isBig) return;
    engine::SetActiveIfAlive(startGasAlert, false);
    engine::SetActiveIfAlive(fuckupGasAlert, false);
    engine::SetActiveIfAlive(alertEffect, false);
}

// Uses up digAfterBeamCrash at a rate per second, so the duration does not depend on the frame
// rate: the default 40 at speed 40 takes about one second. The crash event waits until the
// distance is covered.
engine::Routine Beam::DigOn() {
    while (digAfterBeamCrash > 0.0f) {
        const float step = smallBeamSpeedAfterCrush * static_cast<float>(engine::Time::DeltaTime());
        digAfterBeamCrash -= step;
        EventManager::MoveThroughTheBeamEvent(-step);
        co_await engine::NextFrame();
    }
    EventManager::BeamCrashEvent();
    engine::Destroy(GetGameObject());
}

engine::Routine Beam::AdvertFinish() {
    if (auto* timer = explosionTimer.Get()) timer->StopTimer();
    // Lets the owner of the buttons hide them before the drill covers the rest, which takes about
    // 2 seconds for a full thickness of 120 at speed 60.
    DelegateUtils::SafeInvoke(hideUIAction);
    while (beamThicknessHealth > 0.0f) {
        const float step = advBeamEndSpeed * static_cast<float>(engine::Time::DeltaTime());
        beamThicknessHealth -= step;
        EventManager::MoveThroughTheBeamEvent(-step);
        co_await engine::NextFrame();
    }
    if (isBig) {
        EventManager::BeamCrashEvent();
        engine::Destroy(GetGameObject());
        co_return;
    }
    StartRoutine(DigOn());
}

void Beam::StartExplosionTimer(float time, ui::Slider* slider) {
    explosionSlider = slider;
    if (slider != nullptr) {
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(time);
    }
    explosionTime = time;
    // The timer is made only once. When ResetBeam calls again, the existing one gets a new
    // duration and the start alert is not shown a second time.
    if (!explosionTimer) {
        engine::SetActiveIfAlive(startGasAlert, true);
        if (auto* text = bigBeamTimeText.Get()) SetLabel(text, DrillFormatter::TimeFormatter(time));
        CountdownTimer* timer = nullptr;
        if (auto* factory = TimerFactory::Current()) timer = factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer);
        if (timer == nullptr)
            timer = engine::GameObject::Create("DefaultTimer", GetGameObject())->AddComponent<CountdownTimer>();
        timer->SetUstopable(true);
        explosionTimer = timer;
    }
    auto* timer = explosionTimer.Get();
    // Both callbacks hold a plain pointer to this beam, so the timer must not outlive it.
    timer->SetCallbackTimer(
        explosionTime,
        [this](double t) {
            const float q = Percent(static_cast<float>(t), explosionTime);
            if (auto* effect = alertEffect.Get()) {
                // The warning shows below 20 percent of the time and hides above it; at exactly 20
                // it stays as it is. With 300 seconds, 58 left gives 19 and shows it. Hiding
                // matters after a restart, when the time jumps back up.
                if (q < 20.0f && !effect->ActiveSelf()) effect->SetActive(true);
                else if (q > 20.0f && effect->ActiveSelf()) effect->SetActive(false);
            }
            if (auto* s = explosionSlider.Get()) s->SetValue(static_cast<float>(t));
        },
        [this] { ResetBeam(); });
}

void Beam::ResetBeam() {
    EventManager::MoveThroughTheBeamEvent(0.0f);
    // Zero makes the SetBeamHealthInfo call below rewrite the advert text at once instead of after
    // up to 3 seconds.
    adsUpdateTime = 0.0f;
    SetActualHealth(startHealth, false);
    beamThicknessHealth = beamThickness;
    SetBeamHealthInfo();
    engine::SetActiveIfAlive(fuckupGasAlert, true);
    StartExplosionTimer(explosionTime, explosionSlider.Get());
}

// A fade starts only when the health enters another band, in either direction, so a refilled beam
// fades back to the first sprite. At 0 no band matches and the last sprite stays.
void Beam::CheckBeamImageState() {
    const float p = Percent(actualHealth, startHealth);
    if (p > 70.0f && p <= 100.0f && state != 0) StartFade(0);
    else if (p > 30.0f && p <= 70.0f && state != 1) StartFade(1);
    else if (p > 0.0f && p <= 30.0f && state != 2) StartFade(2);
}

void Beam::StartFade(int sprite) {
    // Set before the fade has finished; otherwise Update would see the old band and restart the
    // fade every frame.
    state = sprite;
    if (fade_.IsRunning()) StopRoutine(fade_);
    fade_ = StartRoutine(Fade(sprite));
}

engine::Routine Beam::Fade(int sprite) {
    auto* renderer = GetGameObject()->GetComponent<render2d::SpriteRenderer>();
    if (renderer == nullptr) co_return;
    // Starts from the current alpha, so a fade that replaces a running one continues without a
    // jump. Rounding to tenths absorbs float error.
    int alpha = static_cast<int>(std::lround(renderer->color.a * kFullAlpha));
    while (alpha > kFadedAlpha) {
        --alpha;
        renderer->color.a = static_cast<float>(alpha) / kFullAlpha;
        co_await engine::NextFrame();
    }
    renderer->SetSprite(beamStateSprites[static_cast<size_t>(sprite)]);
    alpha = kFadedAlpha;
    renderer->color = engine::Color{1, 1, 1, static_cast<float>(alpha) / kFullAlpha};
    while (alpha < kFullAlpha) {
        ++alpha;
        renderer->color = engine::Color{1, 1, 1, static_cast<float>(alpha) / kFullAlpha};
        co_await engine::NextFrame();
    }
}

void Beam::SetBeamHealthInfo() {
    adsUpdateTime -= static_cast<float>(engine::Time::DeltaTime());
    if (adsUpdateTime <= 0.0f) {
        adsUpdateTime = 3.0f;
        if (auto* text = adsText.Get()) {
            if (isBig) {
                float m = Percent(startHealth * advertiseDamagePercent, startHealth);
                // The label never promises more than is left: a 10 percent advert on a slider
                // standing at 4 reads "-4%".
                if (auto* slider = progress.Get()) m = std::min(m, slider->Value());
                SetLabel(text, "-" + std::to_string(static_cast<int>(m)) + "%");
            } else {
                SetLabel(text, DrillFormatter::TimeFormatterForBtn(actualHealth * advertiseDamagePercent));
            }
        }
    }
    if (isBig) {
        const float gas = GetGasTime();
        if (auto* text = bigBeamTimeText.Get()) SetLabel(text, DrillFormatter::TimeFormatter(gas));
        const float value = progress ? progress->Value() : 0.0f;
        EventManager::SetBeamHealthInfoEvent(std::to_string(static_cast<int>(value)) + "%", true,
                                             DrillFormatter::TimeFormatter(gas));
    } else {
        EventManager::SetBeamHealthInfoEvent(DrillFormatter::TimeFormatter(actualHealth), false, "");
    }
}

}  // namespace Korvel::Delvmar

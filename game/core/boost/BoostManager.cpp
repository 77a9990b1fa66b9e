/*
 * Runs the click boost from button press to stop event, and lines up the boost labels on screen. A
 * press starts the boost at once while the free first charge lasts, and later through a rewarded
 * advert; the countdown then moves the slider and announces the end. Save stores the seconds left
 * and the free charge, Awake restores them less the time away, and Reload makes the same cut to a
 * running countdown. The timer is created in Awake, and StartTimer starts no countdown without it.
 * The second class is independent and moves the active labels into the first free places.
 */
#include "game/core/boost/BoostManager.h"

#include <algorithm>
#include <cmath>

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Drop::Managers {

using Korvel::Delvmar::Managers::EventManager;
using Korvel::Delvmar::Save::SaveCreator;
using Korvel::Delvmar::Save::SaveData;

namespace {
constexpr const char* kIsActive = "isActive";
}

// The outputs keep the caller's values where an entry is missing or of the wrong type, so the
// caller must set defaults first. Entries may come in any order, and the last valid one wins:
// times 40 and then 25 leave 25.
void BoostManager::ReadSaved(const nlohmann::ordered_json& list, float& seconds, bool& firstBoost) {
    if (!list.is_array()) return;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        if (auto it = entry.find(SaveKeys::clickBoostTimeDataKey); it != entry.end() && it->is_number()) {
            const double value = it->get<double>();
            // A damaged time reads as no boost left; a huge one is bounded to a float.
            seconds = std::isfinite(value) ? static_cast<float>(std::clamp(value, 0.0, 1e9)) : 0.0f;
        }
        if (auto it = entry.find(SaveKeys::firstBoostKey); it != entry.end() && it->is_boolean()) firstBoost = it->get<bool>();
    }
}

// Only the first booster counts; without it the neutral factor 1 applies.
float BoostManager::Multiplier() const {
    const Booster* b = boosters.empty() ? nullptr : boosters[0].Get();
    return b != nullptr ? b->multiplier : 1.0f;
}

float BoostManager::WorkTime() const {
    const Booster* b = boosters.empty() ? nullptr : boosters[0].Get();
    return b != nullptr ? b->workTime : 0.0f;
}

void BoostManager::ShowAdsLabel(bool show) {
    if (auto* label = adsClickBoostLabel.Get()) label->SetActive(show);
}

void BoostManager::RangeSlider() {
    if (auto* slider = clickBoostProgress.Get()) {
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(WorkTime());
    }
}

void BoostManager::StartTimer(double seconds) {
    if (auto* slider = clickBoostProgress.Get()) slider->SetValue(static_cast<float>(seconds));
    if (auto* timer = clickBoostTimer.Get()) {
        // The end of the countdown clears the flag before the stop event goes out, so listeners
        // already see the boost as over.
        timer->ResetTimer(seconds, engine::Guarded(engine::Ref<BoostManager>(this), [this] {
            clickBoostIsActive = false;
            EventManager::ClickBoostStopEvent();
        }));
    }
}

void BoostManager::Awake() {
    ITimerFactory* factory = TimerFactory::Current();
    CountdownTimer* timer = factory != nullptr ? factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer) : nullptr;
    // Without the scene's time manager the boost makes its countdown itself.
    if (timer == nullptr) timer = engine::GameObject::Create(ToString(TimerType::DefaultTimer), GetGameObject())->AddComponent<CountdownTimer>();
    timer->SetUstopable(true);
    const engine::Ref<BoostManager> self(this);
    // Feeds the seconds left to the slider. The floor at 0 matters to Update, which takes a slider
    // value of exactly 0 as idle.
    timer->MakeThisTimerCallbackableUncallbackble(
        [self](double left) {
            if (!self) return;
            if (auto* slider = self->clickBoostProgress.Get()) slider->SetValue(static_cast<float>(std::max(left, 0.0)));
        },
        true);
    clickBoostTimer = timer;

    // Set here from the default charge as well as after reading the save, because the return for a
    // missing list skips the second call.
    ShowAdsLabel(!firstBoostCharge);
    if (!clickBoostButtonAnimator && clickBoostButton)
        clickBoostButtonAnimator = clickBoostButton->GetComponent<render2d::Animator>();
    if (auto* button = clickBoostButton.Get()) button->onClick.AddListener(engine::Guarded(self, [this] { ClickBoost(); }));

    // Subscribed before the early return below, so a game with no saved boosters still saves and
    // reloads them.
    EventManager::SaveGame.Subscribe(this, &BoostManager::Save);
    EventManager::LoadGame.Subscribe(this, [this](const OfflineCalcData&) { Reload(); });
    EventManager::RewardedAdvertiseStatus.Subscribe(this, &BoostManager::RewardedAdvertiseStatus);

    const auto list = SaveCreator::GetLoadData(SaveKeys::boostersSaveKey);
    if (!list.is_array()) return;
    float seconds = 0.0f;
    ReadSaved(list, seconds, firstBoostCharge);
    ShowAdsLabel(!firstBoostCharge);
    // With 60 seconds saved and 45 away, 15 go on, and the used event carries those 15 rather than
    // the full work time. After 100 away nothing starts and no event is sent.
    const float left = seconds - static_cast<float>(TrustedTime::TimeFromLastSave());
    if (left > 0.0f) {
        EventManager::ClickBoostUsedEvent(Multiplier(), left);
        StartTimer(left);
        RangeSlider();
        clickBoostIsActive = true;
    }
}

void BoostManager::ClickBoost() {
    clickBoostIsActive = true;
    RangeSlider();
    if (!firstBoostCharge) {
        // Multiplier and work time are read when the advert's action runs, not at the press. The
        // return after this call keeps the paid path out of the free one.
        EventManager::CallRewardedAdvertWithActionEvent(engine::Guarded(engine::Ref<BoostManager>(this), [this] {
            EventManager::ClickBoostUsedEvent(Multiplier(), WorkTime());
            StartTimer(WorkTime());
        }));
        return;
    }
    // The free charge starts without an advert and is then spent, so the label turns on for the
    // next press.
    EventManager::ClickBoostUsedEvent(Multiplier(), WorkTime());
    StartTimer(WorkTime());
    ShowAdsLabel(true);
    firstBoostCharge = false;
}

void BoostManager::Reload() {
    // Awake has already taken the time away off the saved countdown; cutting it again in the same
    // start would count that time twice.
    if (GameData::firstStart) return;
    auto* timer = clickBoostTimer.Get();
    if (timer == nullptr) return;
    const double t = timer->GetTime();
    if (t <= 0.0) return;
    clickBoostIsActive = true;
    // With 120 seconds left and 50 since the save, 70 remain; after 200 the value is held at 0.
    StartTimer(std::max(t - static_cast<double>(TrustedTime::TimeFromLastSave()), 0.0));
}

void BoostManager::RewardedAdvertiseStatus(bool state) {
    auto* button = clickBoostButton.Get();
    if (state) {
        if (button != nullptr) button->SetInteractable(true);
        ShowAdsLabel(!firstBoostCharge);
        return;
    }
    // Without adverts the button is locked only once the free charge is spent, since a free boost
    // needs none.
    if (!firstBoostCharge && button != nullptr) button->SetInteractable(false);
    ShowAdsLabel(false);
}

// Sets the animator's flag only when it has to change. It goes on when the button can be pressed
// and the slider stands at 0, and off when the button locks or the slider rises, say to 12. A
// missing slider reads as 0.
void BoostManager::Update() {
    auto* animator = clickBoostButtonAnimator.Get();
    auto* button = clickBoostButton.Get();
    if (animator == nullptr || button == nullptr) return;
    const float value = clickBoostProgress ? clickBoostProgress->Value() : 0.0f;
    const bool interactable = button->Interactable();
    const bool active = animator->GetBool(kIsActive);
    if (interactable && !active && value == 0.0f) {
        animator->SetBool(kIsActive, true);
    } else if (active && (!interactable || value > 0.0f)) {
        animator->SetBool(kIsActive, false);
    }
}

// Writes the two keys that ReadSaved looks for; a missing timer is saved as 0, which Awake treats
// as no boost.
void BoostManager::Save() {
    const float left = clickBoostTimer ? clickBoostTimer->GetTime() : 0.0f;
    SaveCreator::Save(SaveKeys::boostersSaveKey,
                            {SaveData(SaveKeys::clickBoostTimeDataKey, left),
                             SaveData(SaveKeys::firstBoostKey, firstBoostCharge)});
}

// The labels' starting positions become the places, and the order of this list decides who comes
// first. A missing label leaves its place as it was set.
void BoostLablePositionCorrector::Awake() {
    labels = {speedLabel, productLabel, speedDonateLable, productDonateLable};
    engine::Vector3* slots[4] = {&firstPos, &secondPos, &thirdPos, &fourthPos};
    for (size_t i = 0; i < 4; ++i)
        if (auto* label = labels[i].Get()) *slots[i] = label->Position();
}

void BoostLablePositionCorrector::Update() {
    const engine::Vector3 slots[4] = {firstPos, secondPos, thirdPos, fourthPos};
    size_t k = 0;
    for (auto& label : labels) {
        auto* go = label.Get();
        if (go == nullptr || !go->ActiveSelf()) continue;
        // k moves on only for an active label, so no gaps appear: with just the first and third
        // active, the third takes secondPos.
        go->SetPosition(slots[k++]);
    }
}

}  // namespace Korvel::Delvmar::Drop::Managers

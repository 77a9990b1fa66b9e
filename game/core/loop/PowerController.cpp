/*
 * Keeps a charge in seconds that taps raise and frames drain, and shows it on a slider from 0 to
 * 100. PowerCharge adds time with a growing boost; Update drains it, lets the boost fade and tells
 * the loop and the animation whether there is power. The slider's last value feeds the scale of
 * its next one, so both paths read it before writing it. Events switch the beam and upgrade
 * states, which hold back parts of Update.
 */
#include "game/core/loop/PowerController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/core/JSONNodeExtension.h"
#include "framework/vibration/VibrationFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

void PowerController::Awake() {
    // Must come before the subscriptions: it sets config_, which SetActualData dereferences when
    // its event arrives.
    VarInit();
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { beamState = true; });
    EventManager::BeamCrash.Subscribe(this, [this] { beamState = false; });
    EventManager::UpgradeState.Subscribe(this, [this](bool value) { upgradeState = value; });
    EventManager::SetActualPowerData.Subscribe(this, &PowerController::SetActualData);
    EventManager::LoadGame.Subscribe(this, &PowerController::Load);
}

void PowerController::VarInit() {
    chargePerTap = 1.0f;
    config_ = gameController ? &gameController->GetConfigurationManager() : &GameConfigurationManager::Instance();
    powerTime = 0.0f;
    beamState = upgradeState = false;
    if (auto* slider = powerTimeSlider.Get()) {
        slider->SetMinValue(0.0f);
        slider->SetMaxValue(100.0f);
    }
    SetSlider(0.0f);
    chargePerTapBoost = 1.0f;
}

void PowerController::SetSlider(float value) {
    // NaN is caught first because clamp would let it through, and the stored value feeds the next
    // scale.
    sliderValue_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 100.0f);
    if (auto* slider = powerTimeSlider.Get()) slider->SetValue(sliderValue_);
}

float PowerController::Display(float seconds) const {
    // Written as a negation so that a NaN capacity is turned away along with zero and negative
    // ones, before the division.
    if (!(workPowerTime > 0)) return 0.0f;
    return seconds * 100.0f * powerCutMultiplier / workPowerTime;
}

// Replaces the capacity and the charge per tap but leaves powerTime as it is, even if it now
// exceeds the capacity.
void PowerController::SetActualData(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= config_->detailData.boer.size()) return;
    const auto& row = config_->detailData.boer[static_cast<size_t>(index)];
    maxPowerTime = workPowerTime = row.maxWorkTime;
    chargePerTap = row.chargePerTap;
}

void PowerController::PowerCharge() {
    EventManager::PowerChargeEvent();
    if (auto* animator = tremorAlertAnimator.Get()) animator->Play("ChargeBatteryWhenStorageIsFull", -1, 0.0f);
    const float before = sliderValue_;
    powerTime += chargePerTap * chargePerTapBoost;
    // The scale falls from 2 on an empty slider to 1 on a full one, which lifts low charges: at 50
    // it is 1.5. With half the capacity held, the slider settles near 66.7, since 0.5 x (200 -
    // 66.7) is about 66.7.
    powerCutMultiplier = (200.0f - before) / 100.0f;
    // Grows after this tap has been counted, so with a multiplier of 1.1 successive quick taps add
    // 1, 1.1 and 1.21 times chargePerTap, less the fading between them.
    chargePerTapBoost *= chargePerTapMultiplier;
    SetSlider(workPowerTime > 0 ? powerCutMultiplier * ((powerTime - static_cast<float>(engine::Time::DeltaTime())) * 100.0f) /
                                      workPowerTime
                                : 0.0f);
    // A tap that overfills the battery is cut to the capacity and its boost growth is undone, so
    // tapping at full charge doesn't build up the boost.
    if (powerTime > workPowerTime) {
        powerTime = workPowerTime;
        if (chargePerTapMultiplier != 0.0f) chargePerTapBoost /= chargePerTapMultiplier;
    }
}

void PowerController::Update() {
    if (auto* element = powerElement.Get()) element->SetActive(!beamState && !upgradeState);
    auto* loop = gameController.Get();
    // With no charge the brake call goes out each frame, even during a beam; the animation is
    // stopped only outside one.
    if (!(powerTime > 0)) {
        if (!beamState) {
            EventManager::PowerStateEvent(false);
            EventManager::AnimationSpeedControlEvent(0.0f);
        }
        if (loop != nullptr) loop->OffPowerSpeed();
        return;
    }
    EventManager::PowerStateEvent(true);
    // An upgrade freezes the charge and the boost, because the return comes before the drain.
    if (upgradeState) return;
    powerCutMultiplier = (200.0f - sliderValue_) / 100.0f;
    powerTime -= static_cast<float>(engine::Time::DeltaTime());
    // The boost loses a hundredth of itself per frame and returns to 1 once it is used up or under
    // two seconds of charge remain.
    if (powerTime < 2.0f || !(chargePerTapBoost > 1.0f)) chargePerTapBoost = 1.0f;
    else chargePerTapBoost -= chargePerTapBoost / 100.0f;
    SetSlider(Display(powerTime));
    chargeValue = sliderValue_;
    if (!beamState) {
        EventManager::AnimationSpeedControlEvent(sliderValue_ / 100.0f);
        if (loop != nullptr) loop->OnPowerSpeed();
    }
}

void PowerController::Vibrate() {
    if (!GameSettingsData::vibration || GameSettingsData::vibrationFeature == nullptr) return;
    GameSettingsData::vibrationFeature->Vibrate(200);
}

void PowerController::Load(const OfflineCalcData&) {
    // Time since the last save counts as drained. A charge that would go negative ends at zero,
    // and the capacity is then not looked up here.
    powerTime -= static_cast<float>(TrustedTime::TimeFromLastSave());
    if (powerTime < 0) {
        SetSlider(0.0f);
        powerTime = 0.0f;
        return;
    }
    if (workPowerTime != 0.0f) return;
    const auto garage = Save::SaveCreator::GetLoadData(SaveKeys::garageSaveKey);
    if (garage.is_array()) {
        for (const auto& item : garage) {
            const auto* level = JSONNodeExtension::Member(item, SaveKeys::boerLvlDataKey);
            if (level == nullptr) continue;
            // The garage keeps levels from 1; a damaged level falls outside the rows and changes nothing.
            const int64_t lvl = JSONNodeExtension::GetLongOrDefault(level, 0);
            // Level 1 maps to row 0. The -1 given for other levels is refused by SetActualData's
            // bounds check, and the search stops at the first item that has a level.
            SetActualData(lvl > 0 && lvl <= INT32_MAX ? static_cast<int32_t>(lvl - 1) : -1);
            break;
        }
    }
    SetSlider(Display(powerTime));
    chargeValue = sliderValue_;
}

}  // namespace Korvel::Delvmar

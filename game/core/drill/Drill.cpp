/*
 * Runs the drill as a whole: it reacts to game events, sets the animation speed of the parts, pays
 * income and replaces parts with copies of templates. Events change a few shared flags (paused,
 * beamState, isUpState), and these decide whether the parts run, stand still or keep the beam
 * speed. A swap is either silent, done in one call between a pause and DrillOnPosition, or
 * animated, a routine framed by StartSwap and EndSwap in which the old part's take-out starts the
 * new part's set-in. VarInit has to come before the rest, since the part references it finds are
 * used throughout.
 */
#include "game/core/drill/Drill.h"

#include <algorithm>
#include <utility>

#include "game/core/drill/Detail.h"
#include "game/core/drill/IRateCaller.h"
#include "game/core/drill/IUpgradeLabels.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/storage/StorageController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar::Drill {

using Managers::EventManager;

namespace {
// Animation scale while a beam tap lasts; beamTimeScales goes back to 1 when the tap runs out.
constexpr float kBeamTapScale = 2.5f;
constexpr double kBeamTapSeconds = 2.0;
constexpr engine::Color kWhite{1, 1, 1, 1};

// Level of a part or template, or 0 when the pointer is null or it has no Detail. Levels start at
// 1, so 0 cannot be mistaken for a real one.
int32_t LevelOf(const engine::Component* part) {
    if (part == nullptr) return 0;
    const auto* detail = part->GetComponent<Detail>();
    return detail != nullptr ? detail->lvl : 0;
}

// A copy of the template as a child of parent at the world position (or the local one), with no
// rotation.
template <class T>
T* CopyPart(const T* tmpl, engine::GameObject* parent, engine::Vector3 position, bool local = false) {
    // Null comes back for a missing template as well as for a failed copy, so callers can pass
    // optional templates straight in and test only the result.
    if (tmpl == nullptr) return nullptr;
    T* made = engine::Instantiate(tmpl, parent);
    if (made == nullptr) return nullptr;
    engine::GameObject* object = made->GetGameObject();
    object->SetLocalRotationZ(0.0f);
    if (local) object->SetLocalPosition(position);
    else object->SetPosition(position);
    return made;
}

// World position for a new copy: that of the part being replaced, else that of the fallback
// object, else the origin. It has to be read while the old part still exists.
engine::Vector3 PositionOf(const engine::Component* part, const engine::GameObject* fallback) {
    if (part != nullptr) return part->GetGameObject()->Position();
    return fallback != nullptr ? fallback->Position() : engine::Vector3{};
}

// Destroys the part's whole game object, not just the component, so the picture goes with it.
void DestroyPart(engine::Component* part) {
    if (part != nullptr) engine::Destroy(part->GetGameObject());
}

// Shifts the object along its local y only; x and z stay as they are.
void MoveBy(engine::GameObject* object, float step) {
    if (object == nullptr) return;
    auto p = object->LocalPosition();
    p.y += step;
    object->SetLocalPosition(p);
}
}  // namespace

void Drill::Awake() {
    EventManager::MoveThroughTheBeam.Subscribe(this, &Drill::MoveThroughTheBeam);
    EventManager::SaveGame.Subscribe(this, &Drill::Save);
    EventManager::UpgradeAnimationEnd.Subscribe(this, &Drill::DrillOnPos);
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { BoerExceptionSet(); });
    // NormalPosition is a routine because a swap may be under way; it then waits for the end of
    // that swap before it resets the container.
    EventManager::BeamCrash.Subscribe(this, [this] {
        StartRoutine(NormalPosition());
        BoerExceptionUnset();
    });
    EventManager::GamePaused.Subscribe(this, &Drill::OnPause);
    EventManager::GameUnpaused.Subscribe(this, &Drill::OffPause);
    EventManager::TapOnBeam.Subscribe(this, [this] { StartRoutine(BeamTap()); });
    EventManager::DrillaStartStop.Subscribe(this, &Drill::DrillaStartStop);
    // The two control factors are only stored here; ControlChanged decides whether they take
    // effect at once.
    EventManager::AnimationSpeedControl.Subscribe(this, [this](float a) {
        animationPowerControl = a;
        ControlChanged();
    });
    EventManager::AnimationStorageControl.Subscribe(this, [this](float a) {
        animationStorageControl = a;
        ControlChanged();
    });
    EventManager::PowerCharge.Subscribe(this, [this] { StartRoutine(ChargeTap()); });

    // These three are reached by name as messages, so the strings must match what the senders use.
    RegisterMessage("DrillOnPosition", &Drill::DrillOnPosition);
    RegisterMessage("OnUpgradeCameraMode", &Drill::OnUpgradeCameraMode);
    RegisterMessage("OffUpgradeCameraMode", &Drill::OffUpgradeCameraMode);

    // VarInit finds the bit and the game controller, and SetSpeed needs both: without a bit it
    // returns at once, and without the controller no speed is passed on.
    VarInit();
    SetSpeed();
    StartRoutine(IncomeRoutine());
    drillAnimator = GetComponent<render2d::Animator>();
}

// Resets the state flags and looks up the six parts among the children. From here on a swap
// replaces these references, so other code should go through them and not keep a part pointer of
// its own.
void Drill::VarInit() {
    animationPowerControl = 1.0f;
    animationStorageControl = 1.0f;
    paused = false;
    beamState = false;
    if (auto* mask = beamMask.Get()) mask->SetActive(false);
    boerException = false;
    setDetailState = false;
    engine::GameObject* self = GetGameObject();
    battery = self->GetComponentInChildren<Battery>(true);
    hull = self->GetComponentInChildren<Hull>(true);
    boer = self->GetComponentInChildren<Boer>(true);
    ladles = self->GetComponentInChildren<Ladles>(true);
    storage = self->GetComponentInChildren<Storage>(true);
    engine = self->GetComponentInChildren<Engine>(true);
    // The click multiplier lives in GameData as a copy of the ladles' value, so each place that
    // changes the ladles or their values has to write it again.
    if (auto* l = ladles.Get()) GameData::actualClickMultiplier = l->clickResMultiplier;
    actualBoost = 1.0f;
    gameController = GameController::OfScene();
}

// Casts the scene's component across to the interface. The result is null when nothing is assigned
// or the component does not implement it, so callers test it.
IUpgradeLabels* Drill::GetUpgradeLabels() const { return dynamic_cast<IUpgradeLabels*>(upgradeLabelCanvas.Get()); }
IRateCaller* Drill::GetRateCaller() const { return dynamic_cast<IRateCaller*>(rateManager.Get()); }

void Drill::GamePause() {
    if (auto* g = gameController.Get()) g->GamePause();
}

// Passes the current bit's speeds to the game controller. The part holds metres per minute, hence
// the division: 90 becomes 1.5 per second. The boost is applied only to the value handed over,
// while drillSpeed keeps the plain one and the visual speed goes without it. Call it again after
// the bit or its values change.
void Drill::SetSpeed() {
    auto* bit = boer.Get();
    if (bit == nullptr) return;
    drillSpeed = bit->drillSpeed / 60.0;
    if (auto* g = gameController.Get()) g->EditDrillSpeed(drillSpeed * actualBoost, bit->visualDrillSpeed / 60.0, true);
    // During a beam the game has to stay paused, so the pause is requested again after the speed
    // was edited.
    if (beamState) GamePause();
}

// Ends the pause a silent swap began. During a beam it asks for the pause again instead, so a swap
// cannot set the drill digging through the beam.
void Drill::DrillOnPosition() {
    auto* g = gameController.Get();
    if (g == nullptr) return;
    if (beamState) g->GamePause();
    else g->GameUnpause();
}

void Drill::RateCall(int32_t lvl) {
    // True for level 5 and then for multiples of 3 above it: 5, 6, 9, 12 and so on, but not 3, 7
    // or 8.
    if (lvl == 5 || (lvl > 5 && lvl % 3 == 0))
        if (auto* rate = GetRateCaller()) rate->RateCall();
}

void Drill::OnUpgradeCameraMode() {
    EventManager::HideUIElementsEvent(false);
    EventManager::UpgradeModeCameraEvent(true);
}

void Drill::OffUpgradeCameraMode() {
    EventManager::HideUIElementsEvent(true);
    EventManager::UpgradeModeCameraEvent(false);
    // Sent only on leaving the mode; entering it has no counterpart.
    EventManager::ClearChildEvent();
}

// ---- income ----

engine::Routine Drill::IncomeRoutine() {
    while (true) {
        // Income goes on during a beam although the game is paused then. The test comes before the
        // wait, so a pause that starts within the second takes effect from the next round.
        if (!paused || beamState) {
            co_await engine::WaitForSeconds(1.0);
            auto* store = storageController.Get();
            auto* l = ladles.Get();
            // The multiplier is read after the wait, so ladles swapped in during that second
            // already count.
            if (store != nullptr && l != nullptr) store->Income(l->ladleMultipler);
        } else {
            // Gives the frame back while paused; without it the loop would spin here and never
            // return.
            co_await engine::NextFrame();
        }
    }
}

// ---- animation speed ----

void Drill::SetAllAnimationTimeScales(float scale) {
    // Negative scales count as 0. The clamped value is kept in actualAnimationScale, which new
    // copies are given after a swap and which ControlChanged reads to tell running from stopped.
    const float s = std::max(scale, 0.0f);
    actualAnimationScale = s;
    if (auto* b = boer.Get()) b->SetAnimationsTimeScale(s);
    if (auto* e = engine.Get()) e->SetAnimationsTimeScale(s);
    if (auto* b = battery.Get()) b->SetAnimationsTimeScale(s);
    if (auto* h = hull.Get()) h->SetAnimationsTimeScale(s);
    if (auto* l = ladles.Get()) l->SetAnimationsTimeScale(s);
    // This animator is only switched on or off: a scale of 0.3 or 2.5 both give it speed 1. The
    // storage gets no scale here.
    if (auto* a = detailAnimator.Get()) a->speed = s == 0.0f ? 0.0f : 1.0f;
}

void Drill::DrillaStart() {
    // While a beam holds the exception, its own scale stands and neither start nor stop may
    // overwrite it.
    if (boerException) return;
    // The storage factor scales the whole sum, the power factor only its second part. With usual
    // 1, power scale 2, power control 0.25 and storage control 0.5 this gives 0.5 * (1 + 2 * 0.25)
    // = 0.75.
    SetAllAnimationTimeScales(animationStorageControl * (usualAnimationScale + powerAnimationScale * animationPowerControl));
}

void Drill::DrillaStop() {
    if (!boerException) SetAllAnimationTimeScales(0.0f);
}

void Drill::OnPause() {
    // The flag is set even during a beam, when DrillaStop does nothing; IncomeRoutine, BeamTap and
    // DrillaStartStop read it later.
    paused = true;
    DrillaStop();
}

void Drill::OffPause() {
    paused = false;
    DrillaStart();
}

void Drill::DrillaStartStop(bool isStop) {
    if (beamState) return;
    // A stop is carried out at once, but a start is ignored while the game is paused, so this
    // event cannot set the parts moving during a pause.
    if (isStop) DrillaStop();
    else if (!paused) DrillaStart();
}

void Drill::ControlChanged() {
    if (beamState) return;
    // A scale of 0 means the parts were stopped, and a new factor must not wake them. The factor
    // is already stored, so the next DrillaStart picks it up.
    if (actualAnimationScale != 0.0f) DrillaStart();
    else DrillaStop();
}

// ---- beams ----

void Drill::BoerExceptionSet() {
    beamState = true;
    if (auto* mask = beamMask.Get()) mask->SetActive(true);
    boerException = true;
    // Goes straight to the scales, because DrillaStart refuses to work once boerException is set.
    // The value is 1 or the tap scale, depending on whether a tap is running.
    SetAllAnimationTimeScales(beamTimeScales);
}

void Drill::BoerExceptionUnset() {
    beamState = false;
    if (auto* mask = beamMask.Get()) mask->SetActive(false);
    // Has to be cleared before DrillaStart, which would otherwise return early and leave the parts
    // at the beam's scale.
    boerException = false;
    DrillaStart();
}

// Sends the same trigger as StartSwap, this time when the upgrade animation has ended.
void Drill::DrillOnPos() {
    if (auto* a = drillAnimator.Get()) a->SetTrigger("SetUpDownDrillLocation");
}

// Speeds the parts up for two seconds after a tap. Each tap starts its own routine with its own
// clock, and they share beamTimeScales.
engine::Routine Drill::BeamTap() {
    if (beamTimeScales != kBeamTapScale) beamTimeScales = kBeamTapScale;
    SetAllAnimationTimeScales(kBeamTapScale);
    double elapsed = 0.0;
    co_await engine::NextFrame();
    while (true) {
        // An overlapping tap that ends first puts the shared scale back to 1; the one still
        // running notices it here and restores 2.5. With taps at 0 s and 1 s the first ends at
        // about 2 s and the speed holds until about 3 s.
        if (beamTimeScales != kBeamTapScale) {
            beamTimeScales = kBeamTapScale;
            SetAllAnimationTimeScales(kBeamTapScale);
        }
        elapsed += engine::Time::DeltaTime();
        if (paused && !beamState) {
            DrillaStop();
            beamTimeScales = 1.0f;
        }
        if (elapsed >= kBeamTapSeconds) {
            beamTimeScales = 1.0f;
            // The state is looked at now and not at the tap, since the beam may have broken or the
            // game been paused in the meantime.
            if (beamState) SetAllAnimationTimeScales(1.0f);
            else if (!paused) DrillaStart();
            else DrillaStop();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// Moves the container by a step, or puts it back when the step is exactly 0. During an animated
// swap the steps are only summed in afkDeep: -2 and then -3 leave -5, which EndSwap applies in one
// move.
void Drill::MoveThroughTheBeam(float step) {
    if (step == 0.0f) {
        // The sum is dropped as well, or EndSwap would move the container by travel that the reset
        // has made void.
        afkDeep = 0.0f;
        StartRoutine(NormalPosition());
    } else if (isUpState) {
        afkDeep += step;
    } else {
        afkDeep = 0.0f;
        MoveBy(container.Get(), step);
    }
}

engine::Routine Drill::NormalPosition() {
    while (isUpState) co_await engine::NextFrame();
    // Back to the parent's origin, so the container's resting place must be local zero.
    if (auto* c = container.Get()) c->SetLocalPosition({0, 0, 0});
}

// ---- charge taps ----

engine::Routine Drill::ChargeTap() {
    const auto tint = [this](engine::Color color) {
        if (auto* p = storage.Get()) p->TapReaction(color);
        if (auto* p = ladles.Get()) p->TapReaction(color);
        if (auto* p = engine.Get()) p->TapReaction(color);
        if (auto* p = battery.Get()) p->TapReaction(color);
        if (auto* p = hull.Get()) p->TapReaction(color);
        if (auto* p = boer.Get()) p->TapReaction(color);
    };
    // The scale is multiplied and later divided instead of being stored and restored, so
    // overlapping taps cancel out: with 1.1 two taps go 1, 1.1, 1.21, 1.1, 1. This needs tapScale
    // to stay the same during the wait.
    if (auto* c = container.Get()) c->SetLocalScale(c->LocalScale() * tapScale);
    tint(tapColor);
    co_await engine::WaitForSeconds(tapTime);
    // A zero factor cannot be undone by a division; the scene's value is never 0.
    if (auto* c = container.Get(); c != nullptr && tapScale != 0.0f) c->SetLocalScale(c->LocalScale() * (1.0f / tapScale));
    tint(kWhite);
}

// ---- save ----

void Drill::Save() {
    // Only the bit's offline speed is written, with 0 when there is no bit.
    const auto* bit = boer.Get();
    Save::SaveCreator::Save(SaveKeys::drillSaveKey,
                            {Save::SaveData(SaveKeys::actualBoerSpeedKey, bit != nullptr ? bit->offlineDrillSpeed : 0.0)});
}

// ---- swaps: start and end ----

void Drill::StartSwap() {
    // From now on MoveThroughTheBeam collects its steps and NormalPosition waits, so the container
    // stays put while parts are exchanged.
    isUpState = true;
    SetAllAnimationTimeScales(0.0f);
    if (auto* mask = beamMask.Get()) mask->SetActive(false);
    EventManager::UpgradeStateEvent(true);
    setDetailState = true;
    if (auto* g = gameController.Get()) g->BlockingTouchAreaTrigger();
    if (auto* a = drillAnimator.Get()) a->SetTrigger("SetUpDownDrillLocation");
}

void Drill::EndSwap() {
    // The collected travel is applied before afkDeep is cleared. A NormalPosition waiting on
    // isUpState resumes on a later frame, so its reset comes after this move and wins.
    MoveBy(container.Get(), afkDeep);
    isUpState = false;
    afkDeep = 0.0f;
    // A beam may have appeared or broken during the swap, so scale and mask follow beamState as it
    // is now, not as it was at the start.
    if (beamState) SetAllAnimationTimeScales(beamTimeScales);
    else DrillaStart();
    if (auto* mask = beamMask.Get()) mask->SetActive(beamState);
    EventManager::UpgradeStateEvent(false);
    if (auto* g = gameController.Get()) g->BlockingTouchAreaTrigger();
    setDetailState = false;
}

// ---- swaps: entry points ----

void Drill::SwapBoer(Boer* newBoer, int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    // Without a template nothing happens, not even the events. The animated routine takes the
    // template as a Ref and reads it again after its waits.
    if (newBoer == nullptr) return;
    if (isDetailSwap) StartRoutine(AnimatedBoerSwap(newBoer, lvl, oldLvl));
    else SilentSwapBoerDetail(newBoer);
}

void Drill::SwapLadle(Ladles* newLadles, int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    if (newLadles == nullptr) return;
    if (isDetailSwap) StartRoutine(AnimatedLadlesSwap(newLadles, lvl, oldLvl));
    else SilentSwapLadleDetail(newLadles);
}

void Drill::SwapStorage(Storage* newStorage, int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    if (newStorage == nullptr) return;
    if (isDetailSwap) StartRoutine(AnimatedStorageSwap(newStorage, lvl, oldLvl));
    else SilentSwapStorageDetail(newStorage);
}

void Drill::SwapBatteryAndEngine(Battery* newBattery, Engine* newEngine, Hull* newHull, int32_t lvl, int32_t oldLvl,
                                 bool isDetailSwap) {
    // The three belong to one upgrade: if one template is missing, none of them is swapped.
    if (newBattery == nullptr || newEngine == nullptr || newHull == nullptr) return;
    if (isDetailSwap) StartRoutine(AnimatedEngineSwap(newBattery, newEngine, newHull, lvl, oldLvl));
    else SilentSwapBatteryAndEngineDetail(newBattery, newEngine, newHull, lvl);
}

// ---- silent swaps ----

void Drill::SilentSwapBoerDetail(Boer* newBoer) {
    GamePause();
    EventManager::BoerSwapEvent(LevelOf(newBoer));
    // The copy is made before the old bit is destroyed, because it takes over that bit's position.
    // If it fails, the old bit stays and DrillOnPosition ends the pause.
    Boer* made = CopyPart(newBoer, container.Get(), PositionOf(boer.Get(), container.Get()));
    if (made == nullptr) {
        DrillOnPosition();
        return;
    }
    DestroyPart(boer.Get());
    boer = made;
    made->SetAnimationsTimeScale(actualAnimationScale);
    // Must follow the assignment to boer, from which it reads the speeds.
    SetSpeed();
    DrillOnPosition();
}

void Drill::SilentSwapLadleDetail(Ladles* newLadles) {
    GamePause();
    Ladles* made = CopyPart(newLadles, detail2DSpot.Get(), PositionOf(ladles.Get(), detail2DSpot.Get()));
    if (made == nullptr) {
        DrillOnPosition();
        return;
    }
    DestroyPart(ladles.Get());
    ladles = made;
    made->SetAnimationsTimeScale(actualAnimationScale);
    // Both users of the ladles' values are told: clicks through GameData, income listeners through
    // the event.
    GameData::actualClickMultiplier = made->clickResMultiplier;
    EventManager::LadlesSwapEvent(made->ladleMultipler);
    DrillOnPosition();
}

void Drill::SilentSwapStorageDetail(Storage* newStorage) {
    GamePause();
    Storage* made = CopyPart(newStorage, detail2DSpot.Get(), PositionOf(storage.Get(), detail2DSpot.Get()));
    if (made == nullptr) {
        DrillOnPosition();
        return;
    }
    DestroyPart(storage.Get());
    storage = made;
    DrillOnPosition();
    // The level is taken from the template and announced once the swap is finished and the pause
    // dealt with.
    EventManager::UpStorageEvent(LevelOf(newStorage));
}

void Drill::SilentSwapBatteryAndEngineDetail(Battery* newBattery, Engine* newEngine, Hull* newHull, int32_t lvl) {
    GamePause();
    engine::GameObject* spot = detail2DSpot.Get();
    // The three copies are made first, as their positions come from the parts destroyed below.
    Battery* madeBattery = CopyPart(newBattery, spot, PositionOf(battery.Get(), spot));
    Engine* madeEngine = CopyPart(newEngine, spot, PositionOf(engine.Get(), spot));
    Hull* madeHull = CopyPart(newHull, spot, PositionOf(hull.Get(), spot));
    DestroyPart(battery.Get());
    DestroyPart(engine.Get());
    DestroyPart(hull.Get());
    battery = madeBattery;
    engine = madeEngine;
    hull = madeHull;
    if (madeHull != nullptr) madeHull->SetAnimationsTimeScale(actualAnimationScale);
    if (madeBattery != nullptr) madeBattery->SetAnimationsTimeScale(actualAnimationScale);
    if (madeEngine != nullptr) madeEngine->SetAnimationsTimeScale(actualAnimationScale);
    DrillOnPosition();
    RateCall(lvl);
}

// ---- load swap and first-launch values ----

void Drill::SwapDetailOnLoad(Boer* newBoer, Ladles* newLadles, Storage* newStorage, Battery* newBattery, Engine* newEngine,
                             Hull* newHull) {
    engine::GameObject* spot = detail2DSpot.Get();
    if (newBoer != nullptr) {
        EventManager::BoerSwapEvent(LevelOf(newBoer));
        if (Boer* made = CopyPart(newBoer, container.Get(), PositionOf(boer.Get(), container.Get()))) {
            DestroyPart(boer.Get());
            boer = made;
            made->SetAnimationsTimeScale(actualAnimationScale);
            SetSpeed();
        }
    }
    if (newLadles != nullptr) {
        if (Ladles* made = CopyPart(newLadles, spot, PositionOf(ladles.Get(), spot))) {
            DestroyPart(ladles.Get());
            ladles = made;
            made->SetAnimationsTimeScale(1.0f);
            GameData::actualClickMultiplier = made->clickResMultiplier;
            EventManager::LadlesSwapEvent(made->ladleMultipler);
        }
    }
    // No null test is needed on these templates, as CopyPart returns null for them and the old
    // part is then kept.
    Battery* madeBattery = CopyPart(newBattery, spot, PositionOf(battery.Get(), spot));
    Engine* madeEngine = CopyPart(newEngine, spot, PositionOf(engine.Get(), spot));
    Hull* madeHull = CopyPart(newHull, spot, PositionOf(hull.Get(), spot));
    if (madeBattery != nullptr) {
        DestroyPart(battery.Get());
        battery = madeBattery;
        madeBattery->SetAnimationsTimeScale(1.0f);
    }
    if (madeEngine != nullptr) {
        DestroyPart(engine.Get());
        engine = madeEngine;
        madeEngine->SetAnimationsTimeScale(1.0f);
    }
    if (madeHull != nullptr) {
        DestroyPart(hull.Get());
        hull = madeHull;
        madeHull->SetAnimationsTimeScale(1.0f);
    }
    if (Storage* made = CopyPart(newStorage, spot, PositionOf(storage.Get(), spot))) {
        DestroyPart(storage.Get());
        storage = made;
    }
    // Brings the game into the paused or running state that fits beamState.
    DrillOnPosition();
}

// Gives the parts already in the scene the numbers of the first level's templates; nothing is
// copied or destroyed.
void Drill::SetFirstLvlConfigData(Boer* newBoer, Ladles* newLadles, Battery* /*newBattery*/) {
    if (newBoer != nullptr) {
        EventManager::BoerSwapEvent(LevelOf(newBoer));
        if (auto* bit = boer.Get()) {
            bit->drillSpeed = newBoer->drillSpeed;
            bit->offlineDrillSpeed = newBoer->offlineDrillSpeed;
            bit->visualDrillSpeed = newBoer->visualDrillSpeed;
        }
    }
    if (auto* l = ladles.Get(); l != nullptr && newLadles != nullptr) {
        l->ladleMultipler = newLadles->ladleMultipler;
        l->clickResMultiplier = newLadles->clickResMultiplier;
        GameData::actualClickMultiplier = l->clickResMultiplier;
    }
    // Comes after the ladles' multipliers are written, so the recalculation can see them; SetSpeed
    // likewise follows the bit's new speeds.
    if (auto* g = gameController.Get()) g->RecalcCPS();
    SetSpeed();
    if (auto* a = drillAnimator.Get()) a->SetTrigger("StartWithoutLoad");
}

// ---- animated swaps ----

engine::Routine Drill::AnimatedBoerSwap(engine::Ref<Boer> tmpl, int32_t lvl, int32_t oldLvl) {
    StartSwap();
    EventManager::BoerSwapEvent(LevelOf(tmpl.Get()));
    co_await engine::WaitForSeconds(1.0);
    if (auto* labels = GetUpgradeLabels()) labels->StartUpdate(1, lvl, oldLvl);
    co_await engine::WaitForSeconds(0.2);
    Boer* old = boer.Get();
    engine::GameObject* parent = animationContainer.Get();
    // Below the body in the lifting container, whose place in the scene puts it where the bit goes.
    Boer* made = CopyPart(tmpl.Get(), parent, {0, -600, 0}, true);
    if (made != nullptr) {
        // The callbacks run after this stretch of the routine, when the drill or the copy may be
        // gone, so they hold Refs and check them instead of keeping raw pointers.
        const engine::Ref<Drill> self(this);
        const engine::Ref<Boer> fresh(made);
        // The old bit is destroyed only here, once the new one is set, so boer keeps pointing at a
        // real part during the take-out.
        made->SetAllSetUnsetElements(setParticles[0], outParticles[0], drillReactionAnimator, nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->boer.Get());
            drill->boer = fresh;
        });
        // Kept inactive while the old bit is still being taken out.
        made->GetGameObject()->SetActive(false);
        if (old != nullptr) {
            old->SetAllSetUnsetElements(setParticles[0], outParticles[0], drillReactionAnimator, [fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            old->DisconnectDetail();
        }
        made->SetAnimationsTimeScale(0.0f);
    }
    co_await engine::WaitForSeconds(4.5);
    // Works on whichever bit is current by now. The wait is fixed and not tied to the callbacks,
    // so longer clips need a longer wait, or the old bit's speed is sent again.
    SetSpeed();
    if (auto* b = boer.Get()) b->SetAnimationsTimeScale(actualAnimationScale);
    EndSwap();
}

engine::Routine Drill::AnimatedLadlesSwap(engine::Ref<Ladles> tmpl, int32_t lvl, int32_t oldLvl) {
    StartSwap();
    // Ladles use two particle systems of each kind, slots 1 and 2; the other parts with particles
    // use one slot each.
    const std::array<engine::Ref<render2d::ParticleSystem>, 2> sets{setParticles[1], setParticles[2]};
    const std::array<engine::Ref<render2d::ParticleSystem>, 2> outs{outParticles[1], outParticles[2]};
    co_await engine::WaitForSeconds(1.0);
    if (auto* labels = GetUpgradeLabels()) labels->StartUpdate(2, lvl, oldLvl);
    co_await engine::WaitForSeconds(0.2);
    Ladles* old = ladles.Get();
    engine::Ref<Ladles> fresh(CopyPart(tmpl.Get(), detail2DSpot.Get(), PositionOf(old, detail2DSpot.Get())));
    if (auto* made = fresh.Get()) {
        const engine::Ref<Drill> self(this);
        // Same handover as for the bit: the old ladles are released only when the new ones report
        // that they are set.
        made->SetAllSetUnsetElements(sets, outs, drillReactionAnimator, nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->ladles.Get());
            drill->ladles = fresh;
        });
        made->GetGameObject()->SetActive(false);
        if (old != nullptr) {
            old->SetAllSetUnsetElements(sets, outs, drillReactionAnimator, [fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            old->DisconnectDetail();
        }
        made->SetAnimationsTimeScale(0.0f);
    }
    co_await engine::WaitForSeconds(4.5);
    // The new ladles' values, whether or not their set-in has made them current yet.
    if (const Ladles* values = fresh ? fresh.Get() : ladles.Get()) {
        GameData::actualClickMultiplier = values->clickResMultiplier;
        if (auto* l = ladles.Get()) l->SetAnimationsTimeScale(actualAnimationScale);
        EventManager::LadlesSwapEvent(values->ladleMultipler);
    }
    // Restarts the animations only after the click multiplier and the ladles event are out.
    EndSwap();
}

engine::Routine Drill::AnimatedStorageSwap(engine::Ref<Storage> tmpl, int32_t lvl, int32_t oldLvl) {
    StartSwap();
    co_await engine::WaitForSeconds(1.0);
    if (auto* labels = GetUpgradeLabels()) labels->StartUpdate(3, lvl, oldLvl);
    co_await engine::WaitForSeconds(0.2);
    Storage* old = storage.Get();
    Storage* made = CopyPart(tmpl.Get(), detail2DSpot.Get(), PositionOf(old, detail2DSpot.Get()));
    if (made != nullptr) {
        const engine::Ref<Drill> self(this);
        const engine::Ref<Storage> fresh(made);
        // The storage follows the same chain with particle slot 3. It has no time scale to set, so
        // nothing is restored after the wait.
        made->SetAllSetUnsetElements(setParticles[3], outParticles[3], drillReactionAnimator, nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->storage.Get());
            drill->storage = fresh;
        });
        made->GetGameObject()->SetActive(false);
        if (old != nullptr) {
            old->SetAllSetUnsetElements(setParticles[3], outParticles[3], drillReactionAnimator, [fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            old->DisconnectDetail();
        }
    }
    co_await engine::WaitForSeconds(4.5);
    EndSwap();
    // Sent after EndSwap, so listeners hear of the new level when the upgrade state is already
    // over.
    EventManager::UpStorageEvent(LevelOf(tmpl.Get()));
}

// Exchanges hull, battery and engine side by side. There is no wait between the three blocks, so
// the take-outs begin in the same frame, and each pair then runs its own chain of callbacks
// independently of the others.
engine::Routine Drill::AnimatedEngineSwap(engine::Ref<Battery> batteryTmpl, engine::Ref<Engine> engineTmpl,
                                          engine::Ref<Hull> hullTmpl, int32_t lvl, int32_t oldLvl) {
    StartSwap();
    co_await engine::WaitForSeconds(1.0);
    if (auto* labels = GetUpgradeLabels()) labels->StartUpdate(0, lvl, oldLvl);
    co_await engine::WaitForSeconds(0.2);
    engine::GameObject* spot = detail2DSpot.Get();
    const engine::Ref<Drill> self(this);

    Hull* oldHull = hull.Get();
    Hull* madeHull = CopyPart(hullTmpl.Get(), spot, PositionOf(oldHull, spot));
    if (madeHull != nullptr) {
        const engine::Ref<Hull> fresh(madeHull);
        // The hull takes only the two callbacks, first for disconnected and then for set, with no
        // particles or reaction animator.
        madeHull->SetAllSetUnsetElements(nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->hull.Get());
            drill->hull = fresh;
        });
        madeHull->GetGameObject()->SetActive(false);
        if (oldHull != nullptr) {
            oldHull->SetAllSetUnsetElements([fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            oldHull->DisconnectDetail();
        }
    }

    Battery* oldBattery = battery.Get();
    Battery* madeBattery = CopyPart(batteryTmpl.Get(), spot, PositionOf(oldBattery, spot));
    if (madeBattery != nullptr) {
        const engine::Ref<Battery> fresh(madeBattery);
        // Battery and engine use particle slots 4 and 5; the rest of the handover matches the
        // hull's.
        madeBattery->SetAllSetUnsetElements(setParticles[4], outParticles[4], nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->battery.Get());
            drill->battery = fresh;
        });
        madeBattery->GetGameObject()->SetActive(false);
        if (oldBattery != nullptr) {
            oldBattery->SetAllSetUnsetElements(setParticles[4], outParticles[4], [fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            oldBattery->DisconnectDetail();
        }
    }

    Engine* oldEngine = engine.Get();
    Engine* madeEngine = CopyPart(engineTmpl.Get(), spot, PositionOf(oldEngine, spot));
    if (madeEngine != nullptr) {
        const engine::Ref<Engine> fresh(madeEngine);
        madeEngine->SetAllSetUnsetElements(setParticles[5], outParticles[5], nullptr, [self, fresh] {
            auto* drill = self.Get();
            if (drill == nullptr || !fresh) return;
            DestroyPart(drill->engine.Get());
            drill->engine = fresh;
        });
        madeEngine->GetGameObject()->SetActive(false);
        if (oldEngine != nullptr) {
            oldEngine->SetAllSetUnsetElements(setParticles[5], outParticles[5], [fresh] {
                if (auto* f = fresh.Get()) f->SetDetail();
            }, nullptr);
            oldEngine->DisconnectDetail();
        }
    }
    // The copies stand still until the wait is over; the scales below then go to whichever parts
    // are current.
    if (madeHull != nullptr) madeHull->SetAnimationsTimeScale(0.0f);
    if (madeBattery != nullptr) madeBattery->SetAnimationsTimeScale(0.0f);
    if (madeEngine != nullptr) madeEngine->SetAnimationsTimeScale(0.0f);

    co_await engine::WaitForSeconds(4.5);
    if (auto* h = hull.Get()) h->SetAnimationsTimeScale(actualAnimationScale);
    if (auto* b = battery.Get()) b->SetAnimationsTimeScale(actualAnimationScale);
    if (auto* e = engine.Get()) e->SetAnimationsTimeScale(actualAnimationScale);
    EndSwap();
    // Asked only after EndSwap, so the rating call does not come up in the middle of the
    // animation.
    RateCall(lvl);
}

}  // namespace Korvel::Delvmar::Drill

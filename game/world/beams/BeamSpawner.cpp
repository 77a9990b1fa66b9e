/*
 * Creates the beam in front of the drill, switches the screen between digging and beam breaking,
 * and carries a beam's state through save and load. A spawn event leads through BeamCreate to one
 * of two creation methods, which configure the new Beam from a location row; the beam's crash
 * event returns through BeamKill, which undoes the switch. The buttons pass taps and adverts to
 * actualBeam, and the beam's texts come back as events. Load may run before the beam exists, so
 * restored values wait in actualHealth and actualGasTime, with frame numbers that limit how long
 * they count.
 */
#include "game/world/beams/BeamSpawner.h"

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/world/beams/Beam.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
// Switches the whole object that carries the component, and does nothing when the reference is
// empty.
template <class T>
void ShowOf(const engine::Ref<T>& component, bool shown) {
    if (auto* c = component.Get()) c->GetGameObject()->SetActive(shown);
}
// The configured row at index, or a default row past the end (a big beam of the last location).
LocationData::Location Row(const GameConfigurationManager& config, int32_t index) {
    const auto& rows = config.locationData.allLocationArray;
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return {};
    return rows[static_cast<size_t>(index)];
}
}  // namespace

// An assigned configuration takes precedence over the shared instance.
const GameConfigurationManager& BeamSpawner::Config() const {
    return gameConfigurationManager != nullptr ? *gameConfigurationManager : GameConfigurationManager::Instance();
}

void BeamSpawner::Start() {
    EventManager::BeamSpawn.Subscribe(this, &BeamSpawner::BeamCreate);
    EventManager::BeamCrash.Subscribe(this, &BeamSpawner::BeamKill);
    EventManager::SetBeamHealthInfo.Subscribe(this, &BeamSpawner::SetBeamHealthInfo);
    EventManager::LoadGame.Subscribe(this, &BeamSpawner::Load);
    EventManager::SaveGame.Subscribe(this, &BeamSpawner::Save);
}

// The small beam has one label, which shows its remaining time; the gas text is used for the big
// beam only.
void BeamSpawner::SetBeamHealthInfo(const std::string& health, bool isBig, const std::string& gas) {
    if (!isBig) {
        if (auto* t = breakBeamText.Get()) t->text = health;
        return;
    }
    if (auto* t = gasText.Get()) t->text = gas;
    if (auto* t = breakBigBeamText.Get()) t->text = health;
}

void BeamSpawner::BeamCreate(bool isBig, bool /*isLoad*/) {
    // One beam at a time: further spawn events are ignored until BeamKill clears the flag.
    if (beamIsSet) return;
    engine::SetActiveIfAlive(boostBar, false);
    engine::SetActiveIfAlive(beamTapBar, true);
    engine::SetActiveIfAlive(mainTapBar, false);
    engine::SetActiveIfAlive(mainCounterBar, false);
    engine::SetActiveIfAlive(mainMoneyContainer, false);
    engine::SetActiveIfAlive(mainSettingsButton, false);
    beamIsSet = true;
    if (isBig) {
        bigBeamState = true;
        CreateBigBeam();
    } else {
        smallBeamState = true;
        engine::SetActiveIfAlive(smallBeamGrounds, true);
        CreateSmallBeam();
    }
    ShowOf(adsBreakBeamButton, true);
    ShowOf(breakBeamButton, true);
    ShowOf(breakBeamText, true);
    engine::SetActiveIfAlive(grounds, false);
    if (auto* button = breakBeamButton.Get()) {
        // The buttons are reused from beam to beam. Without removing the old listeners, the second
        // beam would take two hits per tap.
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener([this] {
            // The beam is looked up at the moment of the press, so a press after it has gone does
            // nothing.
            if (auto* beam = actualBeam.Get()) beam->Damaged(false, true);
        });
    }
    if (auto* button = adsBreakBeamButton.Get()) {
        button->OnClick().RemoveAllListeners();
        button->OnClick().AddListener([this] {
            if (!showRewardedAdvert) return;
            showRewardedAdvert(engine::Guarded(engine::Ref<BeamSpawner>(this), [this] {
                // An advert can finish long after the press, so the beam is looked up again when
                // the reward arrives.
                if (auto* beam = actualBeam.Get()) beam->Damaged(true, false);
            }));
        });
    }
}

// Also handed to each beam as its callback, which an advert finish calls before the last stretch
// is covered.
void BeamSpawner::HideButtons() {
    ShowOf(adsBreakBeamButton, false);
    ShowOf(breakBeamButton, false);
}

void BeamSpawner::CreateBigBeam() {
    if (actualBeam || !bigBeam) return;
    engine::SetActiveIfAlive(smallBeamContainer, false);
    engine::SetActiveIfAlive(bigBeamContainer, true);
    auto* beam = engine::Instantiate(bigBeam.Get(), GetGameObject());
    beam->GetGameObject()->SetPosition(bigBeamSpawnPos);
    actualBeam = beam;
    // A big beam takes its values from the row after the current location, a small one from the
    // current row: at location 4 they read rows 5 and 4.
    const auto next = Row(Config(), GameData::locationNumber + 1);
    beam->SetProgressSliderAndAdsText(bigBeamProgress.Get(), textinAdsButton.Get());
    beam->SetAdvertiseDamagePercent(next.kingBeamAdvPercDamage);
    beam->SetGasLabels(bigBeamTimeText.Get(), startGasAlert.Get(), fuckupGasAlert.Get(), alertEffect.Get());
    // The order of these calls matters. The labels must be in place before the timer starts, the
    // timer must exist before SetActualGasTime, and StartBeamHealthTick must come before
    // SetActualHealth because it overwrites the health.
    beam->StartExplosionTimer(next.bigBeamFuckupTime, gasProgress.Get());
    // A configured health of 0 or less would leave the percentages undefined.
    beam->StartBeamHealthTick(engine::Guarded(engine::Ref<BeamSpawner>(this), [this] { HideButtons(); }), true,
                              next.kingBeamHealth > 0 ? next.kingBeamHealth : 1);
    // Values a resume kept hold only for the beam made during that same load.
    const bool kept = resumeKeptFrame_ < 0 || resumeKeptFrame_ == engine::Time::FrameCount();
    // Zero stands for nothing kept. A negative frame means the values did not come from a resume,
    // so they apply whenever the beam is made. Values kept by a resume in frame 500 reach a beam
    // made in frame 500, but one made in frame 501 starts fresh.
    if (kept && actualHealth != 0.0) beam->SetActualHealth(actualHealth, false);
    if (kept && actualGasTime != 0.0) beam->SetActualGasTime(actualGasTime);
    // Cleared whether used or not, so that the next big beam does not inherit them.
    actualHealth = 0.0;
    actualGasTime = 0.0;
    resumeKeptFrame_ = -1;
}

void BeamSpawner::CreateSmallBeam() {
    if (actualBeam || !smallBeam) return;
    engine::SetActiveIfAlive(smallBeamContainer, true);
    engine::SetActiveIfAlive(bigBeamContainer, false);
    auto* beam = engine::Instantiate(smallBeam.Get(), GetGameObject());
    beam->GetGameObject()->SetPosition(smallBeamSpawnPos);
    actualBeam = beam;
    const auto row = Row(Config(), GameData::locationNumber);
    beam->SetProgressSliderAndAdsText(beamProgress.Get(), textinAdsButton.Get());
    beam->SetAdvertiseDamagePercent(row.smallBeamAdvPercDamage);
    beam->StartBeamHealthTick(engine::Guarded(engine::Ref<BeamSpawner>(this), [this] { HideButtons(); }), false,
                              row.smallBeamHealth > 0 ? row.smallBeamHealth : 1);
    // A health kept from the first restore applies to the beam made during that same load only.
    if (actualHealth != 0.0 && keptFrame_ == engine::Time::FrameCount()) beam->SetActualHealth(actualHealth, false);
    // Dropped even when the frame did not match, so an old health cannot reach a later beam.
    actualHealth = 0.0;
}

// Runs on the crash event, which the beam raises just before destroying its object. Clearing
// actualBeam here lets the next creation pass its check without waiting for that object to go. The
// visibility changes mirror those in BeamCreate, so a new element belongs in both.
void BeamSpawner::BeamKill() {
    actualBeam = nullptr;
    engine::SetActiveIfAlive(boostBar, true);
    engine::SetActiveIfAlive(beamTapBar, false);
    engine::SetActiveIfAlive(mainTapBar, true);
    engine::SetActiveIfAlive(mainCounterBar, true);
    engine::SetActiveIfAlive(mainMoneyContainer, true);
    engine::SetActiveIfAlive(mainSettingsButton, true);
    beamIsSet = bigBeamState = smallBeamState = false;
    HideButtons();
    ShowOf(breakBeamText, false);
    engine::SetActiveIfAlive(grounds, true);
    engine::SetActiveIfAlive(smallBeamGrounds, false);
    actualHealth = 0.0;
}

void BeamSpawner::Save() {
    std::vector<Save::SaveData> list{{"bbsk", bigBeamState}, {"sbsk", smallBeamState}};
    if (auto* beam = actualBeam.Get()) {
        // Health and gas are written only while a beam exists. A small beam writes a gas time of
        // 0, so both keys are present for either kind.
        list.emplace_back("bhk", beam->actualHealth);
        if (bigBeamState) list.emplace_back("gtk", beam->GetGasTime());
        else list.emplace_back("gtk", 0);
    }
    Save::SaveCreator::Save(kSaveKey, list);
}

// Handles two cases. On the first start no earlier state counts and the values are kept or applied
// directly. On a resume, the flags of the running game are compared with the calculated result to
// decide whether the beam is crashed, kept for later or updated.
void BeamSpawner::Load(const OfflineCalcData& ocd) {
    Beam* beam = actualBeam.Get();
    if (GameData::firstStart) {
        if (ocd.bigBeamIsSet) {
            // Nothing is applied here; CreateBigBeam picks the values up when it makes the beam,
            // and no frame limit is set for them.
            actualHealth = ocd.bigBeamHealth;
            actualGasTime = ocd.bigBeamGasTime;
            return;
        }
        actualHealth = 0.0;
        actualGasTime = 0.0;
        if (ocd.smallBeamIsSet) {
            // Kept until the small beam of this load exists, whichever handler runs first.
            actualHealth = ocd.smallBeamHealth;
            keptFrame_ = engine::Time::FrameCount();
            if (beam != nullptr) {
                beam->SetActualHealth(ocd.smallBeamHealth, false);
                // The existing beam already has the health, so the kept copy is cleared and cannot
                // be applied again.
                actualHealth = 0.0;
            }
        }
        return;
    }
    // The beam was standing before the pause but the result no longer has it, so it was broken in
    // the meantime. CrashBeam ends it without the digging routines and raises the crash event,
    // which brings BeamKill and the normal screen back.
    if ((bigBeamState && !ocd.bigBeamIsSet) || (smallBeamState && !ocd.smallBeamIsSet)) {
        if (beam != nullptr) beam->CrashBeam();
        return;
    }
    if (beam == nullptr) {
        // The replay reached a big beam that the location controller makes later in this load: it
        // gets the replayed health and gas, not a fresh beam's.
        if (ocd.bigBeamIsSet) {
            actualHealth = ocd.bigBeamHealth;
            actualGasTime = ocd.bigBeamGasTime;
            resumeKeptFrame_ = engine::Time::FrameCount();
        }
        return;
    }
    if (ocd.bigBeamIsSet) {
        // The reset flag is set only here: if the calculated health is higher than the one on
        // screen, the beam was refilled while the game was away, and the player is shown the gas
        // alert.
        beam->SetActualHealth(ocd.bigBeamHealth, true);
        beam->SetActualGasTime(ocd.bigBeamGasTime);
        beam->GetGameObject()->SetPosition(bigBeamSpawnPos);
    } else if (ocd.smallBeamIsSet) {
        beam->SetActualHealth(ocd.smallBeamHealth, false);
        beam->GetGameObject()->SetPosition(smallBeamSpawnPos);
    }
}

}  // namespace Korvel::Delvmar

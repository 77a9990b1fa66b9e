/*
 * Keeps the current location number and mirrors it in GameData::locationNumber for code that reads
 * it there. A new kilometre leads to CheckBigBeamSpawn, whose event reaches BeamCreate to draw the
 * next location behind the beam; the crash then reaches BeamKill, which moves on by one. A load
 * either restores the saved location or, once the game is running, catches up through
 * FollowReplay. After each change the conditions go out first, then the previews and texts are
 * renewed.
 */
#include "game/world/locations/LocationController.h"

#include <cmath>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
void SetBackground(engine::GameObject* object, const ui::SpritePtr& sprite) {
    if (object == nullptr) return;
    if (auto* renderer = object->GetComponent<render2d::SpriteRenderer>()) renderer->SetSprite(sprite);
}
void SetPreview(const engine::Ref<ui::Image>& image, const Location* location) {
    auto* target = image.Get();
    if (target == nullptr) return;
    // Past the last location there is nothing to preview: the picture is hidden.
    target->GetGameObject()->SetActive(location != nullptr);
    if (location != nullptr) target->SetSprite(location->GetPreviewImage());
}
void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->text = value;
}
}  // namespace

const GameConfigurationManager& LocationController::Config() const {
    return gameConfigurationManager != nullptr ? *gameConfigurationManager : GameConfigurationManager::Instance();
}

// Null means either an index out of range or a location that is gone. Callers count on this when
// they ask for locationNumber + 1 at the last location.
Location* LocationController::At(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= locations.size()) return nullptr;
    return locations[static_cast<size_t>(index)].Get();
}

void LocationController::Start() {
    const auto& rows = Config().locationData.allLocationArray;
    // Rows and locations pair up by index. This has to come before SetLocationConditions below,
    // which would otherwise hand on the fields' default values.
    for (size_t i = 0; i < locations.size(); ++i)
        if (auto* location = locations[i].Get(); location != nullptr && i < rows.size())
            location->SetLocationConfig(rows[i]);
    EventManager::SaveGame.Subscribe(this, &LocationController::Save);
    EventManager::LoadGame.Subscribe(this, &LocationController::Load);
    EventManager::NewKmDeep.Subscribe(this, &LocationController::CheckBigBeamSpawn);
    EventManager::BeamCrash.Subscribe(this, &LocationController::BeamKill);
    EventManager::BeamSpawn.Subscribe(this, &LocationController::BeamCreate);
    isBigBeam = false;
    lvl = 1;
    // Published before SetLocationConditions, because that raises LocationSwapEvent and a listener
    // may read the number from GameData.
    GameData::locationNumber = locationNumber;
    SetLocationConditions();
    SetAllPreview();
    SetPointText();
}

void LocationController::SetLocationConditions() {
    const Location* location = At(locationNumber);
    if (location != nullptr) {
        if (auto* bg = backgroundObj.Get()) {
            SetBackground(bg->GetChild(1), location->locationBackground);
            SetBackground(bg->GetChild(0), location->locationBackground);
            SetBackground(bg, location->locationBackground);
        }
        if (setLocationConditions) setLocationConditions(location->GetLocationStates());
    }
    // Raised even when the location or the conditions callback is absent, so listeners still
    // follow the number.
    EventManager::LocationSwapEvent(locationNumber);
}

void LocationController::SetAllPreview() {
    const Location* current = At(locationNumber);
    const Location* next = At(locationNumber + 1);
    // A missing current location leaves its pictures as they are, while a missing next one hides
    // its own through SetPreview.
    if (current != nullptr) {
        SetPreview(startPosImage, current);
        SetPreview(startPosInBeamImage, current);
    }
    SetPreview(pointPosImage, next);
    SetPreview(pointPosInBeamImage, next);
}

void LocationController::SetPointText() {
    const std::string l = DelvmarLocalizator::GetLocalizationString("BEAM_PRE_LVL", Modificator::ToUpper);
    const std::string m = DelvmarLocalizator::GetLocalizationString("MAIN_LVL", Modificator::ToUpper);
    // Players see locations counted from one: at locationNumber 0 the current one reads 1 and the
    // next one 2.
    const std::string n1 = std::to_string(locationNumber + 1);
    const std::string n2 = std::to_string(locationNumber + 2);
    SetText(startPosText, n1);
    SetText(startPosTextInBeam, n1 + " " + l);
    SetText(pointText, n2);
    SetText(pointLocationTextInBeam, n2 + " " + l);
    SetText(actualLocationText, n1 + " " + m);
}

void LocationController::Save() {
    Save::SaveCreator::Save(kSaveKey, {{"alvld", lvl}, {"ald", locationNumber}});
}

void LocationController::Load(const OfflineCalcData& ocd) {
    engine::LogInfo("LocationController");
    // A saved location past the scene's last one (a shorter configuration) stays at the last.
    int32_t number = ocd.locationNumber;
    // The number is brought into the scene's range: with five locations a saved 7 becomes 4.
    // FollowReplay relies on this, as it steps up to the number without checking it again.
    if (number < 0) number = 0;
    if (!locations.empty() && static_cast<size_t>(number) >= locations.size())
        number = static_cast<int32_t>(locations.size()) - 1;
    // The saved state is taken over only while firstStart is set. Otherwise the scene is already
    // running, and just the locations gained since are followed.
    if (!GameData::firstStart) {
        FollowReplay(number, ocd.bigBeamIsSet);
        return;
    }
    // Only the level is read back from this list; the location number comes from the offline data.
    // If the list is no array, the load stops here and the location set up in Start stays.
    const auto list = Save::SaveCreator::GetLoadData(kSaveKey);
    if (!list.is_array()) return;
    for (const auto& element : list) {
        if (!element.is_object()) continue;
        const auto it = element.find("alvld");
        if (it != element.end() && it->is_number()) {
            const double value = it->get<double>();
            // The range is checked before the cast, since converting a double that does not fit an
            // int32 is undefined. A rejected value leaves the level as it was.
            if (std::isfinite(value) && value >= 1 && value <= 1e9) lvl = static_cast<int32_t>(value);
        }
    }
    locationNumber = GameData::locationNumber = number;
    SetLocationConditions();
    // Kept for BeamCreate, which draws a restored beam's background at another height than a fresh
    // one's.
    loadBeamSpawn = ocd.bigBeamIsSet;
    SetAllPreview();
    SetPointText();
}

void LocationController::FollowReplay(int32_t number, bool bigBeamIsSet) {
    // The replay broke the big beams in between: each location gained takes the steps of a broken
    // beam, so the next replay starts from here and not from the old boundary. The standing big
    // beam (if any) is accounted for: its crash must not move the game on once more.
    if (number > locationNumber) {
        isBigBeam = false;
        if (auto* o = fakeSidesForSpawn.Get()) engine::Destroy(o);
        if (auto* o = fakeBG.Get()) engine::Destroy(o);
        // Cleared at once because BeamCreate draws nothing while fakeBG is set, and the check at
        // the end of this method reads it too.
        fakeSidesForSpawn = nullptr;
        fakeBG = nullptr;
        // Goes one location at a time so that listeners get every step: from 2 to 5,
        // playerLvlEvent reports 4, 5 and 6. Previews and texts depend only on the final number
        // and wait until after the loop.
        while (locationNumber < number) {
            ++locationNumber;
            ++lvl;
            GameData::locationNumber = locationNumber;
            if (playerLvlEvent) playerLvlEvent(locationNumber + 1);
            SetLocationConditions();
            if (const Location* location = At(locationNumber)) EventManager::NextLocationEvent(*location);
        }
        SetAllPreview();
        SetPointText();
    }
    // A big beam the replay reached is drawn as a restored one.
    if (!fakeBG) loadBeamSpawn = bigBeamIsSet;
}

// The condition goes on holding at later kilometres until the location advances, so the event can
// repeat for one beam. BeamCreate tolerates that, as it returns early while fakeBG is set.
void LocationController::CheckBigBeamSpawn() {
    // Whole kilometres only: a depth of 2999 counts as 2 and does not reach a start at 3, while
    // 3000 does.
    const auto km = static_cast<int64_t>(std::trunc(GameData::deep / 1000.0));
    const auto& rows = Config().locationData.allLocationArray;
    if (static_cast<size_t>(locationNumber) + 1 >= rows.size()) {
        engine::LogInfo("GameOver");
        return;
    }
    // At or past the start: a depth restored beyond it (a replay, a resume) still meets its beam.
    if (km >= rows[static_cast<size_t>(locationNumber) + 1].startKm) EventManager::BeamSpawnEvent(true, false);
}

void LocationController::BeamCreate(bool isBig, bool /*isLoad*/) {
    // Recorded before the early returns, because BeamKill needs it even when nothing can be drawn.
    // A small beam clears it, so that beam's crash moves nothing on.
    isBigBeam = isBig;
    if (!isBig || fakeBG) return;
    auto* bg = backgroundObj.Get();
    const Location* next = At(locationNumber + 1);
    if (bg == nullptr || bg->GetChild(0) == nullptr || next == nullptr) return;
    const float y = loadBeamSpawn ? -560.0f : -900.0f;
    // Used up by one drawing, so the next beam starts from the lower position again. The returns
    // above leave it set for a later try.
    loadBeamSpawn = false;
    auto* copy = engine::Instantiate(bg->GetChild(0), gameControllerObject.Get());
    copy->SetLocalRotationZ(0.0f);
    copy->SetPosition({bg->Position().x, y, 0.0f});
    if (auto* renderer = copy->GetComponent<render2d::SpriteRenderer>()) {
        renderer->SetSprite(next->locationBackground);
        renderer->sortingOrder = 2;
    }
    fakeBG = copy;
    if (auto* sides = fakeSides.Get()) {
        auto* spawned = engine::Instantiate(sides, copy);
        spawned->SetActive(true);
        spawned->SetPosition({0.0f, 0.0f, 0.0f});
        const auto pair = next->GetSides();
        // Each side piece draws its own picture at random from the next location's two, so the
        // sides may match or differ. The upper bound is excluded, giving index 0 or 1.
        for (auto* renderer : spawned->GetComponentsInChildren<render2d::SpriteRenderer>(true))
            renderer->SetSprite(pair[static_cast<size_t>(engine::Random::Range(0, 2))]);
        fakeSidesForSpawn = spawned;
    }
}

// At the last location the number stays put but the level still rises, so lvl can run ahead of the
// location.
void LocationController::NextLocationNumber() {
    if (locationNumber + 1 >= static_cast<int32_t>(locations.size())) engine::LogInfo("GameOver");
    else ++locationNumber;
    ++lvl;
    GameData::locationNumber = locationNumber;
}

void LocationController::BeamKill() {
    if (!isBigBeam) return;
    isBigBeam = false;
    if (auto* o = fakeSidesForSpawn.Get()) engine::Destroy(o);
    if (auto* o = fakeBG.Get()) engine::Destroy(o);
    fakeSidesForSpawn = nullptr;
    fakeBG = nullptr;
    // The number has to change before the calls below, which all read it: leaving location 0,
    // playerLvlEvent gets 2 and NextLocationEvent carries location 1.
    NextLocationNumber();
    if (playerLvlEvent) playerLvlEvent(locationNumber + 1);
    SetLocationConditions();
    if (const Location* location = At(locationNumber)) EventManager::NextLocationEvent(*location);
    SetAllPreview();
    SetPointText();
}

}  // namespace Korvel::Delvmar

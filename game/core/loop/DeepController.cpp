/*
 * Advances the depth by speed and frame time and passes it on as a number in GameData::deep and as
 * digits spread over the counter's cells. Update calls NewMetre when the whole-metre count grows;
 * that rewrites the changed digits and hands the kilometre reached to KilometreCheck. SetDeep puts
 * a loaded depth through the same cells and the same check, without rolling digits. Both paths
 * share oldDeepKM and counter, which keep a kilometre's events from being raised again at its
 * later metres.
 */
#include "game/core/loop/DeepController.h"

#include <cmath>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/timers/TimerUnitWithAnimationController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
// Whole metres of a depth; depths beyond the counter's range stop at its end.
int64_t WholeMetres(double metres) {
    // Written as a negated test so that NaN gives 0 as well. The upper limit matters because
    // casting a double outside the int64_t range is undefined.
    if (!(metres > 0)) return 0;
    if (metres >= 9.0e18) return static_cast<int64_t>(9.0e18);
    return static_cast<int64_t>(metres);
}
}  // namespace

void DeepController::Awake() {
    EventManager::ClearChild.Subscribe(this, &DeepController::ClearChild);
    EventManager::BeamCrash.Subscribe(this, &DeepController::ClearChild);
    EventManager::GamePaused.Subscribe(this, &DeepController::ClearChild);
}

void DeepController::Start() {
    paused = false;
    config_ = &GameConfigurationManager::Instance();
}

void DeepController::Update() {
    if (paused || !(speed > 0)) return;
    const float dt = static_cast<float>(engine::Time::SmoothDeltaTime());
    if (!(dt > 0)) return;
    // The old count must be taken before deep moves. Dividing by 1/dt amounts to multiplying by
    // dt: speed 5 at dt 0.02 adds 0.1 m.
    oldDeep = WholeMetres(deep);
    deep += static_cast<double>(speed / (1.0f / dt));
    actualDeep = WholeMetres(deep);
    GameData::deep = deep;
    if (actualDeep > oldDeep) NewMetre();
}

void DeepController::SetDeep(const OfflineCalcData& ocd) {
    deep = std::isfinite(ocd.deep) && ocd.deep > 0 ? std::trunc(ocd.deep) : 0.0;
    actualDeep = WholeMetres(deep);
    // The save takes the depth from here: a save before the first metre keeps the loaded depth.
    GameData::deep = deep;
    // Cells come first, since the digit writer stops at the last existing cell. A loaded 2345 m
    // then checks 2000; CheckResFarm also covers depths under 1000 m, which KilometreCheck turns
    // away as 0.
    GrowCells(std::to_string(actualDeep).size());
    SetAllUnitsDataDeep();
    KilometreCheck(static_cast<double>(actualDeep - actualDeep % 1000));
    CheckResFarm();
}

void DeepController::GrowCells(size_t count) {
    if (unitList.empty() || !unitList.front()) return;
    const ui::Text* first = unitList.front().Get();
    while (unitList.size() < count) {
        const ui::Text* last = unitList.back().Get();
        if (last == nullptr) last = first;
        ui::Text* cell = engine::Instantiate(first, first->GetGameObject()->Parent());
        engine::Vector3 at = last->GetGameObject()->LocalPosition();
        // Higher digits go to the left: with newUnitPos 25 and the last cell at x = -50, the clone
        // lands at -75 and is the reference for the next one.
        at.x -= newUnitPos;
        cell->GetGameObject()->SetLocalPosition(at);
        if (auto* image = cell->GetGameObject()->GetComponent<ui::Image>()) image->sprite = goldCard;
        unitList.emplace_back(cell);
    }
}

void DeepController::SetAllUnitsDataDeep() {
    const std::string text = std::to_string(WholeMetres(deep));
    for (size_t j = 0; j < unitList.size() && j < text.size(); ++j) {
        if (auto* cell = unitList[j].Get()) cell->SetText(std::string(1, text[text.size() - 1 - j]));
    }
}

void DeepController::NewMetre() {
    const std::string text = std::to_string(actualDeep);
    GrowCells(text.size());
    for (size_t j = 0; j < unitList.size() && j < text.size(); ++j) {
        ui::Text* cell = unitList[j].Get();
        if (cell == nullptr) continue;
        const std::string digit(1, text[text.size() - 1 - j]);
        // Going from 1299 to 1300 changes three cells and leaves the thousands digit without a
        // roll.
        if (cell->GetText() == digit) continue;
        cell->SetText(digit);
        if (const ui::Text* roll = fakeUnit.Get()) {
            ui::Text* copy = engine::Instantiate(roll, cell->GetGameObject());
            copy->SetText(digit);
            auto* image = copy->GetGameObject()->GetComponent<ui::Image>();
            const auto* cellImage = cell->GetGameObject()->GetComponent<ui::Image>();
            if (image != nullptr && cellImage != nullptr) image->sprite = cellImage->GetSprite();
            copy->GetGameObject()->SetLocalPosition({0, fakeUnitPos, 0});
        }
    }
    // Rounding down to the kilometre lets a frame that jumps from 1999 to 2001 still report 2000.
    const int64_t k = actualDeep / 1000;
    if (k < oldDeep) KilometreCheck(static_cast<double>(k * 1000));
}

void DeepController::KilometreCheck(double metres) {
    const double km = metres / 1000.0;
    // A larger kilometre re-arms the event before the test, so it fires at the kilometre's first
    // metre (2000 m), where the depth bar ends and the location starting at 2 km asks for its beam.
    if (oldDeepKM < metres) counter = 0;
    // On reaching 2000 after 1000 the counter has just been cleared, so the events fire; at 2001
    // the caller passes 2000 again, counter is 1 and nothing happens.
    if (metres != 0 && std::fmod(metres, 1000.0) == 0 && counter == 0) {
        oldDeepKM = metres;
        counter = 1;
        EventManager::NewKmDeepEvent();
        if (config_ == nullptr) config_ = &GameConfigurationManager::Instance();
        for (const auto& row : config_->resourcesDeepChangeData.resourcesData) {
            if (row.kilometer == km) {
                EventManager::DeepResourceChangeEvent(row.resourcesCountArr);
                break;
            }
        }
        for (int32_t spawnKm : RowAt(config_->dropData.drop, DropData::bigChestRow).spawnKM) {
            if (spawnKm == km) {
                EventManager::SpawnBigChestEvent();
                break;
            }
        }
    }
}

void DeepController::CheckResFarm() {
    if (config_ == nullptr) config_ = &GameConfigurationManager::Instance();
    const double km = std::trunc(deep / 1000.0);
    for (const auto& row : config_->resourcesDeepChangeData.resourcesData) {
        if (row.kilometer == km) {
            EventManager::DeepResourceChangeEvent(row.resourcesCountArr);
            return;
        }
    }
}

void DeepController::ClearChild() {
    for (const auto& ref : unitList) {
        const ui::Text* cell = ref.Get();
        if (cell == nullptr) continue;
        // A cell already holds its new digit when its roll is created, so removing an unfinished
        // roll leaves the counter correct.
        for (auto* roll : cell->GetGameObject()->GetComponentsInChildren<TimerUnitWithAnimationController>(true)) {
            engine::Destroy(roll->GetGameObject());
        }
    }
}

}  // namespace Korvel::Delvmar

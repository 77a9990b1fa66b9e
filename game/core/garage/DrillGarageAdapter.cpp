/*
 * Serves the garage's swap and picture requests by turning a part level into templates and handing
 * them to the drill or the drill picture. SetTemplates fills the spare lists; until it or other
 * code has done so, each lookup gives nullptr and the drill is left as it is. At looks parts up by
 * level and HullFor by range, and the swap methods call the drill only once every template they
 * need is found.
 */
#include "game/core/garage/DrillGarageAdapter.h"

namespace Korvel::Delvmar {

namespace {
// Levels count from one and the list from zero, so level 1 reads index 0. Level 0, or level 4 in a
// list of three, gives nullptr, which callers must test for.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int32_t lvl) {
    if (lvl < 1 || static_cast<size_t>(lvl) > list.size()) return nullptr;
    return list[static_cast<size_t>(lvl - 1)].Get();
}
// One part's swap with the template of its level; nothing without a drill or a template.
template <class T>
void SwapPart(Drill::Drill* d, const std::vector<engine::Ref<T>>& spare,
              void (Drill::Drill::*swap)(T*, int32_t, int32_t, bool), int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    T* part = At(spare, lvl);
    if (d != nullptr && part != nullptr) (d->*swap)(part, lvl, oldLvl, isDetailSwap);
}
// The iterator pair builds one Ref per pointer in the same order, which keeps index k at level k +
// 1.
template <class T>
std::vector<engine::Ref<T>> Refs(const std::vector<T*>& list) {
    return {list.begin(), list.end()};
}
}  // namespace

void DrillGarageAdapter::SetTemplates(const Drill::DrillTemplates& templates) {
    engineSpare = Refs(templates.engine);
    boerSpare = Refs(templates.boer);
    ladlesSpare = Refs(templates.ladles);
    storageSpare = Refs(templates.storage);
    batterySpare = Refs(templates.battery);
    hullSpare = Refs(templates.hull);
}

// Both bounds are inclusive and list order settles overlaps: with ranges 1 to 4 and 4 to 8, level
// 4 gets the hull listed first. A level in no range gives nullptr.
Drill::Hull* DrillGarageAdapter::HullFor(int32_t engineLvl) const {
    const auto lvl = static_cast<float>(engineLvl);
    for (const auto& hull : hullSpare)
        if (auto* h = hull.Get(); h != nullptr && h->otherDetailMinLvl <= lvl && lvl <= h->otherDetailMaxLvl) return h;
    return nullptr;
}

void DrillGarageAdapter::SwapBoer(int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    SwapPart(drill.Get(), boerSpare, &Drill::Drill::SwapBoer, lvl, oldLvl, isDetailSwap);
}

void DrillGarageAdapter::SwapLadle(int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    SwapPart(drill.Get(), ladlesSpare, &Drill::Drill::SwapLadle, lvl, oldLvl, isDetailSwap);
}

void DrillGarageAdapter::SwapStorage(int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    SwapPart(drill.Get(), storageSpare, &Drill::Drill::SwapStorage, lvl, oldLvl, isDetailSwap);
}

// Battery and engine share the level while the hull comes from its range. One missing template
// leaves all three parts unchanged.
void DrillGarageAdapter::SwapBatteryAndEngine(int32_t lvl, int32_t oldLvl, bool isDetailSwap) {
    auto* d = drill.Get();
    auto* battery = At(batterySpare, lvl);
    auto* engineTemplate = At(engineSpare, lvl);
    auto* hull = HullFor(lvl);
    if (d != nullptr && battery != nullptr && engineTemplate != nullptr && hull != nullptr)
        d->SwapBatteryAndEngine(battery, engineTemplate, hull, lvl, oldLvl, isDetailSwap);
}

// Levels are ordered engine, boer, ladles, storage, and the first also picks battery and hull.
// Everything is looked up before the drill is touched, so false means that nothing was swapped.
bool DrillGarageAdapter::SwapDetailOnLoad(const std::array<int32_t, 4>& levels) {
    auto* hull = HullFor(levels[0]);
    auto* d = drill.Get();
    auto* boer = At(boerSpare, levels[1]);
    auto* ladles = At(ladlesSpare, levels[2]);
    auto* storage = At(storageSpare, levels[3]);
    auto* battery = At(batterySpare, levels[0]);
    auto* engineTemplate = At(engineSpare, levels[0]);
    if (hull == nullptr || d == nullptr || boer == nullptr || ladles == nullptr || storage == nullptr ||
        battery == nullptr || engineTemplate == nullptr)
        return false;
    d->SwapDetailOnLoad(boer, ladles, storage, battery, engineTemplate, hull);
    return true;
}

void DrillGarageAdapter::SetFirstLvlConfigData() {
    auto* d = drill.Get();
    auto* boer = At(boerSpare, 1);
    auto* ladles = At(ladlesSpare, 1);
    auto* battery = At(batterySpare, 1);
    if (d != nullptr && boer != nullptr && ladles != nullptr && battery != nullptr)
        d->SetFirstLvlConfigData(boer, ladles, battery);
}

void DrillGarageAdapter::SetPictureDetail(int32_t detailIndex, int32_t lvlFromZero) {
    if (auto* picture = uiDrilla.Get()) picture->SetDetail(detailIndex, lvlFromZero);
}

// Passes the levels on as given; the garage counts them from one here, but from zero in
// SetPictureDetail.
void DrillGarageAdapter::SetAllPictureDetails(const std::array<int32_t, 4>& levels) {
    if (auto* picture = uiDrilla.Get()) picture->SetAllDetails(std::vector<int32_t>(levels.begin(), levels.end()));
}

}  // namespace Korvel::Delvmar

/*
 * Turns part levels into band indexes and puts each band's picture into the garage view.
 * SetAllDetails and SetDetail lead to the same setters, but the first takes levels from 1 and the
 * second from 0. The boer and storage exchange a sprite, the ladles replace a child object, and
 * the engine's level also picks the battery and hull pictures. The engine path remembers its last
 * band in alredySetElement to avoid needless rebuilding.
 */
#include "game/core/drill/UIDrilla.h"

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Drill {

namespace {
template <class T>
const T* At(const std::vector<T>& items, int32_t index) {
    // The sign is tested before the cast, since -1 as a size_t would be a huge index.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
    return &items[static_cast<size_t>(index)];
}

void SetImage(const engine::Ref<ui::Image>& image, const std::vector<ui::SpritePtr>& sprites, int32_t band) {
    auto* target = image.Get();
    const ui::SpritePtr* sprite = At(sprites, band);
    if (target != nullptr && sprite != nullptr) target->SetSprite(*sprite);
}

void SetSkeleton(const engine::Ref<ui::SkeletonPicture>& picture, const std::vector<std::string>& data, int32_t band) {
    auto* target = picture.Get();
    const std::string* name = At(data, band);
    if (target == nullptr || name == nullptr) return;
    target->skeletonDataName = *name;
}
}  // namespace

std::array<int32_t, 32> UIDrilla::PartBandStarts() {
    std::array<int32_t, 32> starts{};
    starts[0] = 0;
    starts[1] = 1;
    for (size_t i = 2; i < 31; ++i) starts[i] = 4 + 3 * static_cast<int32_t>(i - 2);
    // Closes the last band, which runs from 88 (4 + 3 * 28) to 199.
    starts[31] = kEndMarker;
    return starts;
}

std::array<int32_t, 11> UIDrilla::HullBandStarts() {
    std::array<int32_t, 11> starts{};
    starts[0] = 0;
    for (size_t i = 1; i < 10; ++i) starts[i] = 7 + 9 * static_cast<int32_t>(i - 1);
    starts[10] = kEndMarker;
    return starts;
}

// A band includes its start but not the next one's: level 5 lies in 4..6 and gives band 2, level 7
// gives band 3. Negative levels and 200 or more give -1.
int32_t UIDrilla::PartBand(int32_t lvl) const {
    for (int32_t i = 0; i < kPartBands; ++i)
        if (lvl >= swapDetaillvls[static_cast<size_t>(i)] && lvl < swapDetaillvls[static_cast<size_t>(i) + 1]) return i;
    return -1;
}

int32_t UIDrilla::HullBand(int32_t lvl) const {
    for (int32_t j = 0; j < kHullBands; ++j)
        if (lvl >= hulChangeLvls[static_cast<size_t>(j)] && lvl < hulChangeLvls[static_cast<size_t>(j) + 1]) return j;
    return -1;
}

void UIDrilla::SetDetail(int32_t detailIndex, int32_t detailLvl) {
    switch (detailIndex) {
        case 0: SetEngine(detailLvl); break;
        case 1: SetBoer(detailLvl); break;
        case 2: SetLadles(detailLvl); break;
        case 3: SetStorage(detailLvl); break;
        default: break;
    }
}

void UIDrilla::SetAllDetails(const std::vector<int32_t>& detailsLvl) {
    // A short list sets the parts it has.
    if (detailsLvl.size() > 0) SetEngine(detailsLvl[0] - 1);
    if (detailsLvl.size() > 1) SetBoer(detailsLvl[1] - 1);
    if (detailsLvl.size() > 2) SetLadles(detailsLvl[2] - 1);
    if (detailsLvl.size() > 3) SetStorage(detailsLvl[3] - 1);
}

void UIDrilla::SetBoer(int32_t lvl) {
    const int32_t band = PartBand(lvl);
    if (band >= 0) SetImage(boer, boerSprites, band);
}

void UIDrilla::SetStorage(int32_t lvl) {
    const int32_t band = PartBand(lvl);
    if (band >= 0) SetImage(storage, storageSprites, band);
}

void UIDrilla::SetLadles(int32_t lvl) {
    const int32_t band = PartBand(lvl);
    engine::GameObject* container = ladlesContainer.Get();
    const auto* spare = At(ladlesSpare, band);
    // Everything is checked before the old picture is removed, so a level without a band or
    // template keeps the ladles now shown.
    if (band < 0 || container == nullptr || spare == nullptr || !spare->Get()) return;
    // Detached before the deferred destroy, so a second call in the same frame finds no old picture.
    while (container->ChildCount() > 0) {
        engine::GameObject* old = container->GetChild(0);
        old->SetParent(nullptr);
        engine::Destroy(old);
    }
    engine::GameObject* made = engine::Instantiate(spare->Get(), container);
    made->SetPosition(container->Position());
    made->SetLocalRotationZ(0.0f);
}

void UIDrilla::SetEngine(int32_t lvl) {
    // Below the first band there is no picture to pick.
    if (lvl < 0) return;
    for (int32_t i = 0; i <= 30; ++i) {
        const int32_t start = swapDetaillvls[static_cast<size_t>(i)];
        // A level exactly on a band start redraws even if that band is already shown.
        if (start == lvl) {
            alredySetElement = i;
            ShowEngineBand(i, lvl);
            return;
        }
        if (start > lvl) {
            // Between starts the picture is rebuilt only on a band change: level 5 stops at start
            // 7 (i = 3), so band 2 is wanted, and nothing happens if level 4 already set it. Hull
            // pictures keep up, because the default hull starts 7, 16, ..., 79 are all part band
            // starts too.
            if (alredySetElement == i - 1) return;
            alredySetElement = i - 1;
            ShowEngineBand(i - 1, lvl);
            return;
        }
    }
}

void UIDrilla::ShowEngineBand(int32_t band, int32_t lvl) {
    SetSkeleton(engine, engineSkeletons, band);
    SetSkeleton(battery, batterySkeleton, band);
    // SetSkeleton only stores the data name; the rebuild must follow it to use the new one.
    ReinitSkeleton(engine.Get());
    ReinitSkeleton(battery.Get());
    const int32_t hullBand = HullBand(lvl);
    if (hullBand < 0) return;
    SetSkeleton(topHull, hullTopSkeleton, hullBand);
    SetImage(midHull, hullMidSprites, hullBand);
    SetImage(botHull, hullBotSprites, hullBand);
    ReinitSkeleton(topHull.Get());
}

void UIDrilla::ReinitSkeleton(ui::SkeletonPicture* skeleton) {
    if (skeleton == nullptr) return;
    skeleton->Clear();
    skeleton->Initialize(true);
}

}  // namespace Korvel::Delvmar::Drill

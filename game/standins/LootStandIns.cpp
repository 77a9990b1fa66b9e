/*
 * Plays the short life of tap effects on loot and mirrors the storage's fill level into GameData.
 * A tap effect waits out its flight, then releases its hold on the tapped loot; the count text
 * removes itself after a fixed time.
 */
#include "game/standins/LootStandIns.h"

#include <cstdio>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

void StandInResTapReact::SetImage(ui::SpritePtr sprite) {
    image = sprite;
    if (auto* renderer = GetComponent<render2d::SpriteRenderer>()) renderer->SetSprite(std::move(sprite));
}

void StandInResTapReact::StartAnimation(Drop::Loot* tapped, bool resource) {
    parent = tapped;
    isRes = resource;
    StartRoutine(Fly());
}

engine::Routine StandInResTapReact::Fly() {
    co_await engine::WaitForSeconds(kFlight);
    // The loot may have gone during the flight. The effect is released before the count is
    // checked, so the last one to land removes the loot.
    if (auto* loot = parent.Get()) {
        loot->ChildDestroy();
        if (loot->CheckAllChild() <= 0) engine::Destroy(loot->GetGameObject());
    }
    engine::Destroy(GetGameObject());
}

void StandInResTapTextReact::CreateCountResText(GameController*, double countOfRes, engine::Color textColor) {
    count = countOfRes;
    color = textColor;
    if (auto* text = GetComponent<render2d::TextMesh>()) {
        // Fifteen significant digits: 1500000 prints in full, while 1e15 becomes "1E+15".
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.15G", countOfRes);
        text->text = buffer;
        text->color = textColor;
    }
    engine::Destroy(GetGameObject(), kLife);
}

void StandInStorageProgress::Awake() {
    Managers::EventManager::FullStorage.Subscribe(this, &StandInStorageProgress::CheckStorageState);
}

void StandInStorageProgress::CheckStorageState(int32_t perc) {
    oldPerc = perc;
    // Only exactly 100 counts as full; any other value clears the flag again.
    GameData::storageIsFull = perc == 100;
}

}  // namespace Korvel::Delvmar

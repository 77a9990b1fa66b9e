/*
 * Runs a magnet drop once it is used: it hides the drop, lists the tagged resources under the
 * spawner that lie between the side confines, and hands them to a coroutine that picks them up
 * through Loot. allResourcesInMine is the shared work list; it is sorted highest first so that the
 * coroutine can pop the lowest from the back, and it is searched again once it has run empty.
 */
#include "game/core/loot/Magnet.h"

#include <utility>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/loot/Boosters.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar::Drop {

using Managers::EventManager;

void Magnet::UseMagnet(float time, float maxPos, engine::GameObject* spawnerObject) {
    if (started_) return;
    // Set before the rest, so a repeated use can neither send the boost event again nor start a
    // second coroutine on the same list.
    started_ = true;
    EventManager::MagnetBoostUsedEvent(1.0f, time);
    workTime = time;
    HideDrop(GetGameObject());
    spawner = spawnerObject;
    yMaxPos = maxPos;
    SearchResources();
    StartRoutine(Collect());
    engine::Destroy(GetGameObject(), static_cast<double>(time));
}

void Magnet::SearchResources() {
    allResourcesInMine.clear();
    auto* parent = spawner.Get();
    if (parent == nullptr) return;
    for (engine::GameObject* child : parent->Children()) {
        if (!child->CompareTag(Loot::kResourceTag) || child->IsDestroying()) continue;
        const float x = child->Position().x;
        if (x > confines.xMin && x < confines.xMax) allResourcesInMine.emplace_back(child);
    }
    Sort();
}

void Magnet::Sort() {
    auto& list = allResourcesInMine;
    // A resource that is already gone counts as the lowest, so it ends up at the back and is
    // popped first; Collect then gets null from it and moves on.
    const auto height = [](const engine::Ref<engine::GameObject>& o) { return o ? o->Position().y : -1e30f; };
    for (size_t a = 0; a + 1 < list.size(); ++a)
        for (size_t k = 0; k + 1 < list.size() - a; ++k)
            if (height(list[k + 1]) > height(list[k])) std::swap(list[k], list[k + 1]);
}

engine::Routine Magnet::Collect() {
    size_t counter = 0;
    bool stopIt = false;
    size_t maxCount = allResourcesInMine.size();
    while (workTime >= 1.0f) {
        workTime -= static_cast<float>(engine::Time::DeltaTime());
        if (counter >= maxCount || allResourcesInMine.empty()) {
            if (allResourcesInMine.empty() || stopIt) {
                SearchResources();
                counter = 0;
                stopIt = false;
                maxCount = allResourcesInMine.size();
            }
            co_await engine::WaitForSeconds(kStep);
            continue;
        }
        while (GameData::storageIsFull) co_await engine::NextFrame();
        // Tested again because many frames may have passed while the storage was full.
        if (allResourcesInMine.empty()) continue;
        engine::Ref<engine::GameObject> lowest = allResourcesInMine.back();
        allResourcesInMine.pop_back();
        ++counter;
        if (auto* res = lowest.Get()) {
            const float y = res->Position().y;
            if (y >= yMaxPos) {
                stopIt = true;
            } else if (y >= kLowestTaken) {
                if (auto* loot = res->GetComponent<Loot>()) loot->PickUpThisRes();
            }
        }
        co_await engine::WaitForSeconds(kStep);
    }
}

}  // namespace Korvel::Delvmar::Drop

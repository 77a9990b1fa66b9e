/*
 * Places copies of template objects under this object and keeps their state in step with the game.
 * SetConfig writes configured values into the templates, so copies made later carry them.
 * SetResDataOnKm updates the resource counts and CheckRedyLoot derives from them the short list
 * that SpawnResource draws from, for the stream, the fields and the refill alike. Chests, boxes,
 * boosters and brilliants come through events subscribed in Awake. The children themselves are the
 * record of what is in the cave: ClickBoost and CalcAFKTranslate walk them.
 */
#include "game/core/spawn/Spawner.h"

#include <cmath>
#include <limits>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/RandomRange.h"
#include "game/core/drop/ResBox.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "game/core/state/TrustedTime.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render2d/BoxCollider2D.h"

namespace Korvel::Delvmar {

using Drop::Loot;
using Managers::EventManager;

namespace {
// The float's truncation toward zero as a 64-bit integer, 0 for what does not fit.
int64_t TruncatedCount(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    // The bound lies just under the int64_t maximum of about 9.22e18; casting a double beyond the
    // range is undefined behaviour.
    if (t >= 9.2e18 || t <= -9.2e18) return 0;
    return static_cast<int64_t>(t);
}
}  // namespace

// Counts the rows at from, from + divider and so on that lie strictly under below. From -10 to
// 2000 with a divider of 100 the last row is at 1990, so the result is 21. If below is not above
// from, it is 0.
int64_t Spawner::Rows(float from, float below) const {
    // resSpawnDivider is 0 until SetConfig has run, so a fill asked for earlier has no rows.
    if (!(resSpawnDivider > 0.0f) || !std::isfinite(resSpawnDivider) || !std::isfinite(from) || !std::isfinite(below))
        return 0;
    int64_t rows = 0;
    // Counted, not summed: a tiny divider would never move a float sum on.
    while (rows < kMaxFieldRows && from + static_cast<float>(rows) * resSpawnDivider < below) ++rows;
    if (rows == kMaxFieldRows) engine::LogWarning("Spawner: a field is cut at " + std::to_string(kMaxFieldRows) + " rows");
    return rows;
}

void Spawner::Awake() {
    GameData::bigChestIsSet = false;
    EventManager::SpawnBigChest.Subscribe(this, &Spawner::SpawnBigChest);
    EventManager::DeepResourceChange.Subscribe(this, &Spawner::SetResDataOnKm);
    EventManager::ChestSpawn.Subscribe(this, &Spawner::ChestSpawn);
    EventManager::GamePaused.Subscribe(this, [this] { pause = true; });
    EventManager::GameUnpaused.Subscribe(this, [this] { pause = false; });
    EventManager::LoadGame.Subscribe(this, &Spawner::Load);
    // SpawnTimeController raises this event, and ChestSpawn above, each time the matching
    // countdown ends.
    EventManager::BoxSpawn.Subscribe(this, &Spawner::ResBoxSpawn);
    EventManager::SpawnUniqRes.Subscribe(this, &Spawner::SpawnUniqRes);
    EventManager::BoosterSpawn.Subscribe(this, &Spawner::BoosterSpawner);
    EventManager::PickUpBarrel.Subscribe(this, [this] { ResFieldGenerator(1); });
    EventManager::ClickBoostUsed.Subscribe(this, [this](float, float) { ClickBoost(true); });
    EventManager::ClickBoostStop.Subscribe(this, [this] { ClickBoost(false); });
}

void Spawner::Start() {
    // Must come before the lookup below: a gameController linked by this hook is kept, and only an
    // empty one is searched for.
    if (onSceneStart) onSceneStart(*this);
    if (!gameController) gameController = GameController::OfScene();
    GameController* loop = gameController.Get();
    // The loop reaches its spawner through this handle; its loot finds it by tag.
    if (loop != nullptr) {
        // Only gaps are filled: a spawner handle or tag that is already set stays.
        if (!loop->spawner) loop->spawner = engine::Ref<engine::Component>(this);
        if (loop->GetGameObject()->CompareTag("Untagged")) loop->GetGameObject()->SetTag("GameController");
    }
    pause = false;
    // Needs gameController, which it copies into the templates, and has to precede the stream,
    // which divides resSpawnDivider.
    SetConfig(loop != nullptr ? loop->GetConfigurationManager() : GameConfigurationManager::Instance());
    StartRoutine(ResourceStream());
}

void Spawner::Update() {
    // Without a loop the last speed stays; CalcAFKTranslate uses it for the time away.
    if (auto* loop = gameController.Get()) caveSpeed = loop->GetConstVisualSpeed();
}

void Spawner::SetConfig(const GameConfigurationManager& config) {
    const auto& drops = config.dropData.drop;
    // A configuration with too few rows gives null here, and the template or field concerned keeps
    // its present value.
    const auto dropRow = [&drops](size_t row) { return row < drops.size() ? &drops[row] : nullptr; };
    if (!lootChestObjects.empty() && lootChestObjects[0]) {
        if (const auto* row = dropRow(DropData::smallChestRow)) lootChestObjects[0]->advertise = row->advertise;
    }
    if (const auto* row = dropRow(DropData::smallChestRow)) smallChestGameTime = row->gameTime;
    if (const auto* row = dropRow(DropData::resBoxRow)) resBoxGameTime = row->gameTime;
    if (const auto* row = dropRow(DropData::brilliantRow)) {
        auto* brilliant = uniqRes ? uniqRes->GetComponent<Drop::UniqRes>() : nullptr;
        if (brilliant != nullptr) {
            brilliant->advGameTime = row->advGameTime;
            brilliant->usualGameTime = row->gameTime;
        }
    }

    resSpawnDivider = config.spawnData.resourceSpawnDivider;
    const auto& rows = config.resourcesData.resources;
    for (size_t k = 0; k < lootResObjects.size(); ++k) {
        Loot* loot = lootResObjects[k].Get();
        if (loot == nullptr) continue;
        loot->gameController = gameController;
        loot->yDestroyPos = yDestroyLootPosition;
        // Every resource starts locked and unseen, even one without a configuration row; the first
        // is opened again after the loop, so there is one that needs no depth.
        loot->isAppearance = loot->isUnlock = loot->unlockProcessIsStart = false;
        if (k >= rows.size()) continue;
        const auto& row = rows[k];
        loot->lootPrice = row.lootPrice;
        loot->lootCount = row.startCount;
        loot->unlockPrice = row.unlockPrice;
        loot->openDeep = row.openDeep;
        loot->unlockTime = row.unlockTime;
        loot->unlockWorkTime = row.unlockTime;
        loot->unlockAdvCount = static_cast<float>(row.unlockAdvCount);
    }
    if (!lootResObjects.empty() && lootResObjects[0]) {
        lootResObjects[0]->isAppearance = true;
        lootResObjects[0]->isUnlock = true;
    }

    const auto& boosters = config.boostersData.boosters;
    // Templates and rows are paired by position, up to the shorter of the two lists.
    for (size_t k = 0; k < boosterObjects.size() && k < boosters.size(); ++k) {
        Drop::Booster* booster = boosterObjects[k].Get();
        if (booster == nullptr) continue;
        booster->workTime = boosters[k].workTime;
        booster->multiplier = boosters[k].multiplier;
        booster->dropChance = boosters[k].spawnChance;
    }
    // Every other template's loot scrolls with the loop and goes at the same height.
    const auto prepare = [this](const engine::GameObject* original) {
        if (original == nullptr) return;
        for (Loot* loot : original->GetComponentsInChildren<Loot>(true)) loot->gameController = gameController;
    };
    for (const auto& chest : lootChestObjects)
        if (chest) prepare(chest->GetGameObject());
    for (const auto& booster : boosterObjects)
        if (booster) prepare(booster->GetGameObject());
    prepare(boxWithResources.Get());
    prepare(uniqRes.Get());
}

void Spawner::CheckRedyLoot() {
    lootSpawnList.clear();
    appeared_.clear();
    const double km = GameData::deep / 1000.0;
    for (const auto& ref : lootResObjects) {
        Loot* loot = ref.Get();
        if (loot == nullptr) continue;
        // Appearance is only ever switched on here, so a resource stays in the list even if the
        // depth later falls under openDeep.
        if (!loot->isAppearance && km >= static_cast<double>(loot->openDeep)) loot->isAppearance = true;
        if (loot->isAppearance) appeared_.push_back(ref);
    }
    // Walks from the last appeared template back and takes up to three with a positive count. With
    // five appeared and counts 4, 3, 0, 2, 1 the list holds the fifth, the fourth and the second.
    for (auto it = appeared_.rbegin(); it != appeared_.rend() && lootSpawnList.size() < 3; ++it)
        if ((*it)->lootCount > 0.0) lootSpawnList.push_back(*it);
    // The side streams get every appeared resource, including those with a zero count that the
    // spawn list leaves out.
    for (const auto* point : {&spawnResPointLeft, &spawnResPointRight})
        if (auto* p = point->Get()) p->SetLootList(appeared_);
}

std::vector<Loot*> Spawner::AppearedResources() const {
    std::vector<Loot*> out;
    for (const auto& ref : appeared_)
        if (Loot* loot = ref.Get()) out.push_back(loot);
    return out;
}

void Spawner::SetResDataOnKm(const std::vector<float>& resInfo) {
    // A shorter row leaves the templates past its end as they are.
    for (size_t k = 0; k < lootResObjects.size() && k < resInfo.size(); ++k)
        if (Loot* loot = lootResObjects[k].Get()) loot->lootCount = static_cast<double>(resInfo[k]);
    // The counts decide who enters the spawn list, so it is rebuilt after each change.
    CheckRedyLoot();
}

// Draws among the handles that still point to an object, by position and without weights. Callers
// must expect null when the list is empty.
Loot* Spawner::RandomSpawnLoot() const {
    std::vector<Loot*> live;
    for (const auto& ref : lootSpawnList)
        if (Loot* loot = ref.Get()) live.push_back(loot);
    if (live.empty()) return nullptr;
    return live[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(live.size())))];
}

engine::GameObject* Spawner::Place(const engine::GameObject* original, float x, float y) {
    if (original == nullptr) return nullptr;
    engine::GameObject* copy = engine::Instantiate(original, GetGameObject());
    copy->SetLocalPosition({x, y, 1.0f});
    copy->SetLocalRotationZ(0.0f);
    copy->SetActive(true);
    // Only a Loot on the copy's root object gets the removal height here.
    if (auto* loot = copy->GetComponent<Loot>()) loot->yDestroyPos = yDestroyLootPosition;
    return copy;
}

engine::GameObject* Spawner::PlaceAtRandom(const engine::GameObject* original) {
    const float x = engine::Random::Range(confines.xMin, confines.xMax);
    const float y = engine::Random::Range(confines.yMin, confines.yMax);
    return Place(original, x, y);
}

engine::GameObject* Spawner::SpawnResource(float x, float y) {
    Loot* pick = RandomSpawnLoot();
    if (pick == nullptr) return nullptr;
    engine::GameObject* copy = Place(pick->GetGameObject(), x, y);
    // A new resource takes the tap area of the current boost state, matching what ClickBoost gave
    // those already placed.
    if (auto* box = copy->GetComponent<render2d::BoxCollider2D>())
        box->size = clickBoostIsActive ? resTapAreaWithClickBoost : resTapAreaWithoutClickBoost;
    if (GameData::goldBoosterIsActive) {
        // Acts on the copy, so the template still yields ordinary resources once the gold booster
        // ends.
        if (auto* loot = copy->GetComponent<Loot>()) loot->ResToGold();
    }
    return copy;
}

engine::Routine Spawner::ResourceStream() {
    while (true) {
        // resSpawnDelay holds a speed, set through SetSpeedForDependence. Under kMinStreamSpeed
        // nothing is spawned and the routine looks again each frame, which also keeps zero out of
        // the division below.
        if (resSpawnDelay < kMinStreamSpeed) {
            co_await engine::NextFrame();
            continue;
        }
        // The wait is the time to cover one divider at that speed: a divider of 140 at speed 70
        // gives 2 seconds. A speed change during the wait counts from the next round.
        co_await engine::WaitForSeconds(static_cast<double>(resSpawnDivider / resSpawnDelay));
        if (pause) {
            while (pause) co_await engine::NextFrame();
            // A spawn that falls due during a pause is dropped, and a full new wait follows.
            continue;
        }
        SpawnResource(engine::Random::Range(confines.xMin, confines.xMax),
                      engine::Random::Range(confines.yMin, confines.yMax));
    }
}

void Spawner::ResFieldGenerator(bool full) {
    // The int literal selects the counting overload; passing true here would call this method
    // again without end.
    if (full) ResFieldGenerator(1);
}

void Spawner::ResFieldGenerator(int countGeneration) {
    const int64_t rows = Rows(confines.yMin, yDestroyLootPosition);
    for (int i = 0; i < countGeneration; ++i)
        for (int64_t row = 0; row < rows; ++row) {
            // Each row shifts the whole spawn area up by s. With a divider of 100 and heights -10
            // to 150, row 2 lands between 190 and 350, so neighbouring rows overlap and the field
            // looks irregular.
            const float s = static_cast<float>(row) * resSpawnDivider;
            SpawnResource(engine::Random::Range(confines.xMin, confines.xMax),
                          engine::Random::Range(s + confines.yMin, s + confines.yMax));
        }
    // SpawnResource sized the copies by this object's own flag; this call brings the flag and all
    // resource children in line with GameData.
    if (GameData::clickBoosterIsActive) ClickBoost(true);
}

void Spawner::CalcAFKTranslate() {
    const auto t = static_cast<float>(TrustedTime::TimeFromLastSave());
    const float v = caveSpeed;
    // With no children, or none lower than this, the refill reaches up to kRefillTop.
    float lowest = kRefillTop;
    for (engine::GameObject* child : GetGameObject()->Children()) {
        // Moves what was already in the cave by speed times time away. The refill follows after
        // this loop, so new resources are not shifted and the child list does not change while it
        // is walked.
        child->Translate({0.0f, v * t, 0.0f});
        const float y = child->LocalPosition().y;
        if (y < lowest) lowest = y;
    }
    // Fills the gap from the bottom of the spawn area to the lowest child. If that child is at
    // 500, with yMin -10 and a divider of 100, six rows are added, from -10 to 490.
    const int64_t rows = Rows(confines.yMin, lowest);
    for (int64_t row = 0; row < rows; ++row)
        SpawnResource(engine::Random::Range(confines.xMin, confines.xMax),
                      confines.yMin + static_cast<float>(row) * resSpawnDivider);
    if (GameData::clickBoosterIsActive) ClickBoost(true);
}

void Spawner::ClickBoost(bool isActive) {
    // Stored as well as applied, since SpawnResource reads it for later copies.
    clickBoostIsActive = isActive;
    for (engine::GameObject* child : GetGameObject()->Children()) {
        // Chests, boxes and other children without the resource tag keep their tap area.
        if (!child->CompareTag(Loot::kResourceTag)) continue;
        if (auto* box = child->GetComponent<render2d::BoxCollider2D>())
            box->size = isActive ? resTapAreaWithClickBoost : resTapAreaWithoutClickBoost;
    }
}

void Spawner::ChestSpawn() {
    if (lootChestObjects.empty() || !lootChestObjects[0]) return;
    engine::GameObject* copy = PlaceAtRandom(lootChestObjects[0]->GetGameObject());
    // The gold is CPS over smallChestGameTime, cut to a whole number: 2.5 times 15 is 37.5, so 37.
    // A product that is not finite gives 0.
    if (auto* chest = copy->GetComponent<Drop::Chest>())
        chest->PutSomeGold(static_cast<double>(TruncatedCount(GameData::CPS * static_cast<double>(smallChestGameTime))));
}

void Spawner::ResBoxSpawn() {
    Loot* pick = RandomSpawnLoot();
    // Checked before placing, so no box appears without a resource to put in it.
    if (pick == nullptr || !boxWithResources) return;
    engine::GameObject* copy = PlaceAtRandom(boxWithResources.Get());
    // For example, a count of 1.5, a multiplier of 3 and a time of 5 give 22.5, and the box gets
    // 22. pick is the template, not a copy in the cave.
    const double n = pick->lootCount * static_cast<double>(GameData::LadleMultiplier) * static_cast<double>(resBoxGameTime);
    if (auto* box = copy->GetComponent<Drop::ResBox>()) box->PutResourcesInBox(pick, TruncatedCount(n));
}

void Spawner::SpawnUniqRes() { PlaceAtRandom(uniqRes.Get()); }

void Spawner::BoosterSpawner() {
    // Only the templates allowed now are weighed: no wild farm after a wild farm still on screen,
    // nor beside a live booster while the click boost runs.
    Loot* last = lastSpawnBoost.Get();
    const bool noWildFarm =
        last != nullptr && !last->GetGameObject()->IsDestroying() && (last->type == LootType::WildFarm || clickBoostIsActive);
    std::vector<IntRange> ranges;
    for (size_t k = 0; k < boosterObjects.size(); ++k) {
        const Drop::Booster* booster = boosterObjects[k].Get();
        if (booster == nullptr || !(booster->dropChance > 0.0f) || !std::isfinite(booster->dropChance)) continue;
        const Loot* loot = booster->GetComponent<Loot>();
        if (noWildFarm && loot != nullptr && loot->type == LootType::WildFarm) continue;
        // The range keeps the template's position in boosterObjects, so the result still fits when
        // templates are skipped: if only 0 and 2 remain, the pick is 0 or 2, never 1.
        ranges.emplace_back(static_cast<int>(k), booster->dropChance);
    }
    // RandomRange throws on an empty list. The round then passes without a booster, while
    // SpawnTimeController still restarts its countdown from the same event.
    if (ranges.empty()) return;
    const int picked = RandomRange::Range(ranges);
    engine::GameObject* copy = PlaceAtRandom(boosterObjects[static_cast<size_t>(picked)]->GetGameObject());
    // Remembered for the wild farm test of the next round.
    lastSpawnBoost = copy->GetComponent<Loot>();
}

void Spawner::SpawnBigChest() {
    GameData::bigChestIsSet = true;
    if (auto* button = bigChestButton.Get()) button->SetActive(true);
}

void Spawner::Load(const OfflineCalcData& ocd) {
    GameData::bigChestIsSet = ocd.bigChestIsSet;
    // SpawnBigChest also shows the button, which setting the flag alone would not do.
    if (GameData::bigChestIsSet) SpawnBigChest();
    if (!GameData::firstSession) CalcAFKTranslate();
}

}  // namespace Korvel::Delvmar

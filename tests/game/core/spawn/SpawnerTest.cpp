/*
 * Checks what the spawner creates: the resource stream, whole fields, chests, boxes and boosters.
 * The fixture builds templates under one object and the spawner on another, so that whatever is
 * spawned shows up as a child of the spawner. A test adds its extra templates first, calls Start,
 * sets run-time values such as the divider, and then raises an event or calls the spawner
 * directly. Results are read from the spawner's children, its spawn list and its last booster.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "game/core/drop/Booster.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/Loot.h"
#include "game/core/drop/ResBox.h"
#include "game/core/events/EventManager.h"
#include "game/core/spawn/Spawner.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/BoxCollider2D.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

// Keeps only the latest list it was handed, so a test sees the state after the last event.
class RecordingPoint : public SpawnResPointBase {
public:
    std::vector<engine::Ref<Drop::Loot>> list;
    void SetLootList(std::vector<engine::Ref<Drop::Loot>> l) override { list = std::move(l); }
};

// A spawner over five resource templates (open from 0, 1, 2, 3, 4 km) and boosters by kind, with
// the shipped configuration; the tests set the spawner's run-time values where they matter.
class SpawnerTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The templates hang under their own inactive object and not under the spawner; otherwise
        // Spawned would count them.
        templates = engine::GameObject::Create("templates");
        templates->SetActive(false);
        spawner = engine::GameObject::Create("Spawner")->AddComponent<Spawner>();
        for (int k = 0; k < 5; ++k) spawner->lootResObjects.emplace_back(Template("Resource", LootType::Stone));
        left = engine::GameObject::Create("left")->AddComponent<RecordingPoint>();
        right = engine::GameObject::Create("right")->AddComponent<RecordingPoint>();
        spawner->spawnResPointLeft = left;
        spawner->spawnResPointRight = right;
    }
    Drop::Loot* Template(const char* tag, LootType type) {
        auto* obj = engine::GameObject::Create(tag, templates);
        obj->SetTag(tag);
        auto* loot = obj->AddComponent<Drop::Loot>();
        loot->type = type;
        return loot;
    }
    // Call before Start. The chance waits in chances under the same index as the booster in
    // boosterObjects, so boosters must be added only through this method for the two lists to
    // match.
    Drop::Booster* Booster(LootType type, float chance) {
        auto* booster = Template("Boost", type)->GetGameObject()->AddComponent<Drop::Booster>();
        spawner->boosterObjects.emplace_back(booster);
        chances.push_back(chance);
        return booster;
    }
    // The first frame runs before the values are written, so nothing the components do in it can
    // replace them. Resource k opens at k km, and each booster gets the chance its test asked for.
    void Start() {
        Frames(1, 0.0);
        for (size_t k = 0; k < spawner->lootResObjects.size(); ++k) spawner->lootResObjects[k]->openDeep = static_cast<int>(k);
        for (size_t k = 0; k < chances.size(); ++k) spawner->boosterObjects[k]->dropChance = chances[k];
    }
    // Lists every child, including objects a test has attached to the spawner itself; the oldest
    // comes first, which the row and back() checks rely on.
    std::vector<engine::GameObject*> Spawned() const { return spawner->GetGameObject()->Children(); }
    std::vector<Drop::Loot*> SpawnList() const {
        std::vector<Drop::Loot*> out;
        for (const auto& r : spawner->lootSpawnList) out.push_back(r.Get());
        return out;
    }
    Drop::Loot* Res(size_t k) const { return spawner->lootResObjects[k].Get(); }

    engine::GameObject* templates = nullptr;
    Spawner* spawner = nullptr;
    RecordingPoint* left = nullptr;
    RecordingPoint* right = nullptr;
    std::vector<float> chances;
};

TEST_F(SpawnerTest, YieldsPickTheThreeDeepestThatGiveSomethingAndThePointsGetAll) {
    Start();
    GameData::deep = 10000.0;
    // Entry k of the row is the yield of template k. At 10 km all five are open, so the list is 4,
    // 3, 2, deepest first, while the points also receive the one that yields nothing.
    EventManager::DeepResourceChangeEvent({1, 0, 2, 3, 4});
    EXPECT_EQ(SpawnList(), (std::vector<Drop::Loot*>{Res(4), Res(3), Res(2)}));
    for (auto* point : {left, right}) {
        ASSERT_EQ(point->list.size(), 5u);
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(point->list[k].Get(), Res(k));
    }
    // A shorter row leaves the templates past its end as they are.
    EventManager::DeepResourceChangeEvent({7, 8});
    EXPECT_DOUBLE_EQ(Res(1)->lootCount, 8.0);
    EXPECT_DOUBLE_EQ(Res(4)->lootCount, 4.0);
}

TEST_F(SpawnerTest, AResourceAppearsAtItsKilometreAndStays) {
    Start();
    GameData::deep = 999.0;
    spawner->CheckRedyLoot();
    EXPECT_FALSE(Res(1)->isAppearance);
    EXPECT_TRUE(Res(0)->isAppearance) << "the first resource is there from the start";
    GameData::deep = 1000.0;
    spawner->CheckRedyLoot();
    EXPECT_TRUE(Res(1)->isAppearance);
    // Going back to the surface must not hide a resource again: appearance is only ever switched
    // on.
    GameData::deep = 0.0;
    spawner->CheckRedyLoot();
    EXPECT_TRUE(Res(1)->isAppearance);
    EXPECT_EQ(spawner->AppearedResources(), (std::vector<Drop::Loot*>{Res(0), Res(1)}));
}

struct StreamCase {
    float speed;
    size_t spawnedIn2s;
};
class SpawnerStream : public SpawnerTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(SpawnerStream, TheStreamFollowsTheCaveSpeed) {
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 2.0f;
    spawner->SetSpeedForDependence(GetParam().speed);
    // 210 frames are 2.1 s. At speed 7 a wait of 0.286 s ends on the 29th frame, so seven waits
    // take 2.03 s and an eighth would end at 2.32 s. At 6.9 nothing comes at all, so the stream
    // needs a speed of at least 7.
    Frames(210, 0.01);
    EXPECT_EQ(Spawned().size(), GetParam().spawnedIn2s);
}
// Divider 2 at speed 7: one every 2/7 s (waits end on whole frames of 0.01 s), seven in 2.1 s.
INSTANTIATE_TEST_SUITE_P(Spawner, SpawnerStream,
                         ::testing::Values(StreamCase{6.9f, 0}, StreamCase{7.0f, 7}, StreamCase{0.0f, 0}));

TEST_F(SpawnerTest, APauseDuringAWaitDelaysTheNextResourceByAFreshWait) {
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 2.0f;
    spawner->SetSpeedForDependence(7.0f);
    Frames(10, 0.01);
    EventManager::GamePausedEvent();
    Frames(100, 0.01);
    EXPECT_TRUE(Spawned().empty());
    EventManager::GameUnpausedEvent();
    // 0.1 s of the 0.286 s wait had passed before the pause. Had the wait merely gone on, the
    // resource would come 0.19 s after the pause and be seen here; a fresh one ends between 0.27 s
    // and 0.32 s.
    Frames(27, 0.01);
    EXPECT_TRUE(Spawned().empty()) << "a fresh wait after the pause";
    Frames(5, 0.01);
    EXPECT_EQ(Spawned().size(), 1u);
}

TEST_F(SpawnerTest, AFieldFillsRowsUpToTheTopEachWithinItsBand) {
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 150.0f;
    spawner->ResFieldGenerator(2);
    const auto spawned = Spawned();
    ASSERT_EQ(spawned.size(), 28u);  // rows at 0, 150, ... 1950, twice
    for (size_t i = 0; i < spawned.size(); ++i) {
        // Children come in order of creation, 14 rows per pass, so i % 14 gives the row within its
        // pass: object 16 is row 2 of the second pass, with its band starting at 300.
        const float s = static_cast<float>(i % 14) * 150.0f;
        const engine::Vector3 p = spawned[i]->LocalPosition();
        EXPECT_GE(p.y, s - 10.0f);
        EXPECT_LE(p.y, s + 150.0f);
        EXPECT_GE(p.x, -450.0f);
        EXPECT_LE(p.x, 450.0f);
        EXPECT_FLOAT_EQ(p.z, 1.0f);
        EXPECT_FLOAT_EQ(spawned[i]->GetComponent<Drop::Loot>()->yDestroyPos, 2000.0f);
    }
}

TEST_F(SpawnerTest, ADividerThatCannotStepFillsNothing) {
    Start();
    spawner->CheckRedyLoot();
    for (float divider : {0.0f, -3.0f}) {
        spawner->resSpawnDivider = divider;
        spawner->ResFieldGenerator(1);
        EXPECT_TRUE(Spawned().empty());
    }
    // A step this small would not bring the row height to the top in any practical number of
    // steps, so the row limit ends the loop. The dividers before it left no children, which makes
    // the count exact.
    spawner->resSpawnDivider = 1e-30f;  // bounded instead of never ending
    spawner->ResFieldGenerator(1);
    EXPECT_EQ(Spawned().size(), static_cast<size_t>(Spawner::kMaxFieldRows));
}

TEST_F(SpawnerTest, TheRefillAfterTimeAwayRunsFromTheBottomToTheLowestObject) {
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 5.0f;
    GameData::firstSession = false;
    EventManager::LoadGameEvent(OfflineCalcData{});
    const auto spawned = Spawned();
    // Rows run from -10 to 1995 in steps of 5: 2005 / 5 is 401 steps, hence 402 objects. Unlike
    // the rows of a field, these heights have no random spread.
    ASSERT_EQ(spawned.size(), 402u);
    EXPECT_FLOAT_EQ(spawned.front()->LocalPosition().y, -10.0f);
    EXPECT_FLOAT_EQ(spawned.back()->LocalPosition().y, 1995.0f);
}

TEST_F(SpawnerTest, AChestHoldsTheTruncatedCoinsOfItsGameTime) {
    spawner->lootChestObjects.emplace_back(Template("Chest", LootType::Chest)->GetGameObject()->AddComponent<Drop::Chest>());
    Start();
    for (auto [cps, time, gold] : {std::tuple{12.5, 30.0f, 375.0}, std::tuple{0.9, 1.0f, 0.0}}) {
        GameData::CPS = cps;
        spawner->smallChestGameTime = time;
        EventManager::ChestSpawnEvent();
        // Coins are CPS times game time with the fraction dropped: 12.5 * 30 is 375, while 0.9 * 1
        // gives 0. The first chest is still there in the second round, so back() picks the new
        // one.
        EXPECT_DOUBLE_EQ(Spawned().back()->GetComponent<Drop::Chest>()->goldCount, gold);
    }
}

TEST_F(SpawnerTest, ABoxHoldsOneSpawnListResourceForItsGameTime) {
    auto* boxLoot = Template("ResBox", LootType::ResBox);
    boxLoot->GetGameObject()->AddComponent<Drop::ResBox>();
    spawner->boxWithResources = boxLoot->GetGameObject();
    Start();
    // With a single candidate the random choice is certain. The amount is yield times ladle
    // multiplier times game time: 2 * 1.5 * 30 = 90.
    spawner->CheckRedyLoot();  // only the first resource has appeared
    Res(0)->lootCount = 2.0;
    GameData::LadleMultiplier = 1.5f;
    spawner->resBoxGameTime = 30.0f;
    EventManager::BoxSpawnEvent();
    ASSERT_EQ(Spawned().size(), 1u);
    auto* box = Spawned()[0]->GetComponent<Drop::ResBox>();
    EXPECT_EQ(box->resource.Get(), Res(0));
    EXPECT_EQ(box->resourcesCount, 90);
    spawner->lootSpawnList.clear();  // nothing to put in a box: no box
    EventManager::BoxSpawnEvent();
    EXPECT_EQ(Spawned().size(), 1u);
}

TEST_F(SpawnerTest, ClickBoostResizesOnlyDirectResourceChildren) {
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 1000.0f;
    spawner->ResFieldGenerator(1);
    // The chest is a direct child like the resources and differs from them by its tag, so its
    // collider must keep the size of 1 through the boost.
    auto* chest = engine::GameObject::Create("chest", spawner->GetGameObject());
    chest->SetTag("Chest");
    auto* chestBox = chest->AddComponent<render2d::BoxCollider2D>();
    for (auto* res : Spawned())
        if (res != chest) res->AddComponent<render2d::BoxCollider2D>();
    EventManager::ClickBoostUsedEvent(2.0f, 10.0f);
    for (auto* res : Spawned()) {
        if (res != chest) {
            EXPECT_EQ(res->GetComponent<render2d::BoxCollider2D>()->size.x, 220.0f);
        }
    }
    EXPECT_EQ(chestBox->size.x, 1.0f);
    EventManager::ClickBoostStopEvent();
    for (auto* res : Spawned()) {
        if (res != chest) {
            EXPECT_EQ(res->GetComponent<render2d::BoxCollider2D>()->size.x, 140.0f);
        }
    }
}

TEST_F(SpawnerTest, NoWildFarmFollowsAWildFarmOnScreenOnceItIsGoneOneMay) {
    Booster(LootType::WildFarm, 1.0f);
    Booster(LootType::Magnet, 1.0f);
    Start();
    // Until a wild farm is drawn, then twenty draws with it on screen.
    for (int i = 0; i < 200 && (!spawner->lastSpawnBoost || spawner->lastSpawnBoost->type != LootType::WildFarm); ++i)
        EventManager::BoosterSpawnEvent();
    ASSERT_EQ(spawner->lastSpawnBoost->type, LootType::WildFarm);
    engine::Ref<Drop::Loot> farm = spawner->lastSpawnBoost;
    for (int i = 0; i < 20; ++i) {
        // A draw replaces lastSpawnBoost with the magnet, so the farm is put back each round;
        // otherwise only the first of the twenty draws would follow a wild farm.
        spawner->lastSpawnBoost = farm;
        EventManager::BoosterSpawnEvent();
        EXPECT_EQ(spawner->lastSpawnBoost->type, LootType::Magnet);
    }
    engine::Destroy(farm->GetGameObject());
    // Gives the engine a frame to complete the removal before the next draw.
    Frames(1, 0.0);
    bool farmAgain = false;
    for (int i = 0; i < 200 && !farmAgain; ++i) {
        // Cleared so that no earlier booster can influence the draw; the limit of 200 ends the
        // loop even if a farm never comes.
        spawner->lastSpawnBoost = nullptr;
        EventManager::BoosterSpawnEvent();
        farmAgain = spawner->lastSpawnBoost->type == LootType::WildFarm;
    }
    EXPECT_TRUE(farmAgain);
}

TEST_F(SpawnerTest, OnlyWildFarmChancesSpawnNothingWhileOneIsOnScreenAndItReturns) {
    Booster(LootType::SpeedBooster, 0.0f);  // the click boost's row: never drawn
    Booster(LootType::WildFarm, 5.0f);
    Start();
    EventManager::BoosterSpawnEvent();
    ASSERT_TRUE(spawner->lastSpawnBoost);
    const engine::Ref<Drop::Loot> farm = spawner->lastSpawnBoost;
    EXPECT_EQ(farm->type, LootType::WildFarm);
    const size_t before = Spawned().size();
    // The farm is barred while it is on screen and the other row has chance 0, so no candidate is
    // left and the event must return without spawning.
    EventManager::BoosterSpawnEvent();
    EXPECT_EQ(Spawned().size(), before) << "nothing, not a draw for ever";
    engine::Destroy(farm->GetGameObject());
    Frames(1, 0.0);
    EventManager::BoosterSpawnEvent();
    ASSERT_TRUE(spawner->lastSpawnBoost);
    EXPECT_EQ(spawner->lastSpawnBoost->type, LootType::WildFarm);
}

TEST_F(SpawnerTest, ResourcesOfAGoldBoostAreGoldAndABigChestShowsItsButton) {
    auto* button = engine::GameObject::Create("bigChest");
    button->SetActive(false);
    spawner->bigChestButton = button;
    Start();
    spawner->CheckRedyLoot();
    spawner->resSpawnDivider = 1000.0f;
    // Set before the field is made, because the check expects each resource to be gold from its
    // creation.
    GameData::goldBoosterIsActive = true;
    spawner->ResFieldGenerator(1);
    for (auto* res : Spawned()) EXPECT_TRUE(res->GetComponent<Drop::Loot>()->goldState);
    EventManager::SpawnBigChestEvent();
    EXPECT_TRUE(GameData::bigChestIsSet);
    EXPECT_TRUE(button->ActiveSelf());
}

}  // namespace

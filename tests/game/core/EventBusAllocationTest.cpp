/*
 * Measures that raising events allocates no heap memory once the subscriptions exist. Ten Listener
 * components subscribe in Awake to four events with different argument types, one of them is
 * destroyed, and the test then raises all four 100 times inside a counted window. Arguments and
 * delegates are built before that window and the checks run after it, so their own allocations do
 * not count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "platform/engine/GameObject.h"
#include "tests/fixtures/CountingAllocator.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using testsupport::allocationCount;
using testsupport::countingAllocations;

using Korvel::Delvmar::OfflineCalcData;
using Korvel::Delvmar::Drop::Loot;
using Korvel::Delvmar::Managers::EventManager;

using EventBus = gametest::GameTest;

struct Listener : engine::Component {
    double sum = 0;
    void Awake() override {
        EventManager::LoadGame.Subscribe(this, [this](const OfflineCalcData& ocd) { sum += ocd.deep; });
        EventManager::PickUpResources.Subscribe(this, [this](Loot* res, float ladle) { sum += res->lootCount * ladle; });
        EventManager::BuyDetailPack.Subscribe(this, [this](const std::vector<int32_t>& levels) { sum += levels[0]; });
        EventManager::NotEnoughtMoney.Subscribe(this, [this](double money, const Block<>& ok, const Block<>&) {
            sum += money;
            DelegateUtils::SafeInvoke(ok);
        });
    }
};

TEST_F(EventBus, ARaiseAllocatesNothing) {
    std::vector<Listener*> listeners;
    for (int i = 0; i < 10; ++i) listeners.push_back(engine::GameObject::Create("l")->AddComponent<Listener>());
    engine::Destroy(listeners.back()->GetGameObject());  // one receiver gone: dropped by the raises
    Frames(1, 0.1);
    auto* loot = engine::GameObject::Create("res")->AddComponent<Loot>();
    const OfflineCalcData ocd(0, 2, 0, 0, 0, 0, false, false, {1.0, 2.0}, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0);
    const std::vector<int32_t> levels{1, 0, 0, 0};
    int succeeded = 0;
    const Block<> onSuccess = [&succeeded] { ++succeeded; };
    const Block<> onFail;

    // Shows first that the counter works: 64 characters do not fit a string's internal buffer, so
    // this needs the heap. Without it, a counter that never counts would pass the zero check
    // below.
    countingAllocations = true;
    delete new std::string(64, 'x');
    countingAllocations = false;
    ASSERT_GT(allocationCount.load(), 0);

    allocationCount = 0;
    countingAllocations = true;
    for (int i = 0; i < 100; ++i) {
        EventManager::LoadGameEvent(ocd);
        EventManager::PickUpResourcesEvent(loot);
        EventManager::BuyDetailPackEvent(levels);
        EventManager::NotEnoughtMoneyEvent(1.0, onSuccess, onFail);
    }
    countingAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    // Nine receivers are left and each calls onSuccess once per NotEnoughtMoney raise: 9 * 100 =
    // 900. One listener adds 5 per round: deep 2, loot times ladle 1, level 1 and money 1.
    EXPECT_EQ(succeeded, 900);
    EXPECT_DOUBLE_EQ(listeners.front()->sum, 100 * (2.0 + 1.0 + 1.0 + 1.0));
}

}  // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

// A counting allocator for this test program: counts while a test asks it to.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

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

    counting = true;
    delete new std::string(64, 'x');
    counting = false;
    ASSERT_GT(allocations.load(), 0);

    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        EventManager::LoadGameEvent(ocd);
        EventManager::PickUpResourcesEvent(loot);
        EventManager::BuyDetailPackEvent(levels);
        EventManager::NotEnoughtMoneyEvent(1.0, onSuccess, onFail);
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(succeeded, 900);
    EXPECT_DOUBLE_EQ(listeners.front()->sum, 100 * (2.0 + 1.0 + 1.0 + 1.0));
}

}  // namespace

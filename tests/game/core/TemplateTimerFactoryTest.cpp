/*
 * Checks that a factory component hands out working timers and that the static current factory
 * follows the component's life. Adding the component to a game object makes it current. Timers are
 * then requested with an optional parent, inspected, and in one case driven through pause events
 * and manual frames.
 */
#include <gtest/gtest.h>

#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "game/core/timers/ITimerFactory.h"
#include "game/core/timers/TemplateTimerFactory.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

using TemplateTimerFactoryTest = gametest::GameTest;

TEST_F(TemplateTimerFactoryTest, CountdownsAreNamedListedCopiesAtTheOriginNotStarted) {
    auto* manager = engine::GameObject::Create("TimeManager")->AddComponent<TemplateTimerFactory>();
    ASSERT_EQ(TimerFactory::Current(), manager);
    auto* parent = engine::GameObject::Create("spawner");
    // The parent is moved off the origin so that a child which took over its position would fail
    // the zero checks below.
    parent->SetPosition({5.0f, 7.0f, 0.0f});

    CountdownTimer* top = TimerFactory::Current()->GetEmptyCountdownTimer(nullptr, TimerType::SmallBeamSpawnTimer);
    CountdownTimer* child = TimerFactory::Current()->GetEmptyCountdownTimer(parent, TimerType::ChestSpawnTimer);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(top->GetGameObject()->Parent(), nullptr);
    EXPECT_EQ(top->GetGameObject()->Name(), "SmallBeamSpawnTimer");
    EXPECT_EQ(top->timerType, TimerType::SmallBeamSpawnTimer);
    EXPECT_EQ(child->GetGameObject()->Parent(), parent);
    EXPECT_EQ(child->GetGameObject()->Name(), "ChestSpawnTimer");
    EXPECT_FLOAT_EQ(child->GetGameObject()->Position().x, 0.0f);
    EXPECT_FLOAT_EQ(child->GetGameObject()->Position().y, 0.0f);
    EXPECT_FALSE(top->startTimer || child->startTimer);
    // The list keeps the order of the requests, parented or not.
    ASSERT_EQ(manager->timersList.size(), 2u);
    EXPECT_EQ(manager->timersList[0], top);
    EXPECT_EQ(manager->timersList[1], child);

    // The copies hear the bus themselves.
    child->ResetTimer(1, nullptr);
    Managers::EventManager::GamePausedEvent();
    // Four frames of 0.25 s use up the whole second, so startTimer can still be true only if the
    // pause held the count.
    Frames(4, 0.25);
    EXPECT_TRUE(child->startTimer);
    Managers::EventManager::GameUnpausedEvent();
    // After the resume the same four frames bring the count to zero, which clears startTimer even
    // with a null end action.
    Frames(4, 0.25);
    EXPECT_FALSE(child->startTimer);
}

TEST_F(TemplateTimerFactoryTest, CountupsAreCopiesUnderTheParentAndTheLastManagerServes) {
    auto* first = engine::GameObject::Create("first")->AddComponent<TemplateTimerFactory>();
    auto* second = engine::GameObject::Create("second")->AddComponent<TemplateTimerFactory>();
    EXPECT_EQ(TimerFactory::Current(), second);
    auto* parent = engine::GameObject::Create("garage");
    CountupTimer* up = second->GetEmptyCountupTimer(parent);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->GetGameObject()->Parent(), parent);
    EXPECT_FALSE(up->startTimer);
    EXPECT_EQ(second->GetEmptyCountupTimer(nullptr)->GetGameObject()->Parent(), nullptr);

    // The older factory goes first, to show that only the loss of the current one empties
    // Current().
    engine::DestroyImmediate(first->GetGameObject());
    EXPECT_EQ(TimerFactory::Current(), second);  // not the one that went
    engine::DestroyImmediate(second->GetGameObject());
    EXPECT_EQ(TimerFactory::Current(), nullptr);
}

}  // namespace

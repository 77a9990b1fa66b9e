/*
 * Checks what happens when the player lacks money: each event closes the advert block, logs the
 * missing amount and runs the failure action if there is one, while the retry action is not run.
 */
#include <gtest/gtest.h>

#include "game/core/events/EventManager.h"
#include "game/core/text/DrillFormatter.h"
#include "game/standins/StandInNotEnoughMoney.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

class StandInNotEnoughMoneyTest : public gametest::GameTest {};

TEST_F(StandInNotEnoughMoneyTest, ClosesTheAdvertBlockLogsTheAmountAndFails) {
    engine::GameObject::Create("NotEnoughMoney")->AddComponent<StandInNotEnoughMoney>();
    int closes = 0, fails = 0, retries = 0;
    EventManager::CloseWinAdvBlock.Subscribe([&] { ++closes; });
    engine::LogCapture log;
    EventManager::NotEnoughtMoneyEvent(1250.0, [&] { ++retries; }, [&] { ++fails; });
    EventManager::NotEnoughtMoneyEvent(3.0, [&] { ++retries; }, nullptr);  // no failure action: nothing to run
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(retries, 0);
    // The expected text uses the same formatter, so a change of number format does not break the
    // test.
    EXPECT_TRUE(log.Contains("NotEnoughMoney: " + DrillFormatter::MoneyKFormatter(1250.0) + " missing"));
}

}  // namespace

/*
 * Opens the reward popup with each kind of reward and follows it from the shown elements through
 * the button press to the closing. A press runs the caller's block first; with coins to fly, the
 * popup stays open until the last one has arrived. The fixture loads the shipped configuration
 * before it builds the popup and replaces the advert service with one that answers on demand. Part
 * chests are worked out in two steps: PartChestReward::For splits the levels into parts and gold
 * using the current GameData, and ShowPartChest displays the result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DrillFormatter.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/screens/WorldScreens.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// A missing or empty file makes the parse throw, so the tests fail in SetUp instead of running on
// an empty configuration.
Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Keeps the callback instead of running it; calling asked[i]() plays an advert watched to its end.
class ScriptedAdvert : public IRewardedAdvert {
public:
    std::vector<Block<>> asked;
    void ShowRewardedAdvertWithCallBack(Block<> action) override { asked.push_back(std::move(action)); }
};

class RewardPopup : public gametest::GameTest {
protected:
    RewardPopupParts parts;
    PickUpChestAlert* popup = nullptr;
    ScriptedAdvert advert;
    std::vector<std::string> heard;
    std::vector<double> money;

    void SetUp() override {
        GameTest::SetUp();
        LocalizeAndConfigPas::SetConfigurationFile(ShippedConfig().dump());
        auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
        auto* counter = engine::GameObject::Create("Counter");
        parts = BuildRewardPopup(canvas->GetComponent<ui::RectTransform>(), counter);
        popup = parts.popup;
        popup->advertise = &advert;
        EventManager::GiveMeMoney.Subscribe([this](double m) { money.push_back(m); });
    }
    // A dead handle counts as not shown, so the checks also work on elements that are absent.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->ActiveSelf(); }
    static bool Shown(const engine::Ref<ui::Button>& b) { return b && b->GetGameObject()->ActiveSelf(); }
    // Runs the coins to the counter.
    void LetCoinsFly() { Frames(400, 0.05); }
};

TEST_F(RewardPopup, TheChestTypePicksButtonSizeSpriteAndCoins) {
    struct Case {
        ChestType type;
        bool small, big, usualSize;
        float coins;  // asked of the pack flight (-1: no flight)
    };
    popup->pack1CoinCount = 3, popup->pack2CoinCount = 5, popup->pack3CoinCount = 7;
    // Chests and gold packs share the three counts: small ones fly pack 1, medium ones pack 2 and
    // big ones pack 3. Only the small chest uses the small button, and only the small and medium
    // chests use the smaller picture.
    for (const Case c : {Case{ChestType::SmallChest, true, false, false, 3}, Case{ChestType::MediumChest, false, true, false, 5},
                         Case{ChestType::BigChest, false, true, true, 7}, Case{ChestType::GoldPackSmall, false, true, true, 3},
                         Case{ChestType::GoldPackMedium, false, true, true, 5}, Case{ChestType::GoldPackBig, false, true, true, 7},
                         Case{ChestType::RouletteGold, false, true, true, 0}, Case{ChestType::AdsChest, false, false, true, 0}}) {
        int caught = 0;
        popup->OpenChestWithGold(c.type, false, "120", [&] { ++caught; }, [] {}, "");
        const int type = static_cast<int>(c.type);
        EXPECT_TRUE(popup->IsOpen()) << type;
        EXPECT_EQ(Shown(popup->smallBtnContainer), c.small) << type;
        EXPECT_EQ(Shown(popup->catchButton), c.big) << type;
        const auto size = popup->chestImage->GetGameObject()->GetComponent<ui::RectTransform>()->SizeDelta();
        EXPECT_EQ(size.x, c.usualSize ? popup->usualSize.x : popup->smallChestSize.x) << type;
        EXPECT_EQ(popup->moneyCount->GetText(), "120");
        // The adverts chest shows neither catch button, so there is nothing to press and the
        // remaining checks do not apply.
        if (!c.small && !c.big) continue;
        (c.small ? popup->smallCatchBtn : popup->catchButton)->onClick.Invoke();
        // The block has run within the press, before the coins have landed.
        EXPECT_EQ(caught, 1) << type;
        EXPECT_FALSE(Shown(popup->catchButton));
        if (c.type == ChestType::RouletteGold) {
            EXPECT_FALSE(parts.packCoins->Running()) << "roulette gold flies no coin";
            EXPECT_EQ(parts.packCoins->CoinsOnTheWay(), 0u);
            // With no flight to wait for, the popup closes within the press.
            EXPECT_FALSE(popup->IsOpen());
            continue;
        }
        EXPECT_EQ(parts.packCoins->CoinsOnTheWay(), 1u) << "the first coin leaves within the catch";
        LetCoinsFly();
        // The mover makes one coin more than asked, so a count of 3 spawns 4.
        EXPECT_EQ(parts.packCoins->SpawnedCount(), static_cast<int>(c.coins) + 1) << type;
        EXPECT_FALSE(popup->IsOpen()) << "closed when the coins arrived: " << type;
    }
}

TEST_F(RewardPopup, AReopenedPopupKeepsNoListenerOfTheLastReward) {
    int first = 0, second = 0;
    popup->OpenChestWithGold(ChestType::BigChest, false, "1", [&] { ++first; }, [] {}, "");
    // Opened again without a catch in between: the button must drop the first block, or one press
    // would grant both rewards.
    popup->OpenChestWithGold(ChestType::BigChest, false, "2", [&] { ++second; }, [] {}, "");
    popup->catchButton->onClick.Invoke();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(RewardPopup, TheAdvertVariantShowsCatchLaterAndFliesTwiceTheChestCoins) {
    popup->chestCoinCount = 4;
    int caught = 0, doubled = 0;
    // The blocks are passed in the order plain catch, then advert catch; "50" goes on the catch
    // button and "300" on the advert button.
    popup->OpenChestWithGold(ChestType::SmallChest, true, "50", [&] { ++caught; }, [&] { ++doubled; }, "300");
    EXPECT_FALSE(Shown(popup->smallCatchBtn));
    EXPECT_EQ(popup->goldCountInButton->GetText(), "300");
    EXPECT_EQ(popup->smallCatchText->GetText(), "BTN_CATCH 50");
    // The catch button appears between 0.7 s and 0.9 s after opening, so the advert offer stands
    // alone at first.
    Frames(7, 0.1);
    EXPECT_FALSE(Shown(popup->smallCatchBtn)) << "0.7 s";
    Frames(2, 0.1);
    EXPECT_TRUE(Shown(popup->smallCatchBtn)) << "0.9 s";

    popup->smallAdvBtn->onClick.Invoke();
    ASSERT_EQ(advert.asked.size(), 1u);
    EXPECT_EQ(doubled, 0) << "nothing before the advert completed";
    // Completing the advert runs the second block and not the first, so the player gets one of the
    // two rewards. The coins then come from chestCoins, not from the pack mover used above.
    advert.asked[0]();
    EXPECT_EQ(doubled, 1);
    EXPECT_EQ(caught, 0);
    LetCoinsFly();
    EXPECT_EQ(parts.chestCoins->SpawnedCount(), 9) << "2 x 4 + 1 coins";
    EXPECT_FALSE(popup->IsOpen());
}

TEST_F(RewardPopup, APartChestRaisesPartsOnlyToTheCapAndShowsTheExcessAsGoldWithoutPayingOnCatch) {
    const auto& engine = GameConfigurationManager::Instance().detailData.engine;
    // The cap is the number of engine entries; level n sits at index n - 1, so the last price is
    // at max - 1.
    GameData::maxDetailsLvl = static_cast<int32_t>(engine.size());
    // The cases start as low as max - 2, which must still be at least level 1.
    ASSERT_GT(GameData::maxDetailsLvl, 2);
    const int32_t max = GameData::maxDetailsLvl;
    struct Case {
        std::vector<int32_t> now, add;
        std::array<int32_t, 4> added;
        std::vector<bool> shown;  // elements 0..4
        double gold;
        std::string engineText;
    };
    // As a double, 0.4f lies slightly above 0.4: a price of 1000 gives 400.000006, which truncates
    // to 400. The amount is taken from the price at the cap and does not grow with the excess: one
    // level too many and two too many both pay engineGold.
    const double engineGold = std::trunc(static_cast<double>(0.4f) * engine[static_cast<size_t>(max - 1)].price);
    ASSERT_GT(engineGold, 0);
    // From max - 1, adding 2 would reach max + 1, so one level is added and the other turns to
    // gold. Elements 0 to 3 are the parts and element 4 is the gold. A part with 0 added is
    // hidden, though its text is still set to "+0".
    for (const Case& c : {
             // One level below the cap with +2: one level, the rest as gold.
             Case{{max - 1, 1, 1, 1}, {2, 1, 1, 1}, {1, 1, 1, 1}, {true, true, true, true, true}, engineGold, "+1 BEAM_PRE_LVL"},
             // At the cap already: no level, gold.
             Case{{max, 1, 1, 1}, {2, 1, 1, 1}, {0, 1, 1, 1}, {false, true, true, true, true}, engineGold, "+0 BEAM_PRE_LVL"},
             // Exactly reaching the cap stays a part.
             Case{{max - 2, 1, 1, 1}, {2, 1, 1, 1}, {2, 1, 1, 1}, {true, true, true, true, false}, 0, "+2 BEAM_PRE_LVL"},
             Case{{1, 1, 1, 1}, {2, 2, 2, 2}, {2, 2, 2, 2}, {true, true, true, true, false}, 0, "+2 BEAM_PRE_LVL"}}) {
        // Must come before For, which measures the room up to the cap from these levels.
        GameData::lvlDetails = c.now;
        const PartChestReward reward = PartChestReward::For(c.add);
        EXPECT_EQ(reward.added, c.added);
        EXPECT_EQ(reward.gold, c.gold);
        std::vector<std::string> order;
        // The previous pass left a subscriber holding a reference to its own order list, which no
        // longer exists; it has to go before money can be raised again.
        EventManager::GiveMeMoney.Clear();
        EventManager::GiveMeMoney.Subscribe([&](double m) { order.push_back("gold " + std::to_string(static_cast<long long>(m))); });
        popup->ShowPartChest(reward, [&] { order.push_back("caller"); });
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Shown(popup->elementsInChest[i]), c.shown[i]) << i;
        EXPECT_EQ(popup->lvlTexts[0]->GetText(), c.engineText);
        if (c.gold > 0) {
            EXPECT_EQ(popup->moneyCount->GetText(), DrillFormatter::MoneyKFormatter(c.gold));
        }
        popup->catchButton->onClick.Invoke();
        // Payment and caller write to the same list, so a single "caller" proves both that the
        // block ran once and that no gold was paid.
        EXPECT_EQ(order, (std::vector<std::string>{"caller"})) << "the gold is booked with the purchase, not on catch";
        EXPECT_FALSE(popup->IsOpen());
    }
}

TEST_F(RewardPopup, OnlyThePartChestOpensWithTheOpeningAnimation) {
    render2d::Animator* animator = popup->alertAnimator.Get();
    ASSERT_NE(animator, nullptr) << "the popup root's animator";
    // The animation scales the parent of the inner bar, so the zoom is read there and not on the
    // popup root.
    engine::GameObject* content = popup->innerBar->Parent();
    popup->OpenChestWithGold(ChestType::BigChest, false, "1", [] {}, [] {}, "");
    Frames(2, 0.02);
    EXPECT_EQ(animator->CurrentState(), "Idle") << "a gold reward shows at once";
    EXPECT_FLOAT_EQ(content->LocalScale().x, 1.0f);

    // Levels of 1 under a cap of 10 leave room for the added parts, so this chest holds no gold.
    GameData::maxDetailsLvl = 10;
    GameData::lvlDetails = {1, 1, 1, 1};
    popup->OpenChestWithFullDetails({1, 1, 1, 1}, [] {});
    Frames(2, 0.02);
    EXPECT_EQ(animator->CurrentState(), PickUpChestAlert::kOpenTrigger);
    EXPECT_LT(content->LocalScale().x, 1.0f) << "zooming in";
    // After 0.44 s in total the zoom is over: the animator is back in Idle and the scale must be
    // exactly 1 again.
    Frames(20, 0.02);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(content->LocalScale().x, 1.0f);
}

TEST_F(RewardPopup, TheAdvertButtonFollowsTheAdvertAvailability) {
    // Raised without opening a reward first: the button follows the event from the moment the
    // popup is built.
    EventManager::RewardedAdvertiseStatusEvent(false);
    EXPECT_FALSE(popup->smallAdvBtn->Interactable());
    EventManager::RewardedAdvertiseStatusEvent(true);
    EXPECT_TRUE(popup->smallAdvBtn->Interactable());
}

}  // namespace

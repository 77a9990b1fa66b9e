/*
 * Drives the shop through its buttons, timers and store callbacks, with the store, the adverts and
 * the revenue reporting replaced by recorders. Open() installs a configuration, builds the world
 * screens, takes the shop from them and hooks up the recorders, so a test has to call it before it
 * touches the shop. A purchase or an advert then stays pending in a vector until the test runs its
 * callback, and the events that follow land in the heard list as short strings. Gold amounts
 * depend on the global GameData::CPS, which a test sets before it checks them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/shop/Shop.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// The file is read from the source tree, so the tests follow the configuration that ships. If it
// can't be opened the text stays empty and Json::parse throws, which fails the test at once.
Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

class RecordingAttribution : public IPurchaseAttribution {
public:
    std::vector<std::string> events;
    void RevenueAllEvent(double amount, const std::string& currency) override {
        // Four characters hold an amount below 10 with its cents: to_string(0.99) gives "0.990000"
        // and the cut leaves "0.99". An amount of 10 or more would lose a digit, 12.50 becoming
        // "12.5".
        events.push_back("revenue_all " + std::to_string(amount).substr(0, 4) + " " + currency);
    }
    void UniquePlayerEvent() override { events.push_back("unique_pu"); }
};

// One request the shop made to the store, kept with its three possible answers. The test plays the
// store by calling success, cancel or fail at the moment it wants the answer to come.
struct PendingPurchase {
    Shop::Item item;
    Block<> success, cancel;
    FailBlock fail;
};

class ShopTest : public gametest::GameTest {
protected:
    engine::LogCapture log;
    WorldScreens screens;
    Shop* shop = nullptr;
    RecordingAttribution attribution;
    std::vector<PendingPurchase> purchases;
    std::vector<std::string> heard;
    std::vector<Block<>> adverts;

    void Open(Json config = ShippedConfig()) {
        // The configuration goes in before the build below, so it is already in place when the
        // shop is created.
        LocalizeAndConfigPas::SetConfigurationFile(config.dump());
        screens = BuildWorldScreens(WorldSettings{});
        shop = screens.shop;
        shop->attribution = &attribution;
        // Nothing is answered here, so the shop stays in its waiting state until a test calls one
        // of the stored callbacks.
        shop->purchase = [this](const Shop::Item& item, Block<> s, Block<> c, FailBlock f) {
            purchases.push_back({item, std::move(s), std::move(c), std::move(f)});
        };
        // The action is stored and not run; calling it later plays the part of an advert that was
        // watched.
        EventManager::CallRewardedAdvertWithAction.Subscribe([this](const Block<>& a) { adverts.push_back(a); });
        // The cast drops the fraction, so an entry reads "gold 3600" and not "gold 3600.000000".
        EventManager::GiveMeMoney.Subscribe([this](double m) { heard.push_back("gold " + std::to_string(static_cast<long long>(m))); });
        EventManager::Subscribe.Subscribe([this](bool on) { heard.push_back(on ? "subscribed" : "ended"); });
        EventManager::BuyDetailPack.Subscribe([this](const std::vector<int32_t>& l) { heard.push_back("parts " + std::to_string(l.size())); });
        EventManager::PickUpRoulette.Subscribe([this] { heard.push_back("roulette"); });
        // One short frame lets the components start. Its 0.02 s also comes off timers that are
        // already running, which the save test allows for.
        Frames(1, 0.02);
    }
    // The charge count sets the cap on stacked booster time: 2 charges of 60 s allow 120 s.
    static Json WithRow6(int chargeCount) {
        Json c = ShippedConfig();
        c["Shop"][6]["content"]["charge_count"] = chargeCount;
        return c;
    }
    Json SavedShop() {
        // The order matters: the collection is opened, the save event makes the listeners hand in
        // their data, and only then can the shop's part be read by its key.
        Save::SaveCreator::StartCollection();
        EventManager::SaveGameEvent();
        return Save::SaveCreator::GetReloadData(Shop::kSaveKey);
    }
    // The reward is granted by this press and not by the popup opening, so gold and parts reach
    // the heard list only after it.
    void Catch() { screens.reward.popup->catchButton->onClick.Invoke(); }
};

TEST_F(ShopTest, FirstBoostIsFreeThenForAnAdvertAndStackedTimeIsCapped) {
    Open(WithRow6(2));
    EventManager::RewardedAdvertiseStatusEvent(false);
    EXPECT_TRUE(shop->ladleBoostButton->Interactable()) << "the free activation needs no advert";
    shop->LadlesBoost();
    EXPECT_TRUE(adverts.empty());
    EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 2.0f);
    EXPECT_FLOAT_EQ(shop->ladleBoostTimer->GetTime(), 60.0f);
    EventManager::RewardedAdvertiseStatusEvent(false);
    EXPECT_FALSE(shop->ladleBoostButton->Interactable());

    // Both presses ask for an advert because the free activation is spent, and the time is added
    // only when the stored action runs. The first takes 60 s to 120 s; the second finds the cap
    // and leaves it there.
    for (int i = 0; i < 2; ++i) {
        shop->LadlesBoost();
        ASSERT_EQ(adverts.size(), static_cast<size_t>(i + 1));
        adverts.back()();
    }
    EXPECT_FLOAT_EQ(shop->ladleBoostTimer->GetTime(), 120.0f) << "2 charges of 60 s";
    EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 2.0f) << "not multiplied again while running";

    // A resume's reload while it runs keeps the multiplier it applied.
    OfflineCalcData ocd;
    // The loaded 100 s replace the 120 s that were left. The 110 s run below lies between the two,
    // so the multiplier falls back to 1 only if the loaded time was really taken over.
    ocd.ladleBoostTime = 100;
    shop->Load(ocd);
    EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 2.0f);
    Frames(110, 1.0);
    EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(GameData::LadleMultiplierBoost, 1.0f);
}

TEST_F(ShopTest, TheBoosterButtonPulsesOnlyWhileItWaitsForAPress) {
    Open(WithRow6(2));
    render2d::Animator* animator = shop->ladleBoostAnimator.Get();
    ASSERT_NE(animator, nullptr) << "taken from the booster button";
    screens.shopScreen->SetActive(true);
    // Frames run before the checks, giving the animator time to change state and the scale time to
    // move. Each call therefore uses up 0.26 s of the booster as well.
    const auto expect = [&](bool active, const char* when) {
        Frames(13, 0.02);  // a quarter of a pulse
        EXPECT_EQ(animator->GetBool(Shop::kBoostActiveParameter), active) << when;
        EXPECT_EQ(animator->CurrentState(), active ? "Active" : "Idle") << when;
        const float scale = animator->GetGameObject()->LocalScale().x;
        if (active) EXPECT_GT(scale, 1.03f) << when;
        else EXPECT_FLOAT_EQ(scale, 1.0f) << when;
    };
    expect(true, "free activation ready");
    shop->LadlesBoost();
    expect(false, "while the booster runs");
    // 61 s outlasts the 60 s of a single activation, so the booster is over whatever the earlier
    // frames used.
    Frames(61, 1.0);
    EventManager::RewardedAdvertiseStatusEvent(false);
    expect(false, "booster over, no advert to pay with");
    EventManager::RewardedAdvertiseStatusEvent(true);
    expect(true, "an advert is ready");
}

TEST_F(ShopTest, AdvertAvailabilitySetsTheButtonsAndTheAdvertMark) {
    Open();
    struct Case {
        bool advert, firstCharge;
        double charges;
        bool boost, roulette, mark;
    };
    // The rows follow three rules: the booster button needs an advert or the free charge, the
    // roulette needs an advert, and the mark needs an advert, no free charge and at least one
    // charge left. The second row shows that running out of charges hides the mark but leaves the
    // button usable.
    for (const Case c : {Case{true, false, 2, true, true, true}, Case{true, false, 0, true, true, false},
                         Case{true, true, 2, true, true, false}, Case{false, false, 2, false, false, false},
                         Case{false, true, 2, true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "advert " << c.advert << ", first " << c.firstCharge << ", charges " << c.charges);
        shop->firstBoostCharge = c.firstCharge;
        shop->ladleBoostChargeActual = c.charges;
        EventManager::RewardedAdvertiseStatusEvent(c.advert);
        EXPECT_EQ(shop->ladleBoostButton->Interactable(), c.boost);
        EXPECT_EQ(shop->rouletteBtn->Interactable(), c.roulette);
        EXPECT_EQ(shop->adsLabel->ActiveSelf(), c.mark);
    }
}

TEST_F(ShopTest, PackTextsPricesAndLevels) {
    Json config = ShippedConfig();
    // With a game time of 100 the pack is worth max(CPS, 2) x 100. A CPS of 0.5 is below the floor
    // of 2, so the text reads 200 and not 50.
    config["Shop"][2]["content"]["game_time"] = 100;
    Open(config);
    GameData::CPS = 0.5;
    // Setting CPS alone changes no text; the event makes the shop work out its packs again.
    EventManager::CPSChangedEvent();
    EXPECT_EQ(shop->smallPackCountText->GetText(), "200");
    EXPECT_EQ(GameData::smallGoldPackGoldCount, 200.0);
    EXPECT_EQ(shop->subscribeText->GetText(), "$4.99 SHOP_MONTH");
    EXPECT_EQ(shop->subscribeStateText->GetText(), "SHOP_ON");
    EXPECT_EQ(shop->smallPackPriceText->GetText(), "$0.99");
    EXPECT_EQ(shop->engineLvlBoost->GetText(), "+2 BEAM_PRE_LVL");
    // 15 s is enough for the price passes to finish, and the second 15 s shows that the count then
    // stands still.
    Frames(30, 0.5);
    EXPECT_EQ(shop->PricePassesDone(), Shop::kPricePasses);
    Frames(30, 0.5);
    EXPECT_EQ(shop->PricePassesDone(), Shop::kPricePasses) << "10 passes and no more";
}

TEST_F(ShopTest, SaveRightAfterStartAndTheLoadRules) {
    Open();
    Json saved = SavedShop();
    ASSERT_EQ(saved.size(), 7u) << saved.dump();
    EXPECT_NEAR(saved[4]["lrtdk"].get<double>(), 3600.0, 0.05) << "one frame of the refresh period has run";
    // The value was just checked with a tolerance (3600 - 0.02 is within 0.05), so it is set to
    // the round number and the rest can be compared exactly, order included.
    saved[4]["lrtdk"] = 3600.0;
    EXPECT_EQ(saved, Json::parse(R"([{"sbs":0},{"cddk":0.0},{"lbtdk":0.0},{"lcdk":3.0},{"lrtdk":3600.0},{"fbk":true},{"upp":true}])"))
        << saved.dump();

    OfflineCalcData ocd;
    ocd.chestDelay = 50;
    ocd.ladleChanges = 1;
    ocd.ladleRefreshTime = 0;
    // Starting from 0 charges and loading 1 separates the outcomes: 3 can only come from the
    // refill to the full count, which overrides the loaded charge.
    shop->ladleBoostChargeActual = 0;
    shop->Load(ocd);
    EXPECT_TRUE(log.Contains("Shop"));
    EXPECT_FALSE(shop->chestIsReady);
    EXPECT_DOUBLE_EQ(shop->ladleBoostChargeActual, 3.0) << "a refresh time of 0 refills at once";
    EXPECT_FLOAT_EQ(shop->ladleBoostRefreshTimer->GetTime(), 3600.0f);
    shop->RouletteChest();
    EXPECT_TRUE(adverts.empty()) << "a resting chest shows no advert";
    // 51 s passes the loaded chest delay of 50 s.
    Frames(51, 1.0);
    EXPECT_TRUE(shop->chestIsReady);
    shop->RouletteChest();
    ASSERT_EQ(adverts.size(), 1u);
    // The screen is opened first so that the check below can see the roulette close it.
    screens.shopScreen->SetActive(true);
    adverts[0]();
    EXPECT_EQ(heard.back(), "roulette");
    EXPECT_FALSE(screens.shopScreen->ActiveSelf()) << "the roulette goes to the mine";
    EXPECT_FALSE(shop->chestIsReady);
}

// Raises the scene's first LoadGame in its own start, as the game controller does.
class FirstLoader : public engine::Component {
public:
    void Start() override {
        OfflineCalcData ocd;
        // A delay of 30 s leaves the chest resting. The test reads that from chestIsReady, which
        // would still be true if the shop had missed the event.
        ocd.chestDelay = 30;
        EventManager::LoadGameEvent(ocd);
    }
};

TEST_F(ShopTest, TheShopHearsTheFirstLoadEvenWhenTheGameControllerIsCreatedFirst) {
    // The saved list holds just two entries, at positions 0 and 1, while a full save has seven.
    // Both values still arrive, so entries are found by their key and not by their place.
    Save::SaveCreator::Load(Json{{"save", Json::array({Json{{"SHP", Json::array({Json{{"fbk", false}}, Json{{"upp", false}}})}}})}});
    // This object exists before the shop does, and it raises the load event from its Start. The
    // shop must therefore be listening before that first frame reaches Start.
    engine::GameObject::Create("GameController")->AddComponent<FirstLoader>();
    Open();
    EXPECT_TRUE(log.Contains("Shop"));
    EXPECT_FALSE(shop->chestIsReady);
    EXPECT_FALSE(shop->firstBoostCharge);
    EXPECT_FALSE(GameData::uniqPayUser);
    EXPECT_TRUE(shop->adsLabel->ActiveSelf());
}

TEST_F(ShopTest, ClansOpeningGoesToTheMineAndLegalLinksOpenOnTheHost) {
    Open();
    screens.shopScreen->SetActive(true);
    shop->OnClansShowStateChanged(false);
    EXPECT_TRUE(screens.shopScreen->ActiveSelf());
    shop->OnClansShowStateChanged(true);
    EXPECT_FALSE(screens.shopScreen->ActiveSelf());
    shop->TermsOfUse();
    shop->PrivacyPolicy();
    // The list is read from its end, so links opened earlier do not disturb the check.
    const auto& urls = engine::Application::OpenedUrls();
    ASSERT_GE(urls.size(), 2u);
    EXPECT_EQ(urls[urls.size() - 2], "https://example.org/legal/us/terms");
    EXPECT_EQ(urls.back(), "https://example.org/legal/us/privacy");
}

TEST_F(ShopTest, AShortConfigurationDisablesTheOffersWithOneWarning) {
    Json config = ShippedConfig();
    // The higher row is erased first. Erasing row 5 first would move row 6 down, and the second
    // call would then miss it.
    config["Shop"].erase(6);
    config["Shop"].erase(5);
    config["Shop_items"].erase(4);
    Open(config);
    shop->LadlesBoost();
    shop->BuyGoldPack1();
    shop->Subscribe();
    shop->RouletteChest();
    EXPECT_TRUE(purchases.empty());
    EXPECT_TRUE(adverts.empty());
    EXPECT_FLOAT_EQ(GameData::LadleMultiplier, 1.0f);
    // Reading the same short configuration again must not repeat the warning, so the count below
    // stays at 1.
    shop->SetConfig();
    EXPECT_EQ(log.Count("those offers stay disabled"), 1);
}

TEST_F(ShopTest, PurchasesSendRevenueThenTheFirstPayerOnceAndKeepTheLoaderUpWhileUnderWay) {
    Open();
    shop->BuyGoldPack1();
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_TRUE(GameData::BuyLoad);
    EXPECT_TRUE(shop->saleLoader->ActiveSelf());
    purchases[0].success();
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
    shop->BuyDetailChest();
    purchases[1].success();
    // The first-payer event comes once, after the first revenue entry. The first success clears
    // uniqPayUser, so the second purchase adds revenue only.
    EXPECT_EQ(attribution.events,
              (std::vector<std::string>{"revenue_all 0.99 USD", "unique_pu", "revenue_all 2.99 USD"}));
    EXPECT_FALSE(GameData::uniqPayUser);

    // Cancel and failure only take the loader down; a failure runs the pending request's failure.
    int failed = 0;
    // Registers a request that waits for money: the first callback is for success, the second for
    // failure. It survives the cancelled purchase and is failed by the declined one.
    EventManager::NotEnoughtMoneyEvent(10, [] {}, [&] { ++failed; });
    shop->BuyGoldPack2();
    purchases[2].cancel();
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_EQ(failed, 0);
    shop->BuyGoldPack2();
    purchases[3].fail(-1, "declined");
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_EQ(failed, 1);
    // Still the three entries from the two successful purchases: cancel and failure report no
    // revenue.
    EXPECT_EQ(attribution.events.size(), 3u);
}

TEST_F(ShopTest, AGoldPackGrantsWhatItsTextPromisedAndRunsThePendingRequestOnce) {
    Open();
    GameData::CPS = 0;
    EventManager::CPSChangedEvent();
    // The text is kept from before the purchase, so the popup is compared with what the player saw
    // when buying.
    const std::string promised = shop->smallPackCountText->GetText();
    EXPECT_EQ(promised, "3.6k") << "trunc(max(0, 2) x 1800)";
    int pendingRan = 0;
    EventManager::NotEnoughtMoneyEvent(5, [&] { ++pendingRan; }, [] {});
    shop->BuyGoldPack1();
    purchases[0].success();
    EXPECT_EQ(screens.reward.popup->moneyCount->GetText(), promised);
    Catch();
    EXPECT_EQ(heard, (std::vector<std::string>{"gold 3600"}));
    EXPECT_EQ(pendingRan, 1);
    // 15 s pass between the two rewards, so that the second purchase starts after the first popup
    // has been dealt with.
    Frames(300, 0.05);
    shop->BuyGoldPack1();
    purchases[1].success();
    Catch();
    // The second pack still grants its gold, but the waiting request was dropped once it had run.
    EXPECT_EQ(pendingRan, 1);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ShopTest, SubscriptionOnOffAndNoSecondPurchase) {
    Open();
    // A reset without a subscription still raises the ended event, so listeners have to accept it
    // more than once.
    shop->shopManager->SubscriptionReset();
    EXPECT_EQ(heard.back(), "ended");
    shop->Subscribe();
    ASSERT_EQ(purchases.size(), 1u);
    purchases[0].success();
    EXPECT_TRUE(shop->subscribe);
    EXPECT_EQ(shop->subscribeStateText->GetText(), "SHOP_ACTIVE");
    EXPECT_EQ(heard.back(), "subscribed");
    shop->Subscribe();
    EXPECT_EQ(purchases.size(), 1u) << "no second purchase while subscribed";
    shop->shopManager->SubscriptionReset();
    EXPECT_FALSE(shop->subscribe);
    EXPECT_EQ(shop->subscribeStateText->GetText(), "SHOP_ON");
    // A delivered gold pack leaves the subscription alone.
    shop->shopManager->Purchased(shop->ItemAt(Shop::kSmallPack));
    EXPECT_FALSE(shop->subscribe);
}

TEST_F(ShopTest, AStoreDeliveryWithoutALivePurchaseOpensTheSamePopupOnce) {
    Open();
    // No CPSChangedEvent follows, so the delivery has to use the CPS of the moment: 10 x 28800 s
    // gives the 288000 below.
    GameData::CPS = 10;
    // Delivered after a restart: nothing of this run waits for it.
    shop->shopManager->Purchased(shop->ItemAt(Shop::kBigPack));
    EXPECT_TRUE(screens.reward.popup->IsOpen());
    Catch();
    EXPECT_EQ(heard, (std::vector<std::string>{"gold 288000"}));
    Frames(300, 0.05);
    // A live purchase: the store's report comes first, the purchase's own callback grants.
    shop->BuyDetailChest();
    shop->shopManager->Purchased(shop->ItemAt(Shop::kPartChest));
    // While a purchase is under way, the store's report alone opens nothing. If both paths
    // granted, the chest would be given twice, which the count at the end rules out.
    EXPECT_FALSE(screens.reward.popup->IsOpen());
    purchases[0].success();
    Catch();
    EXPECT_EQ(heard.back(), "parts 4");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "parts 4"), 1);
}

TEST_F(ShopTest, RestoreLogsItsOutcomeAndLeavesBuyLoadAlone) {
    Open();
    shop->RestorePurchase();
    Frames(5, 0.02);
    EXPECT_FALSE(GameData::BuyLoad);
    // Either outcome is accepted: the test fixes that a restore logs its result, not which result
    // it gets.
    EXPECT_TRUE(log.Contains("RESTORE FAILD") || log.Contains("RESTORE PURCHASE"));
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
}

}  // namespace

// The shop's purchases through the real shopping manager and the backend SDK, on the scripted
// store of the Android bridge.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/alerts/AlertScene.h"
#include "game/world/hud/MineHud.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/shop/Shop.h"
#include "platform/sdk/store/ScriptedStore.h"
#include "tests/backend/ovra/OvraHarness.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using sdk::store::ScriptedStore;
using Json = nlohmann::ordered_json;

// Returns the whole file as text. A file that cannot be opened gives an empty string, not an
// error, so a wrong path shows up later, when the configuration is used.
std::string ShippedConfigText() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps the order of the attribution calls by name; the amount and the currency are ignored, so
// these tests say nothing about them.
class RecordingAttribution : public IPurchaseAttribution {
public:
    std::vector<std::string> events;
    void RevenueAllEvent(double, const std::string&) override { events.push_back("revenue_all"); }
    void UniquePlayerEvent() override { events.push_back("unique_pu"); }
};

// Runs the shop on a real backend session with a scripted store behind it. A test sets the store's
// outcomes, calls the shop and lets the session settle, then reads what the game heard, the popup,
// the toasts and the store's call log. The store is declared before the resolver that hands it
// out, so it exists first and is destroyed later.
class GamePurchases : public ovratest::OvraWorld {
protected:
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    sdk::store::ScopedResolver scoped{store};
    WorldScreens screens;
    Shop* shop = nullptr;
    RecordingAttribution attribution;
    std::vector<std::string> heard;

    GamePurchases() {
        // Set in the constructor, which gtest runs before SetUp, so the toast feature is in the
        // list by the time Start builds the framework.
        extraFeatures = [](ovratest::FeatureList& list, IAppEvents&) { list.push_back(std::make_unique<NotificationsFeature>()); };
    }
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        // Without the feature the result is empty, the same as when no toast was queued.
        if (auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>())
            for (const auto& n : toasts->Queue()) texts.push_back(n.message);
        return texts;
    }

    void SetUp() override {
        OvraWorld::SetUp();
        gametest::ResetGameStatics();
        // The shipped configuration is loaded after the statics are reset, so the tests use the
        // real packs, prices and part levels.
        LocalizeAndConfigPas::SetConfigurationFile(ShippedConfigText());
    }
    void TearDown() override {
        OvraWorld::TearDown();
        gametest::ResetGameStatics();
    }
    // The listeners are attached before the screens are built, because the shop reports the ended
    // subscription while it starts and that must be heard. Whatever the store should deliver at
    // start has to be scripted before this call.
    void OpenShop() {
        ASSERT_TRUE(Start().ok);
        EventManager::GiveMeMoney.Subscribe([this](double m) { heard.push_back("gold " + std::to_string(static_cast<long long>(m))); });
        EventManager::Subscribe.Subscribe([this](bool on) { heard.push_back(on ? "subscribed" : "ended"); });
        screens = BuildWorldScreens(WorldSettings{});
        shop = screens.shop;
        shop->attribution = &attribution;
        session->Settle(5);
    }
    PickUpChestAlert* Popup() const { return screens.reward.popup; }
    void Catch() {
        Popup()->catchButton->onClick.Invoke();
        session->Settle(200);  // the coins arrive
    }
    int Purchases(const std::string& call) const {
        // Compares the whole logged call, product included, as in "purchaseInApp
        // gold_pack_medium".
        return static_cast<int>(std::count(store->calls.begin(), store->calls.end(), call));
    }
};

TEST_F(GamePurchases, FirstPurchaseSendsTheFirstPayerEventAndAGoldPackGrantsItsPromise) {
    OpenShop();
    ASSERT_NE(shop->shopManager, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"ended"})) << "the subscription reads as ended at start";
    shop->BuyGoldPack1();
    // The flag is up as soon as the purchase is asked for and comes down once the store's answer
    // has been handled.
    EXPECT_TRUE(GameData::BuyLoad);
    session->Settle(5);
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
    ASSERT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(Popup()->moneyCount->GetText(), "3.6k") << "CPS 0: the pack's text, 2 x 1800";
    Catch();
    shop->BuyGoldPack1();
    session->Settle(5);
    Catch();
    // The second purchase adds revenue_all alone: unique_pu belongs to the first payment.
    EXPECT_EQ(attribution.events, (std::vector<std::string>{"revenue_all", "unique_pu", "revenue_all"}));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "gold 3600"), 2) << "one grant per purchase";
}

TEST_F(GamePurchases, CancelAndFailureOnlyTakeTheLoaderDownAndFailureRunsThePendingRequest) {
    OpenShop();
    int failed = 0;
    // This request for money stays open through both purchases. The cancel leaves it waiting, and
    // the failure runs its second callback.
    EventManager::NotEnoughtMoneyEvent(10, [] {}, [&] { ++failed; });
    store->outcomes["gold_pack_medium"] = ScriptedStore::Outcome::Cancel;
    shop->BuyGoldPack2();
    session->Settle(5);
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
    EXPECT_EQ(failed, 0);
    store->outcomes["gold_pack_medium"] = ScriptedStore::Outcome::Fail;
    shop->BuyGoldPack2();
    session->Settle(5);
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(attribution.events.empty());
    EXPECT_FALSE(Popup()->IsOpen());
}

TEST_F(GamePurchases, TheSubscriptionIsBoughtOnceAndEndsAtTheNextStart) {
    OpenShop();
    shop->Subscribe();
    session->Settle(5);
    EXPECT_TRUE(shop->subscribe);
    EXPECT_EQ(heard.back(), "subscribed");
    shop->Subscribe();
    session->Settle(5);
    int subscriptionCalls = 0;
    // Matched by part of the text, so the count covers any subscription purchase, whatever else
    // the entry holds. The second Subscribe must not reach the store.
    for (const auto& call : store->calls)
        if (call.find("purchaseSubscription") != std::string::npos) ++subscriptionCalls;
    EXPECT_EQ(subscriptionCalls, 1);
}

TEST_F(GamePurchases, AGoldPackPendingAtTheNextStartIsGrantedOnce) {
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold_pack_small";
    // Must be set before OpenShop, since the store hands over pending purchases as it initialises.
    store->pendingAtInit = {record};
    store->records["gold_pack_small"] = record;
    OpenShop();
    session->Settle(10);
    ASSERT_TRUE(Popup()->IsOpen()) << "the delivered pack opens the popup";
    Catch();
    // Time for a second delivery to show itself: the popup must stay closed and the gold must be
    // heard once.
    session->Settle(20);
    EXPECT_FALSE(Popup()->IsOpen());
    EXPECT_EQ(heard, (std::vector<std::string>{"ended", "gold 3600"}));
}

TEST_F(GamePurchases, RestoreHidesTheLoaderWhateverTheOutcome) {
    OpenShop();
    shop->RestorePurchase();
    session->Settle(10);
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
    // This store cannot restore: the failure is logged.
    EXPECT_TRUE(log.Contains("RESTORE FAILD"));
    EXPECT_FALSE(log.Contains("RESTORE PURCHASE"));
    EXPECT_FALSE(GameData::BuyLoad);
}

TEST_F(GamePurchases, APaidPackIsBookedAtTheSuccessAndTheCatchAddsNothing) {
    OpenShop();
    shop->BuyGoldPack1();
    session->Settle(5);
    ASSERT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(heard, (std::vector<std::string>{"ended", "gold 3600"})) << "booked before anyone catches";
    Catch();
    EXPECT_EQ(heard, (std::vector<std::string>{"ended", "gold 3600"})) << "the popup only shows it";
}

TEST_F(GamePurchases, APartChestOnAPartOneBelowTheCapRaisesItToTheCapAndPaysTheExcessOnlyAsGold) {
    OpenShop();
    const auto& engine = GameConfigurationManager::Instance().detailData.engine;
    GameData::maxDetailsLvl = static_cast<int32_t>(engine.size());
    const int32_t max = GameData::maxDetailsLvl;
    // The engine stands one level below the cap and the chest brings two, so one level is applied
    // and one is left over to be paid in gold. The other parts start at 1 and take their level in
    // full.
    GameData::lvlDetails = {max - 1, 1, 1, 1};
    shop->detailLvls = {2, 1, 1, 1};
    std::vector<int32_t> sent;
    EventManager::BuyDetailPack.Subscribe([&](const std::vector<int32_t>& levels) { sent = levels; });
    shop->BuyDetailChest();
    session->Settle(5);
    ASSERT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(sent, (std::vector<int32_t>{1, 1, 1, 1})) << "the engine only up to the cap";
    // The factor is a float widened to double, slightly above 0.4, and the expected sum has to be
    // worked out the same way. For a price of 1000000000 it gives 400000005, where a plain 0.4
    // would give 400000000.
    const auto gold = static_cast<long long>(std::trunc(static_cast<double>(0.4f) * engine.back().price));
    ASSERT_GT(gold, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"ended", "gold " + std::to_string(gold)}));
    // Emptied so that a second event sent by the catch would be seen.
    sent.clear();
    Popup()->catchButton->onClick.Invoke();
    session->Settle(5);
    EXPECT_TRUE(sent.empty()) << "the catch books nothing more";
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(GamePurchases, AStoreThatNeverAnswersReleasesTheShopAndItsLateAnswerIsGrantedOnce) {
    OpenShop();
    shop->storeTimeoutSeconds = 2.0f;
    // The store takes the request and keeps silent until ReportPurchase is called below.
    store->outcomes["gold_pack_small"] = ScriptedStore::Outcome::Hold;
    shop->BuyGoldPack1();
    session->Settle(20);
    EXPECT_TRUE(GameData::BuyLoad) << "still waiting within the time-out";
    // Now the two seconds have passed: the shop gives up waiting, takes the loader down and tells
    // the player with a toast.
    session->Settle(200);
    EXPECT_FALSE(GameData::BuyLoad);
    EXPECT_FALSE(shop->saleLoader->ActiveSelf());
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"SHOP_PAY_NO_ANSWER"}));
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold_pack_small";
    // The answer arrives after the shop stopped waiting. It is still granted, as the player has
    // paid, and the catch must not add a second grant.
    store->ReportPurchase(record);
    session->Settle(10);
    EXPECT_TRUE(Popup()->IsOpen());
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "gold 3600"), 1);
    Catch();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "gold 3600"), 1);
}

TEST_F(GamePurchases, APaymentThatFailsOrIsCancelledAndARestoreSayWhatHappened) {
    OpenShop();
    store->outcomes["gold_pack_big"] = ScriptedStore::Outcome::Cancel;
    shop->BuyGoldPack3();
    session->Settle(5);
    // The same pack again with another outcome: this works because the cancel has already released
    // the shop for a new purchase.
    store->outcomes["gold_pack_big"] = ScriptedStore::Outcome::Fail;
    shop->BuyGoldPack3();
    session->Settle(5);
    shop->RestorePurchase();
    session->Settle(5);
    // The failure also gets the shopping manager's own warning.
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"SHOP_PAY_CANCELED", "DOZA_INIT_ERROR_TITLE", "SHOP_PAY_FAILED",
                                                  "SHOP_RESTORE_FAILED"}));
}

TEST_F(GamePurchases, ASubscribersRowShowsActiveWithoutABuyButton) {
    OpenShop();
    ASSERT_TRUE(shop->subscribeBuyButton);
    EXPECT_TRUE(shop->subscribeBuyButton->ActiveSelf());
    shop->Subscribe();
    session->Settle(5);
    EXPECT_EQ(shop->subscribeStateText->GetText(), "SHOP_ACTIVE");
    EXPECT_FALSE(shop->subscribeBuyButton->ActiveSelf());
    // Called directly to end the subscription, which brings the buy button back.
    shop->SubscribeIsEnd();
    EXPECT_TRUE(shop->subscribeBuyButton->ActiveSelf());
}

TEST_F(GamePurchases, ATapOnAPackOfTheMoneyWindowBuysItThroughTheShopAndTheRequestGoesOn) {
    OpenShop();
    // Built after OpenShop, because the alerts take a button of the shop that it creates.
    const GameAlerts alerts = BuildGameAlerts(true, MineHud{}, shop->goToMineButton.Get());
    ASSERT_NE(alerts.packButtons[1], nullptr);
    int paid = 0;
    // No failure callback is given; the first callback counts how often the request is carried on.
    EventManager::NotEnoughtMoneyEvent(5000, [&] { ++paid; }, nullptr);
    ASSERT_TRUE(alerts.notEnoughMoneyScreen->ActiveSelf());
    EXPECT_EQ(alerts.controller->packPriceTexts[1]->GetText(), shop->ItemAt(Shop::kMediumPack)->LocalizedPrice());
    // Rules out a match between two empty strings in the check above.
    EXPECT_FALSE(alerts.controller->packPriceTexts[1]->GetText().empty());
    alerts.packButtons[1]->onClick.Invoke();
    EXPECT_FALSE(alerts.notEnoughMoneyScreen->ActiveSelf()) << "the popup shows under it otherwise";
    // The store is called within the tap itself, before the session runs on, and once only.
    EXPECT_EQ(Purchases("purchaseInApp gold_pack_medium"), 1);
    session->Settle(5);
    ASSERT_TRUE(Popup()->IsOpen());
    Catch();
    EXPECT_EQ(paid, 1) << "the waiting request goes on once";
}

}  // namespace

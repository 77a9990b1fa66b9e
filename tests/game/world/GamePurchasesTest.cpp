// The shop's purchases through the real shopping manager and the backend SDK, on the scripted
// store of the Android bridge.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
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

std::string ShippedConfigText() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RecordingAttribution : public IPurchaseAttribution {
public:
    std::vector<std::string> events;
    void RevenueAllEvent(double, const std::string&) override { events.push_back("revenue_all"); }
    void UniquePlayerEvent() override { events.push_back("unique_pu"); }
};

class GamePurchases : public ovratest::OvraWorld {
protected:
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    sdk::store::ScopedResolver scoped{store};
    WorldScreens screens;
    Shop* shop = nullptr;
    RecordingAttribution attribution;
    std::vector<std::string> heard;

    void SetUp() override {
        OvraWorld::SetUp();
        gametest::ResetGameStatics();
        LocalizeAndConfigPas::SetConfigurationFile(ShippedConfigText());
    }
    void TearDown() override {
        OvraWorld::TearDown();
        gametest::ResetGameStatics();
    }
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
        return static_cast<int>(std::count(store->calls.begin(), store->calls.end(), call));
    }
};

TEST_F(GamePurchases, FirstPurchaseSendsTheFirstPayerEventAndAGoldPackGrantsItsPromise) {
    OpenShop();
    ASSERT_NE(shop->shopManager, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"ended"})) << "the subscription reads as ended at start";
    shop->BuyGoldPack1();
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
    EXPECT_EQ(attribution.events, (std::vector<std::string>{"revenue_all", "unique_pu", "revenue_all"}));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "gold 3600"), 2) << "one grant per purchase";
}

TEST_F(GamePurchases, CancelAndFailureOnlyTakeTheLoaderDownAndFailureRunsThePendingRequest) {
    OpenShop();
    int failed = 0;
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
    for (const auto& call : store->calls)
        if (call.find("purchaseSubscription") != std::string::npos) ++subscriptionCalls;
    EXPECT_EQ(subscriptionCalls, 1);
}

TEST_F(GamePurchases, AGoldPackPendingAtTheNextStartIsGrantedOnce) {
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold_pack_small";
    store->pendingAtInit = {record};
    store->records["gold_pack_small"] = record;
    OpenShop();
    session->Settle(10);
    ASSERT_TRUE(Popup()->IsOpen()) << "the delivered pack opens the popup";
    Catch();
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

}  // namespace

/*
 * Drives the purchase operations of the OVRA facade against a scripted store. A test starts the
 * SDK, registers its items with InitializePurchases and then buys, validates or asks for prices,
 * while the store records its calls and plays the outcome it was told to. Heard collects the
 * global and the item callbacks in one list, so their relative order can be checked. Callbacks
 * come back through the main queue, which is why most steps settle the session before they
 * compare. The expected codes and texts are part of what callers see and are compared literally.
 */
#include <thread>

#include "backend/ovra/Purchases.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/store/ScriptedStore.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using Korvel::OVRA::Modules::Purchasing::AndroidPurchaseAnswer;
using Korvel::OVRA::Modules::Purchasing::PurchaseAnswer;
using Korvel::OVRA::Modules::Purchasing::PurchaseOVRAItem;
using sdk::store::ScriptedStore;
using Item = std::shared_ptr<PurchaseOVRAItem>;

// Returns a shared item because the SDK works on the same object: localized prices it fills in
// later are read through the test's own pointer.
Item MakeItem(const Json& row) { return std::make_shared<PurchaseOVRAItem>(row, "1", "USD"); }

// Every outcome in the order it was heard: "global success gold", "item fail 8 Failed with ...".
struct Heard {
    // One list for all callbacks. They capture this, so a Heard has to outlive whatever still
    // holds them; as a fixture member it lives as long as the test.
    std::vector<std::string> lines;
    Korvel::OVRA::Utils::PurchasesGlobalBlock Global(const std::string& kind) {
        return [this, kind](const std::string& id, int64_t code, const std::optional<std::string>& message) {
            // An absent message is written as "null", which keeps it apart from an empty one.
            lines.push_back("global " + kind + " " + id + " " + std::to_string(code) + " " + message.value_or("null"));
        };
    }
    Korvel::OVRA::Utils::PurchaseAnswerBlock Success() {
        return [this](std::shared_ptr<const PurchaseAnswer> answer) {
            // Signature and response data exist only on the Android answer; any other kind is
            // written as "?" and fails the comparison.
            auto android = std::dynamic_pointer_cast<const AndroidPurchaseAnswer>(answer);
            lines.push_back("item success " + (android ? android->signature + " " + android->responseData : "?"));
        };
    }
    Block<> Cancel() {
        return [this] { lines.push_back("item cancel"); };
    }
    FailBlock Fail() {
        return [this](int64_t code, const std::string& message) {
            lines.push_back("item fail " + std::to_string(code) + " " + message);
        };
    }
};

class OvraPurchases : public OvraWorld {
protected:
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    // Offers the store to the SDK for as long as this object lives. It is optional so that a test
    // can take the resolver away and put it back.
    std::optional<sdk::store::ScopedResolver> scoped{std::in_place, store};
    // The three items take different paths. Type 0 is confirmed with the store after the purchase,
    // type 1 is not, and type 2 is bought as a subscription. Gold alone has an iap_android id, and
    // monthly has no default price.
    Item gold = MakeItem({{"product_type", 0}, {"iap", "gold_1"}, {"iap_android", "gold_1_android"},
                          {"equivalent", 0.99}, {"default_price", "$0.99"}});
    Item chest = MakeItem({{"product_type", 1}, {"iap", "chest"}, {"equivalent", 2.99}, {"default_price", "$2.99"}});
    Item monthly = MakeItem({{"product_type", 2}, {"iap", "monthly"}, {"equivalent", 4.99}});
    Heard heard;

    void TearDown() override {
        // The store's own threads have to end before the base class takes down the session they
        // report to.
        store->Join();
        OvraWorld::TearDown();
    }
    // Started SDK, initialised purchases with the global observer set.
    void Ready(bool observe = true) {
        // A failed ASSERT leaves only this helper; the calling test body goes on after it.
        ASSERT_TRUE(Start().ok);
        bool ready = false;
        OVRA::InitializePurchases({gold, chest, monthly}, [&] { ready = true; }, heard.Fail());
        ASSERT_TRUE(session->FramesUntil([&] { return ready; }));
        // Set after the initialisation has succeeded, so a purchase made earlier is heard by the
        // item's callbacks alone.
        if (observe) OVRA::SetGlobalValidationObserver(heard.Global("success"), heard.Global("cancel"), heard.Global("fail"));
    }
    void Buy(const Item& item) {
        OVRA::BuyProduct(item, heard.Success(), heard.Cancel(), heard.Fail());
        // Pumps the session so that the outcome is in heard.lines when Buy returns.
        session->Settle(3);
    }
};

TEST_F(OvraPurchases, TheStoreIdIsIapAndroidElseIapAndTheGlobalObserverHearsFirst) {
    Ready();
    EXPECT_EQ(store->initKey, "store-key-1");
    Buy(gold);
    Buy(chest);
    // Gold goes to the store under iap_android. Chest has none and falls back to iap, and it gets
    // no "confirm" call.
    EXPECT_EQ(store->calls, (std::vector<std::string>{"init", "purchaseInApp gold_1_android", "confirm gold_1_android",
                                                      "purchaseInApp chest"}));
    EXPECT_EQ(heard.lines, (std::vector<std::string>{
                               "global success gold_1_android -1 null",
                               "item success sig-1 {\"orderId\":\"order-1\",\"productId\":\"gold_1_android\"}",
                               "global success chest -1 null",
                               "item success sig-2 {\"orderId\":\"order-2\",\"productId\":\"chest\"}"}));
    // The purchases fed the "equivalent" values 0.99 and 2.99 to the Manager, which keeps the
    // larger.
    EXPECT_DOUBLE_EQ(Manager()->MaxPurchasedPrice(), 2.99);
}

TEST_F(OvraPurchases, FailuresCarryTheirCodesAndTexts) {
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> lines;
    };
    ASSERT_TRUE(Start().ok);
    Item unknown = MakeItem({{"iap", "gold_9"}});
    // The cases run in this order on one session and build on each other: "init" makes the later
    // ones possible, and confirms = false from "not confirmed" is still in force when the chest is
    // bought again, which proves that it needs no confirmation. Moving a case changes what the
    // following ones expect.
    const Case cases[] = {
        {"before init", [&] { Buy(gold); },
         {"item fail 5 Need to call Initialize() before calling another methods"}},
        {"prices before init", [&] { OVRA::GetPurchaseItemsPrices(nullptr, heard.Fail()); },
         {"item fail 5 Need to call Initialize() before calling another methods"}},
        {"init", [&] {
             bool ready = false;
             OVRA::InitializePurchases({gold, chest, monthly}, [&] { ready = true; }, heard.Fail());
             session->FramesUntil([&] { return ready; });
             OVRA::SetGlobalValidationObserver(heard.Global("success"), heard.Global("cancel"), heard.Global("fail"));
         }, {}},
        {"no view", [&] { Buy(unknown); }, {"item fail 8 There is no active and available product with: gold_9"}},
        {"store failure", [&] { store->outcomes["chest"] = ScriptedStore::Outcome::Fail; Buy(chest); },
         {"global fail chest 8 Failed with reason: declined", "item fail 8 Failed with reason: declined"}},
        {"cancel", [&] { store->outcomes["chest"] = ScriptedStore::Outcome::Cancel; Buy(chest); },
         {"global cancel chest -1 null", "item cancel"}},
        {"not confirmed", [&] { store->confirms = false; Buy(gold); },
         {"global fail gold_1_android 9 Product gold_1_android not confirmed",
          "item fail 9 The store did not confirm the purchase."}},
        {"a non-consumable needs no confirmation", [&] { store->outcomes["chest"] = ScriptedStore::Outcome::Buy; Buy(chest); },
         {"global success chest -1 null", "item success sig-2 {\"orderId\":\"order-2\",\"productId\":\"chest\"}"}},
        {"prices", [&] { store->pricesSucceed = false; OVRA::GetPurchaseItemsPrices(nullptr, heard.Fail()); session->Settle(3); },
         {"item fail 15 Purchase update failed"}},
        {"restore", [&] { OVRA::RestorePurchases([&] { heard.lines.push_back("restored"); }, heard.Fail()); },
         {"item fail 7 Restoring purchases is not supported here."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, while the state of the store and the SDK is carried over on
        // purpose.
        heard.lines.clear();
        c.act();
        EXPECT_EQ(heard.lines, c.lines);
    }
    // One confirmation request in all: the purchase of gold before the initialisation never
    // reached the store.
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "confirm gold_1_android"), 1);
}

TEST_F(OvraPurchases, InitializeFailsWithFiveWithoutAResolverOrWhenTheStoreRefusesAndIsSilentTheSecondTime) {
    ASSERT_TRUE(Start().ok);
    std::vector<std::string> outcomes;
    auto init = [&] {
        OVRA::InitializePurchases({gold}, [&] { outcomes.push_back("ok"); },
                                  [&](int64_t code, const std::string& m) { outcomes.push_back(std::to_string(code) + " " + m); });
        session->Settle(3);
    };
    // Without the scoped resolver there is no store to ask, which gives the first of the two
    // failures with code 5.
    scoped.reset();
    init();
    // Now a resolver is there but the store refuses. The code is the same, so only the text tells
    // the two apart.
    store->initSucceeds = false;
    scoped.emplace(store);
    init();
    // Neither failure blocks a later attempt. The call after the successful one triggers no
    // callback, so four calls leave three outcomes.
    store->initSucceeds = true;
    init();
    init();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"5 The activity offers no purchase resolver.",
                                                  "5 Native purchases initialization failed.", "ok"}));
}

TEST_F(OvraPurchases, PendingPurchasesWaitForTheHandlerAndAreReportedAtOnceAfterIt) {
    auto kept = std::make_shared<sdk::store::ProductRecord>();
    kept->sku = "gold_1_android";
    // Put in place before Ready, because the store hands over its pending purchases during
    // initialisation.
    store->pendingAtInit = {kept};
    Ready();
    // PendingProducts belongs to the Android module, so the general module pointer has to be cast
    // first.
    auto* module = dynamic_cast<Korvel::OVRA::Modules::Purchasing::AndroidPurchasesModule*>(Manager()->PurchasesModule());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->PendingProducts().size(), 1u);
    std::vector<std::string> pending;
    OVRA::ProcessPendingProducts([&](const std::string& id, int64_t code, const std::optional<std::string>&) {
        pending.push_back(id + " " + std::to_string(code));
    }, nullptr);
    // Compared without pumping a frame: products held back are passed to the handler inside the
    // ProcessPendingProducts call.
    EXPECT_EQ(pending, (std::vector<std::string>{"gold_1_android -1"}));
    auto late = std::make_shared<sdk::store::ProductRecord>();
    late->sku = "chest";
    // With the handler in place a new purchase goes straight to it and is not kept, so the pending
    // list stays empty.
    store->ReportPurchase(late);
    session->Settle(2);
    EXPECT_EQ(pending, (std::vector<std::string>{"gold_1_android -1", "chest -1"}));
    EXPECT_TRUE(module->PendingProducts().empty());
    // A pending purchase is not a finished one; the global observer hears of it only once
    // ValidatePurchase has completed it.
    EXPECT_TRUE(heard.lines.empty());

    // Completing a pending purchase reaches the global observer.
    std::vector<std::string> failures;
    auto failed = [&](int64_t code, const std::string& m) { failures.push_back(std::to_string(code) + " " + m); };
    OVRA::ValidatePurchase(chest, failed);
    session->Settle(2);
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"global success chest -1 null"}));
    // The chest is still a registered item but the store has no record of it any more. The item
    // "other" was never registered. Both fail with code 9 and differ in the text.
    store->records.clear();
    OVRA::ValidatePurchase(chest, failed);
    OVRA::ValidatePurchase(MakeItem({{"iap", "other"}}), failed);
    session->Settle(2);
    EXPECT_EQ(failures, (std::vector<std::string>{"9 There is no ShopItem with the same product_id",
                                                  "9 There is no Product with the same product_id"}));
}

TEST_F(OvraPurchases, APendingPurchaseIsCompletedUnderTheItemsStoreId) {
    // The store's record names the product by another id than the item's store id.
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold_1";
    record->productType = 0;
    // The record is filed under the item's store id while its sku says "gold_1". Looking it up,
    // confirming and reporting must all use gold_1_android, or the purchase would not be matched
    // to its item.
    store->records["gold_1_android"] = record;
    Ready();
    std::vector<std::string> failures;
    OVRA::ValidatePurchase(gold, [&](int64_t code, const std::string& m) { failures.push_back(std::to_string(code) + " " + m); });
    session->Settle(2);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(heard.lines, (std::vector<std::string>{"global success gold_1_android -1 null"}));
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "confirm gold_1_android"), 1);
}

TEST_F(OvraPurchases, EveryFacadeOperationBeforeStartFailsWithCodeOne) {
    // Each entry passes on only the failure callback and null for the others, so the refusal must
    // not depend on them.
    const struct {
        const char* name;
        std::function<void(FailBlock)> call;
    } cases[] = {
        {"initialize", [&](FailBlock f) { OVRA::InitializePurchases({gold}, nullptr, std::move(f)); }},
        {"prices", [&](FailBlock f) { OVRA::GetPurchaseItemsPrices(nullptr, std::move(f)); }},
        {"buy", [&](FailBlock f) { OVRA::BuyProduct(gold, nullptr, nullptr, std::move(f)); }},
        {"pending", [&](FailBlock f) { OVRA::ProcessPendingProducts(nullptr, std::move(f)); }},
        {"restore", [&](FailBlock f) { OVRA::RestorePurchases(nullptr, std::move(f)); }},
    };
    // This test never calls Start; the check makes sure that no earlier test has left the SDK
    // running.
    ASSERT_FALSE(OVRA::IsStarted());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> failures;
        c.call([&](int64_t code, const std::string& m) { failures.push_back(std::to_string(code) + " " + m); });
        // No frame is pumped, so the refusal has to come within the call, and exactly once.
        EXPECT_EQ(failures, std::vector<std::string>{
                                "1 OVRA is not started yet. Call Start() before any other OVRA calls."});
    }
    // The refusal came before the store was asked for anything, even for "init".
    EXPECT_TRUE(store->calls.empty());
}

TEST_F(OvraPurchases, PricesFillInAndASubscriptionReplacesTheActiveOnes) {
    Ready();
    // Until prices are fetched an item shows its default_price, or an empty text if it has none,
    // as monthly does.
    EXPECT_EQ(gold->LocalizedPrice(), "$0.99");
    EXPECT_EQ(monthly->LocalizedPrice(), "");
    // The store knows a price for gold alone, yet the callback still gets all three registered
    // items.
    store->prices["gold_1_android"] = {"EUR", "0,99 €", "Gold"};
    std::vector<size_t> got;
    OVRA::GetPurchaseItemsPrices([&](const auto& items) { got.push_back(items.size()); }, nullptr);
    session->Settle(3);
    EXPECT_EQ(got, std::vector<size_t>{3});
    EXPECT_EQ(gold->LocalizedPrice(), "0,99 €");
    EXPECT_EQ(gold->localizedCurrency, "EUR");

    store->activeSubscriptions = {"weekly", "yearly"};
    Buy(monthly);
    // The subscriptions that are active at the time of the purchase go along with it, so that the
    // new one replaces them.
    EXPECT_EQ(store->calls.back(), "purchaseSubscription [weekly,yearly] monthly");
    EXPECT_EQ(heard.lines.front(), "global success monthly -1 null");
}

TEST_F(OvraPurchases, ACallbackFromAnotherThreadRunsOnlyWhenTheMainQueueIsPumped) {
    Ready();
    // Switched on after Ready, so the initialisation is not affected and only the purchase reports
    // from another thread.
    store->fromOtherThread = true;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    OVRA::BuyProduct(gold, [&](auto) { ranOn = std::this_thread::get_id(); }, nullptr, nullptr);
    // Waits for the store's thread without pumping the queue. The outcome has been delivered by
    // now but must still be waiting, as the next two checks show.
    store->Join();
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_GT(engine::MainThreadQueue::Main().PendingCount(), 0u);
    session->Settle(2);
    EXPECT_EQ(ranOn, mainThread);
    // The single line is the global success; this purchase's own callback notes its thread and
    // writes nothing to the list.
    EXPECT_EQ(heard.lines.size(), 1u);
}

}  // namespace
}  // namespace ovratest

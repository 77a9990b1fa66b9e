/*
 * Runs the desktop store's simulated purchases against a catalog and a records file in a scratch
 * folder. Time passes only through Update, so the tests call it to end a purchase and pump it once
 * with 0 before they look at a callback's answer. Calling Open again stands for quitting and
 * restarting: it builds a new store and listener over the same files, so what the new listener
 * hears comes from the records. Consumables stay recorded until they are confirmed, while
 * subscriptions stay owned and are reported at each start. The later tests plant damaged, linked
 * or full records before such a restart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/sdk/store/DesktopStore.h"
#include "tests/framework/ScratchDir.h"

namespace {

using namespace sdk::store;
namespace fs = std::filesystem;

// A shop item that joins what the store passes to update into one string, so a single comparison
// covers currency, price and title.
struct View : IShopItem {
    View(std::string id, int type) : id(std::move(id)), type(type) {}
    std::string id;
    int type;
    std::string price;
    std::string getInAppId() override { return id; }
    int getProductType() override { return type; }
    void update(const std::string& currency, const std::string& p, const std::string& title) override {
        price = currency + " " + p + " " + title;
    }
};

// Writes down the outcomes in the order they arrive. The products are kept as well, because
// confirming a purchase later needs the purchase text they carry.
struct Listener : IPurchaseProcessor {
    std::vector<std::string> heard;
    std::vector<std::shared_ptr<IProduct>> products;
    void processPurchase(std::shared_ptr<IProduct> product) override {
        heard.push_back("bought " + product->getSku());
        products.push_back(product);
    }
    void purchaseFailed(const std::string& id, const std::string& message) override { heard.push_back("failed " + id + ": " + message); }
    void purchaseCanceled(const std::string& id) override { heard.push_back("canceled " + id); }
};

// The folder is declared first and so destroyed last, after the store that works in it. Open reads
// playerChooses when it builds the store, so a change takes effect at the next Open.
class DesktopStoreTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir{"delvmar-store-"};
    std::shared_ptr<View> gold = std::make_shared<View>("gold", kConsumable);
    std::shared_ptr<View> monthly = std::make_shared<View>("monthly", kSubscription);
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::unique_ptr<DesktopStore> store;
    bool playerChooses = false;

    void SetUp() override {
        // The last entry has a price but no id, so the catalog offers just gold and monthly.
        std::ofstream(dir.path / "catalog.json") << R"({"products": [
            {"id": "gold", "price": "$0.99", "currency": "USD", "title": "Gold"},
            {"id": "monthly", "price": "$4.99", "currency": "USD", "title": "Monthly"}, {"price": "no id"}]})";
        Open();
    }
    // A new run of the app on the same data.
    void Open() {
        // A new listener for each run, so its list does not mix with what earlier runs heard.
        listener = std::make_shared<Listener>();
        // The new store is constructed before the assignment destroys the old one. 1.0 is how many
        // seconds a purchase takes, and Buy is the outcome when no choice is queued and the player
        // is not asked.
        store = std::make_unique<DesktopStore>(
            DesktopStoreOptions{(dir.path / "catalog.json").string(), (dir.path / "store.json").string(), 1.0,
                                PurchaseChoice::Buy, playerChooses});
        bool ready = false;
        store->init({gold, monthly}, listener, "key", [&] { ready = true; }, nullptr);
        // An Update of 0 lets the answer to init through without moving the clock.
        store->Update(0);
        ASSERT_TRUE(ready);
    }
    // Steps of a quarter second are exact in binary, so the sum does not drift: 1.25 takes exactly
    // 5 updates.
    void Seconds(double s) {
        for (double t = 0; t < s; t += 0.25) store->Update(0.25);
    }
};

TEST_F(DesktopStoreTest, APurchaseEndsAfterOneSecondAsThePlayerChose) {
    bool priced = false;
    store->getProductsInfo([&] { priced = true; }, nullptr);
    store->Update(0);
    EXPECT_TRUE(priced);
    EXPECT_EQ(gold->price, "USD $0.99 Gold");
    // Queued choices are used up in order, one for each purchase. The third purchase finds none
    // left and ends with the default, Buy.
    store->QueueChoice(PurchaseChoice::Cancel);
    store->QueueChoice(PurchaseChoice::Fail);
    for (int i = 0; i < 3; ++i) {
        store->purchaseInApp(gold);
        // At 0.5 s the purchase is still open; the further 0.75 s bring it to 1.25 s, past its
        // second.
        Seconds(0.5);
        EXPECT_TRUE(store->DialogOpen());
        Seconds(0.75);
        EXPECT_FALSE(store->DialogOpen());
    }
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"canceled gold", "failed gold: The payment was declined", "bought gold"}));
}

TEST_F(DesktopStoreTest, AnUnconfirmedConsumableComesBackAtTheNextStartAndAConfirmedOneDoesNot) {
    store->purchaseInApp(gold);
    Seconds(1.25);
    ASSERT_EQ(listener->products.size(), 1u);
    Open();  // quit before the confirmation
    store->Update(0);
    ASSERT_EQ(listener->heard, (std::vector<std::string>{"bought gold"}));
    // The first confirmation removes the record, so a second one for the same purchase finds
    // nothing and returns false.
    EXPECT_TRUE(store->confirmPendingPurchase(listener->products[0]->getPurchase()));
    EXPECT_FALSE(store->confirmPendingPurchase(listener->products[0]->getPurchase()));
    Open();
    store->Update(0);
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(DesktopStoreTest, ASubscriptionIsOwnedAndReplacesTheOnesItNames) {
    // Names weekly as replaced although it was not owned; the purchase still goes through and
    // monthly is the only subscription afterwards.
    store->purchaseSubscription(std::vector<std::string>{"weekly"}, "monthly");
    Seconds(1.25);
    Open();
    struct Block : ProductsListBlock {
        std::vector<std::string> ids;
        void invoke(std::shared_ptr<IProductList> list) override {
            for (int i = 0; i < list->size(); ++i) ids.push_back(list->get(i)->getSku());
        }
    };
    // Held by shared pointer, as the store takes it, and filled no later than the Update that
    // follows.
    auto block = std::make_shared<Block>();
    store->getActiveSubscriptions(block);
    store->Update(0);
    EXPECT_EQ(block->ids, std::vector<std::string>{"monthly"});
    EXPECT_EQ(listener->heard, std::vector<std::string>{"bought monthly"}) << "owned: reported at the start";
}

TEST_F(DesktopStoreTest, AnOwnedSubscriptionIsReportedAtEveryStartAndItsRecordIsFound) {
    // No list of subscriptions to replace.
    store->purchaseSubscription(std::nullopt, "monthly");
    Seconds(1.25);
    // Two restarts, since being reported once must not use the subscription up as a confirmation
    // does with a consumable.
    for (int run = 0; run < 2; ++run) {
        Open();
        store->Update(0);
        ASSERT_EQ(listener->heard, std::vector<std::string>{"bought monthly"}) << run;
        EXPECT_EQ(listener->products[0]->getProductType(), kSubscription);
        struct Found : ProductBlock {
            std::shared_ptr<IProduct> product;
            void invoke(std::shared_ptr<IProduct> p) override { product = std::move(p); }
        };
        auto found = std::make_shared<Found>();
        store->getProductForShopItem(monthly, found);
        store->Update(0);
        ASSERT_NE(found->product, nullptr) << "the completion of the report finds it";
        EXPECT_EQ(found->product->getJson(), listener->products[0]->getJson());
        // Confirming works on unconfirmed consumables. An owned subscription is not among them, so
        // this returns false and the ownership stays.
        EXPECT_FALSE(store->confirmPendingPurchase(found->product->getPurchase())) << "nothing to consume";
    }
    EXPECT_EQ(store->Records().subscriptions, std::vector<std::string>{"monthly"});
}

// At a window the purchase waits for the player's choice; it still ends no sooner than its second.
TEST_F(DesktopStoreTest, AtAWindowAPurchaseWaitsForThePlayersChoice) {
    // Has to be set before Open, since the store that SetUp built was made without it.
    playerChooses = true;
    Open();
    struct Case {
        PurchaseChoice choice;
        double chosenAt;  // seconds after the purchase opened
        double endsAt;
        const char* heard;
    };
    // Chosen at 0.25 s, the purchase still lasts until 1.0 s. Chosen at 5.0 s, it ends right then,
    // so the end is the later of the choice and the full second.
    const Case cases[] = {
        {PurchaseChoice::Buy, 0.25, 1.0, "bought gold"},
        {PurchaseChoice::Cancel, 5.0, 5.0, "canceled gold"},
        {PurchaseChoice::Fail, 1.0, 1.0, "failed gold: The payment was declined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heard);
        listener->heard.clear();
        store->purchaseInApp(gold);
        store->Update(0);
        ASSERT_TRUE(store->Current());
        EXPECT_EQ(store->Current()->title, "Gold");
        EXPECT_EQ(store->Current()->price, "$0.99");
        EXPECT_FALSE(store->Current()->choice);
        // The same t runs through both loops. For Buy, one step reaches 0.25 and three more reach
        // 1.0; for Cancel, 20 steps reach 5.0 and the second loop does not run at all.
        double t = 0;
        for (; t < c.chosenAt; t += 0.25) store->Update(0.25);
        EXPECT_TRUE(store->DialogOpen());
        EXPECT_TRUE(store->Choose(c.choice));
        EXPECT_FALSE(store->Choose(PurchaseChoice::Buy));  // the first choice holds
        for (; t < c.endsAt; t += 0.25) {
            EXPECT_TRUE(listener->heard.empty());
            store->Update(0.25);
        }
        // Ends the purchases whose second had already passed when the choice was made, without
        // adding time.
        store->Update(0);
        EXPECT_FALSE(store->DialogOpen());
        EXPECT_EQ(listener->heard, std::vector<std::string>{c.heard});
    }
    EXPECT_FALSE(store->Choose(PurchaseChoice::Buy));  // nothing open
    // A queued choice still comes first.
    store->QueueChoice(PurchaseChoice::Cancel);
    listener->heard.clear();
    store->purchaseInApp(gold);
    // No call to Choose is needed here: the queued choice answers the purchase even in a store
    // that waits for the player.
    Seconds(1.25);
    EXPECT_EQ(listener->heard, std::vector<std::string>{"canceled gold"});
}

TEST_F(DesktopStoreTest, DamagedOrLinkedRecordsAreMovedAsideAndTheStoreStartsEmpty) {
    const fs::path records = dir.path / "store.json";
    const fs::path victim = dir.path / "victim.json";
    // Valid records with an owned subscription and 7 orders. If the link were followed, the checks
    // for empty records would fail.
    const std::string victimText = R"({"unconfirmed": [], "subscriptions": ["monthly"], "orders": 7})";
    // plant puts one kind of bad records in place; link says whether the thing moved aside must
    // itself be a link.
    const struct {
        const char* name;
        std::function<void()> plant;
        bool link;
    } cases[] = {
        {"not JSON", [&] { std::ofstream(records) << "{\"unconfirmed\": ["; }, false},
        {"not an object", [&] { std::ofstream(records) << "[1, 2]"; }, false},
        {"counter beyond int64", [&] { std::ofstream(records) << R"({"orders": 9223372036854775808})"; }, false},
        {"negative counter", [&] { std::ofstream(records) << R"({"orders": -3})"; }, false},
        {"a folder", [&] { fs::create_directories(records / "inner"); }, false},
        {"a link", [&] { fs::create_symlink(victim, records); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all copes with a file, a folder or a link, and deletes a link without touching
        // its target. The set-aside name is cleared too, so that the check below sees this case's
        // result.
        fs::remove_all(records);
        fs::remove_all(records.string() + ".damaged");
        std::ofstream(victim, std::ios::trunc) << victimText;
        c.plant();
        engine::LogCapture log;
        Open();
        EXPECT_TRUE(log.Contains("are damaged"));
        EXPECT_TRUE(store->Records().subscriptions.empty());
        EXPECT_EQ(store->Records().orders, 0);
        // symlink_status looks at the link itself, so the check does not depend on the target
        // being there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(records.string() + ".damaged")));
        EXPECT_EQ(fs::is_symlink(records.string() + ".damaged"), c.link);
        store->purchaseInApp(gold);
        Seconds(1.25);
        EXPECT_EQ(listener->heard, std::vector<std::string>{"bought gold"});
        EXPECT_FALSE(fs::is_symlink(records));
        // Counting restarted from 0, so the purchase just made is order 1, stored in a regular
        // file in the place of the bad one.
        EXPECT_EQ(StoreRecords::Decode(*engine::ReadFile(records)).orders, 1);
        EXPECT_EQ(*engine::ReadFile(victim), victimText);
    }
}

TEST_F(DesktopStoreTest, AnOrderCounterAtItsMaximumRefusesThePurchaseAndKeepsTheRecords) {
    const fs::path records = dir.path / "store.json";
    const std::string full = R"({"unconfirmed": [], "subscriptions": ["monthly"], "orders": 9223372036854775807})";
    std::ofstream(records) << full;
    Open();
    // The largest int64 is still a valid counter and the records load. One more, as in the damaged
    // cases above, is not.
    EXPECT_EQ(store->Records().orders, INT64_MAX);
    EXPECT_EQ(store->Records().subscriptions, std::vector<std::string>{"monthly"});
    store->purchaseInApp(gold);
    Seconds(1.25);
    // The owned subscription is reported at the start, as always; the purchase is refused.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"bought monthly", "failed gold: No order number is left"}));
    // The refused purchase left the file as it was, byte for byte, and the full counter is not
    // treated as damage.
    EXPECT_EQ(*engine::ReadFile(records), full);
    EXPECT_FALSE(fs::exists(records.string() + ".damaged"));
    // One below the maximum still sells, with the last number.
    std::ofstream(records, std::ios::trunc) << R"({"orders": 9223372036854775806})";
    Open();
    store->purchaseInApp(gold);
    Seconds(1.25);
    ASSERT_EQ(listener->products.size(), 1u);
    // An order takes the counter plus one: from 9223372036854775806 it gets 9223372036854775807,
    // the last number that fits.
    EXPECT_NE(listener->products[0]->getJson().find("DESKTOP.9223372036854775807"), std::string::npos);
}

TEST(StoreRecords, ATextThatIsNotTheRecordsGivesEmptyRecordsAndBadEntriesAreSkipped) {
    // An empty text, a list instead of an object, a field of the wrong type, and a proper list
    // with unusable entries. None of them throws; each gives empty lists.
    for (const char* text : {"", "[]", "{\"unconfirmed\": 5}", "{\"unconfirmed\": [1, {\"json\": \"x\"}]}"}) {
        SCOPED_TRACE(text);
        auto records = StoreRecords::Decode(text);
        EXPECT_TRUE(records.unconfirmed.empty());
        EXPECT_TRUE(records.subscriptions.empty());
    }
    // An id alone makes a catalog entry, without price or title. The number and the entry without
    // an id are skipped, which leaves 1.
    EXPECT_EQ(ParseCatalog("{\"products\": [{\"id\": \"a\"}, 3, {\"title\": \"no id\"}]}").size(), 1u);
}

}  // namespace

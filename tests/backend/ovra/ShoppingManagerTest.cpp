/*
 * Runs the shop manager against a scripted store, recorded analytics and an in-memory save, so
 * purchases, day events and restarts can be checked without outside services. A test starts the
 * harness and then calls Open(), which builds a TestShop over the fixture's save provider, runs
 * Init and settles the session before handing the shop back. Purchase results arrive only after
 * another Settle, so state read before it shows the queued purchase and state read after it shows
 * the outcome. The fixture's store, analytics and provider outlive a single shop, which is how a
 * test carries state from one shop to the next.
 */
#include "backend/ovra/ShoppingManager.h"

#include <chrono>
#include <limits>
#include <set>

#include "foundation/core/InvariantNumber.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "platform/sdk/store/ScriptedStore.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using Korvel::OVRA::OVRAShopItem;
using Korvel::OVRA::OVRAShoppingManager;
using sdk::store::ScriptedStore;

// Keeps events in the order they were sent. The overload without parameters stores an empty set,
// so Events() can treat both kinds alike; the profile calls are dropped.
class RecordingAnalytics : public Analytics {
public:
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    void Init() override {}
    void SendEvent(const std::string& name, const AnalyticsParams& p) override { events.emplace_back(name, p); }
    void SendEvent(const std::string& name) override { events.emplace_back(name, AnalyticsParams{}); }
    void AddNumberToUserProfile(const std::string&, double) override {}
    void AddStringToUserProfile(const std::string&, const std::string&) override {}
    void AddBoolToUserProfile(const std::string&, bool) override {}
    void AddCounterToUserProfile(const std::string&, double) override {}
    void ReportUserProfile() override {}
    void SetUserProfileID(const std::string&) override {}
    void ResumeApp() override {}
};

class FakeSaveProvider : public ISaveProvider {
public:
    std::vector<ISaveable*> saveables;
    // What a shop finds when it looks for its save. Save() never fills it, so a test that imitates
    // a later launch must assign it, usually from ToSaveData().
    std::optional<Features::Save::SaveData> loaded;
    // Counts calls only, which lets a test tell whether a save had already happened at a given
    // moment.
    int saves = 0;
    bool IsFirstLaunch() const override { return false; }
    void SetSaveable(ISaveable* saveable) override { saveables.push_back(saveable); }
    // Returns a pointer into loaded, valid until loaded is reset or assigned again. A key other
    // than the stored one gives null, as if nothing had been saved.
    const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>& key) const override {
        return loaded && key == loaded->key ? &*loaded : nullptr;
    }
    void Save(const std::optional<std::string>&, bool) override { ++saves; }
};

// Turns the manager's overridable hooks into lines of text in heard, so a test can compare both
// which hooks ran and in what order. The provider is not owned and must outlive the shop.
class TestShop : public OVRAShoppingManager {
public:
    explicit TestShop(FakeSaveProvider* provider) : provider_(provider) {}
    std::vector<std::string> heard;

protected:
    void ResetSubscription() override { heard.push_back("reset"); }
    void ShopItemPurchased(const Item& item) override { heard.push_back("purchased " + Name(item)); }
    void ShopItemCanceled(const Item& item) override { heard.push_back("canceled " + Name(item)); }
    void ShopItemFailed(const Item& item) override { heard.push_back("failed " + Name(item)); }
    void OVRAInitFinish() override { heard.push_back("ready"); }
    ISaveProvider* SaveProvider() const override { return provider_; }

private:
    // Joins name and id because two rows may share a store id: "small#0" and "shared#5" are both
    // sold as "gold". A null item becomes "none".
    static std::string Name(const Item& item) { return item ? item->name + "#" + std::to_string(item->id) : "none"; }
    FakeSaveProvider* provider_;
};

std::shared_ptr<OVRAShopItem> Row(int id, const std::string& iap, const std::string& name, double equivalent = 0.99) {
    return std::make_shared<OVRAShopItem>(
        Json{{"id", id}, {"product_type", 0}, {"iap", iap}, {"equivalent", equivalent}, {"name", name}}, "1");
}

class ShoppingManager : public OvraWorld {
protected:
    std::shared_ptr<RecordingAnalytics> recording = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    // Declared after store because members are initialised in declaration order and this one takes
    // a copy of the pointer.
    sdk::store::ScopedResolver scoped{store};
    FakeSaveProvider provider;
    // Ids 0 and 5 share the store id "gold" on purpose, so a store id alone cannot tell which of
    // them was bought. "gold_10" also begins with "gold", which exposes a lookup that matches by
    // prefix.
    std::vector<std::shared_ptr<OVRAShopItem>> items{Row(0, "gold", "small"), Row(1, "gold_10", "big", 9.99),
                                                     Row(5, "gold", "shared")};

    ShoppingManager() {
        // Only stored here, not run. It captures this so that the feature list it fills gets the
        // same recorder the tests read from.
        extraFeatures = [this](FeatureList& list, IAppEvents& events) {
            list.push_back(std::make_unique<AnalyticsFeature>(AnalyticsFeatureConfig{}, &events,
                                                              AnalyticsFeature::AdapterList{recording}));
            list.push_back(std::make_unique<NotificationsFeature>());
        };
    }
    // The caller owns the shop. Settling before the return means the hooks that follow Init,
    // including those for purchases pending in the store, are already in heard.
    std::unique_ptr<TestShop> Open() {
        auto shop = std::make_unique<TestShop>(&provider);
        shop->Init(items, "1");
        session->Settle(3);
        return shop;
    }
    // Gives the parameters as JSON text, in sending order, so tests can search for a fragment and
    // index by position.
    std::vector<std::string> Events(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& [n, p] : recording->events)
            if (n == name) found.push_back(sdk::analytics::ToJson(sdk::analytics::ParamValue(p)).dump());
        return found;
    }
};

TEST_F(ShoppingManager, DayEventsGoOutForEveryDayPassedSinceTheSavedDay) {
    ASSERT_TRUE(Start().ok);
    auto first = Open();
    EXPECT_EQ(first->CurrentDay(), 1);
    const auto firstEvents = Events("day_hard_currency");
    ASSERT_EQ(firstEvents.size(), 1u);
    EXPECT_NE(firstEvents[0].find("\"0\":{\"amount\":\"\"}"), std::string::npos) << firstEvents[0];
    // The exact comparison also proves that no item_in_queue key is written while nothing is
    // queued.
    EXPECT_EQ(first->ToSaveData().data, (Json{{"current_day", 1}}));

    // Drops the first shop's event, so the count below covers the second shop alone.
    recording->events.clear();
    provider.loaded = first->ToSaveData();
    // 259205 seconds hold 3 whole days, and days count from 1, so the current day is 4. With day 1
    // saved, events are due for days 1, 2 and 3; today is left out until it has passed.
    session->clock->total = 3 * 86400 + 5;
    auto later = Open();
    EXPECT_EQ(later->CurrentDay(), 4);
    const auto laterEvents = Events("day_hard_currency");
    ASSERT_EQ(laterEvents.size(), 3u);
    for (int d = 1; d <= 3; ++d)
        EXPECT_NE(laterEvents[static_cast<size_t>(d - 1)].find("\"" + std::to_string(d) + "\":"), std::string::npos);
}

// A clock far ahead (or a total saturated by a wild answer) sends only the latest month of day
// events, each day once, and the start stays within a frame's budget.
TEST_F(ShoppingManager, TheDayLoopIsBoundedWhateverTheTotalTime) {
    ASSERT_TRUE(Start().ok);
    struct Case {
        const char* name;
        int64_t total;
        int savedDay;
        int currentDay;
        size_t events;
    };
    // The largest total holds far more days than an int can, so the day stops at the int maximum
    // instead of wrapping. The damaged save lies two billion days back, yet still yields 31
    // events. In the last row day 1 is saved and today is day 3, so only days 1 and 2 are sent.
    const Case cases[] = {
        {"a million days ahead", int64_t{1'000'000} * 86400, 1, 1'000'001, 31},
        {"the largest total", std::numeric_limits<int64_t>::max(), 1, std::numeric_limits<int>::max(), 31},
        {"a damaged saved day", 5 * 86400, -2'000'000'000, 6, 31},
        {"two days", 2 * 86400, 1, 3, 2},
    };
    for (const auto& c : cases) {
        recording->events.clear();
        Features::Save::SaveData saved;
        // Has to equal the key the shop asks for; otherwise the provider returns null and the
        // row's saved day would never be seen.
        saved.key = "OVRAShoppingManager";
        saved.data = Json{{"current_day", c.savedDay}};
        provider.loaded = saved;
        session->clock->total = c.total;
        const auto began = std::chrono::steady_clock::now();
        auto shop = Open();
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500)) << c.name;
        EXPECT_EQ(shop->CurrentDay(), c.currentDay) << c.name;
        const auto days = Events("day_hard_currency");
        ASSERT_EQ(days.size(), c.events) << c.name;
        // Texts for different days differ by their day number, so a day sent twice would make the
        // set smaller than the list.
        std::set<std::string> distinct(days.begin(), days.end());
        EXPECT_EQ(distinct.size(), days.size()) << c.name;
        // The last one is the day before today.
        EXPECT_NE(days.back().find("\"" + std::to_string(int64_t{c.currentDay} - 1) + "\":"), std::string::npos)
            << c.name << " " << days.back();
    }
}

TEST_F(ShoppingManager, APurchaseSavesAtOnceAndSendsTheEquivalentTimesTheStoreTax) {
    ASSERT_TRUE(Start().ok);
    auto shop = Open();
    EXPECT_EQ(shop->heard, (std::vector<std::string>{"reset", "ready"}));
    int succeeded = 0;
    // Starts at -1 so that a callback that never ran cannot be confused with one that ran before
    // any save. The callback copies the counter, and a value of 1 shows the save came first.
    int savesAtSuccess = -1;
    shop->PurchaseShopItem(items[1], [&] { ++succeeded; savesAtSuccess = provider.saves; }, nullptr, nullptr, nullptr);
    // Read before Settle, while the purchase is still open: the save already names the item, which
    // is what lets a later launch finish it.
    EXPECT_EQ(shop->ToSaveData().data["item_in_queue"], (Json{{"id", 1}, {"iap", "gold_10"}}));
    session->Settle(3);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(savesAtSuccess, 1);
    EXPECT_EQ(shop->heard.back(), "purchased big#1");
    EXPECT_FALSE(shop->QueuedItem());
    const auto purchase = Events("purchase");
    ASSERT_EQ(purchase.size(), 1u);
    // The factor is a float widened to double, about 0.69999999, so the product is about
    // 6.99299988 and not 6.993. Using a double 0.7 here would give a different text.
    const std::string amount = InvariantNumber::FormatDouble(9.99 * static_cast<double>(0.7f));
    EXPECT_NE(purchase[0].find("\"amount\":\"" + amount + "\""), std::string::npos) << purchase[0];
    EXPECT_NE(purchase[0].find("\"product_id\":\"gold_10\""), std::string::npos);
    EXPECT_NE(purchase[0].find("\"type_of_purchaser\":\"NEWBIE\""), std::string::npos);
    // The highest price keeps the full equivalent, without the factor applied to the event amount.
    EXPECT_DOUBLE_EQ(Manager()->MaxPurchasedPrice(), 9.99);
}

TEST_F(ShoppingManager, AFailureShowsTheWarningToastAndLogsTheCodeByName) {
    ASSERT_TRUE(Start().ok);
    auto shop = Open();
    store->outcomes["gold"] = ScriptedStore::Outcome::Fail;
    int64_t code = 0;
    shop->PurchaseShopItem(items[0], nullptr, nullptr, [&](int64_t c, const std::string&) { code = c; }, nullptr);
    session->Settle(3);
    // The callback receives the number, while the log line below carries the name for the same
    // failure.
    EXPECT_EQ(code, 8);
    EXPECT_EQ(shop->heard.back(), "failed small#0");
    EXPECT_TRUE(log.Contains("Failed global: gold; Code: FailedPurchase"));
    auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>();
    ASSERT_NE(toasts, nullptr);
    ASSERT_EQ(toasts->Queue().size(), 1u);
    EXPECT_EQ(toasts->Queue().front().type, NotificationType::Warning);
    EXPECT_EQ(toasts->Queue().front().message, "DOZA_INIT_ERROR_TITLE");
    // A failed purchase changes nothing worth keeping, so no save is made.
    EXPECT_EQ(provider.saves, 0);
}

TEST_F(ShoppingManager, AGlobalCancelEmptiesThePurchaseQueue) {
    ASSERT_TRUE(Start().ok);
    auto shop = Open();
    store->outcomes["gold_10"] = ScriptedStore::Outcome::Cancel;
    int canceled = 0;
    shop->PurchaseShopItem(items[1], nullptr, [&] { ++canceled; }, nullptr, nullptr);
    // Guards the later check: the queue must be filled first, or finding it empty after the cancel
    // would prove nothing.
    ASSERT_TRUE(shop->QueuedItem());
    session->Settle(3);
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(shop->heard.back(), "canceled big#1");
    EXPECT_FALSE(shop->QueuedItem());
    EXPECT_FALSE(shop->ToSaveData().data.contains("item_in_queue"));
    // A later purchase under the same store id is not taken for the canceled one.
    store->outcomes["gold_10"] = ScriptedStore::Outcome::Buy;
    shop->PurchaseShopItem(items[1], nullptr, nullptr, nullptr, nullptr);
    session->Settle(3);
    EXPECT_EQ(shop->heard.back(), "purchased big#1");
}

TEST_F(ShoppingManager, TheQueuedItemWinsOnlyUnderItsOwnStoreId) {
    ASSERT_TRUE(Start().ok);
    struct Case {
        std::optional<int> queued;
        std::string reported;
        std::string found;
    };
    // A queued item is preferred only if its own store id equals the reported one. Queued 5 is
    // sold as "gold" and wins; queued 1 is sold as "gold_10", so "gold" falls back to the first
    // matching row, "small". "gold_1" finds nothing, as the match is on the whole id.
    for (const Case& c : {Case{5, "gold", "shared"}, Case{std::nullopt, "gold", "small"}, Case{1, "gold", "small"},
                          Case{std::nullopt, "gold_1", "none"}, Case{0, "", "none"}}) {
        SCOPED_TRACE(c.reported + " " + std::to_string(c.queued.value_or(-1)));
        provider.loaded.reset();
        // The saved iap "x" belongs to no row, so the expected result can only come from looking
        // the item up by its saved id.
        if (c.queued)
            provider.loaded = Features::Save::SaveData(OVRAShoppingManager::kSaveKey,
                                                       {{"current_day", 1}, {"item_in_queue", {{"id", *c.queued}, {"iap", "x"}}}});
        auto shop = Open();
        auto item = shop->FindShopItemByIapName(c.reported);
        EXPECT_EQ(item ? item->name : "none", c.found);
    }
}

TEST_F(ShoppingManager, AQueuedPurchaseCompletedAfterARestartReachesTheQueuedItem) {
    ASSERT_TRUE(Start().ok);
    // Hold leaves the purchase unanswered, so the item is still queued when the inner block
    // destroys the first shop.
    store->outcomes["gold"] = ScriptedStore::Outcome::Hold;
    {
        auto shop = Open();
        shop->PurchaseShopItem(items[2], nullptr, nullptr, nullptr, nullptr);
        provider.loaded = shop->ToSaveData();
    }
    EXPECT_EQ(provider.loaded->data["item_in_queue"], (Json{{"id", 5}, {"iap", "gold"}}));
    Pause();
    Restart();
    ASSERT_TRUE(Start().ok);
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold";
    // The store now reports "gold" by itself during init. Without the queued id the lookup would
    // choose "small"; the restored queue makes it "shared".
    store->pendingAtInit = {record};
    store->records["gold"] = record;
    auto shop = Open();
    EXPECT_EQ(shop->heard, (std::vector<std::string>{"reset", "ready", "purchased shared#5"}));
    EXPECT_FALSE(shop->QueuedItem());
    EXPECT_EQ(provider.saves, 1);
}

TEST_F(ShoppingManager, OfflineTheObserverAndThePendingHandlerAreSetAllTheSame) {
    auto offline = configuration;
    // Nothing listens on an unused port, so the connection attempt fails without leaving the
    // machine.
    offline.apiUrl = "http://127.0.0.1:" + std::to_string(fixtures::FakeServer::UnusedPort());
    // A purchase the last run could not confirm: the store reports it right after init.
    auto record = std::make_shared<sdk::store::ProductRecord>();
    record->sku = "gold_10";
    store->pendingAtInit = {record};
    store->records["gold_10"] = record;
    Start(&offline);
    ASSERT_TRUE(OVRA::NoInternetConection());
    auto shop = Open();
    session->Settle(3);
    EXPECT_EQ(shop->heard, (std::vector<std::string>{"reset", "ready", "purchased big#1"}))
        << "the pending purchase is completed offline";
    // Exactly one confirmation: the pending purchase must be finished with the store, and not a
    // second time during the extra Settle.
    EXPECT_EQ(std::count(store->calls.begin(), store->calls.end(), "confirm gold_10"), 1);
    EXPECT_EQ(provider.saves, 1);
    int succeeded = 0;
    shop->PurchaseShopItem(items[0], [&] { ++succeeded; }, nullptr, nullptr, nullptr);
    session->Settle(3);
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(shop->heard.back(), "purchased small#0");
    EXPECT_EQ(provider.saves, 2) << "saved at once, as online";
}

}  // namespace
}  // namespace ovratest

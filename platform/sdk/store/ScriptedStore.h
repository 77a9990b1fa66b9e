#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/sdk/store/PurchaseLibrary.h"

namespace sdk::store {

// For tests: a purchase library whose answers the test scripts. Every callback runs inside the
// call that caused it, or, with `fromOtherThread`, on a thread of its own (joined by Join or at
// the end).
class ScriptedStore : public IPurchaseResolver {
public:
    enum class Outcome { Buy, Cancel, Fail, Hold };

    bool initSucceeds = true;
    bool pricesSucceed = true;
    bool confirms = true;
    bool fromOtherThread = false;
    std::string failMessage = "declined";
    std::map<std::string, Outcome> outcomes;  // by store id; Buy when missing
    // store id -> currency, price, title
    std::map<std::string, std::tuple<std::string, std::string, std::string>> prices;
    // Reported through the listener right after a successful init.
    std::vector<std::shared_ptr<ProductRecord>> pendingAtInit;
    std::vector<std::string> activeSubscriptions;
    // What getProductForShopItem finds, by store id.
    std::map<std::string, std::shared_ptr<ProductRecord>> records;

    // Recorded calls, e.g. "init", "purchaseInApp gold", "purchaseSubscription [a,b] sub",
    // "confirm gold".
    std::vector<std::string> calls;
    std::string initKey;
    std::vector<std::shared_ptr<IShopItem>> items;

    ~ScriptedStore() override;
    void Join();

    void init(std::vector<std::shared_ptr<IShopItem>> views, std::shared_ptr<IPurchaseProcessor> listener,
              const std::string& key, Runnable onSuccess, Runnable onFailure) override;
    bool isInitiated() override;
    void getProductsInfo(Runnable onSuccess, Runnable onFailure) override;
    void purchaseInApp(std::shared_ptr<IShopItem> item) override;
    void getActiveSubscriptions(std::shared_ptr<ProductsListBlock> block) override;
    void purchaseSubscription(std::optional<std::vector<std::string>> oldSkus, const std::string& sku) override;
    void getProductForShopItem(std::shared_ptr<IShopItem> item, std::shared_ptr<ProductBlock> block) override;
    bool confirmPendingPurchase(std::shared_ptr<IPurchase> purchase) override;

    // Reports a purchase nobody asked for (a purchase completed outside this run).
    void ReportPurchase(std::shared_ptr<ProductRecord> product);
    std::shared_ptr<IPurchaseProcessor> Listener() const { return listener_; }

private:
    void Call(std::function<void()> fn);
    void Finish(const std::string& sku, int type);

    std::mutex mutex_;
    bool initiated_ = false;
    std::shared_ptr<IPurchaseProcessor> listener_;
    std::vector<std::thread> threads_;
    int orders_ = 0;
};

}  // namespace sdk::store

/*
 * Plays a purchase library from public fields a test fills in: a request is logged in calls, its
 * answer is picked from those fields, and Call delivers it inline or on a new thread. With inline
 * delivery the callback has finished before the request returns. Both purchase methods end in
 * Finish, which turns the store id's outcome into a listener report. Purchases need an earlier
 * init, since that stores the listener they report to.
 */
#include "platform/sdk/store/ScriptedStore.h"

#include <utility>

namespace sdk::store {

// Destroying a joinable std::thread ends the program, and price callbacks use this object's
// fields, so the threads must finish first.
ScriptedStore::~ScriptedStore() { Join(); }

void ScriptedStore::Join() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        // The list is swapped out so that join runs without the lock; a callback that calls
        // isInitiated needs the same mutex and would otherwise deadlock.
        threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
}

void ScriptedStore::Call(std::function<void()> fn) {
    if (!fromOtherThread) {
        fn();
        return;
    }
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(fn));
}

void ScriptedStore::init(std::vector<std::shared_ptr<IShopItem>> views, std::shared_ptr<IPurchaseProcessor> listener,
                         const std::string& key, Runnable onSuccess, Runnable onFailure) {
    calls.push_back("init");
    initKey = key;
    items = std::move(views);
    listener_ = std::move(listener);
    if (!initSucceeds) {
        Call([onFailure] { if (onFailure) onFailure(); });
        return;
    }
    {
        // Set before the callback is delivered, so onSuccess already sees isInitiated() return
        // true.
        std::lock_guard lock(mutex_);
        initiated_ = true;
    }
    auto pending = pendingAtInit;
    pendingAtInit.clear();
    // One Call carries both parts, which keeps onSuccess ahead of the pending purchases even on
    // another thread.
    Call([onSuccess, pending, listener = listener_] {
        if (onSuccess) onSuccess();
        for (const auto& product : pending)
            if (listener) listener->processPurchase(product);
    });
}

bool ScriptedStore::isInitiated() {
    std::lock_guard lock(mutex_);
    return initiated_;
}

void ScriptedStore::getProductsInfo(Runnable onSuccess, Runnable onFailure) {
    calls.push_back("getProductsInfo");
    if (!pricesSucceed) {
        Call([onFailure] { if (onFailure) onFailure(); });
        return;
    }
    Call([this, onSuccess] {
        for (const auto& item : items) {
            auto it = prices.find(item->getInAppId());
            if (it != prices.end()) item->update(std::get<0>(it->second), std::get<1>(it->second), std::get<2>(it->second));
        }
        if (onSuccess) onSuccess();
    });
}

void ScriptedStore::Finish(const std::string& sku, int type) {
    auto it = outcomes.find(sku);
    const Outcome outcome = it == outcomes.end() ? Outcome::Buy : it->second;
    // Hold reports nothing, leaving the purchase open; a test can end it later with
    // ReportPurchase.
    if (outcome == Outcome::Hold) return;
    auto listener = listener_;
    if (outcome == Outcome::Cancel) {
        Call([listener, sku] { listener->purchaseCanceled(sku); });
    } else if (outcome == Outcome::Fail) {
        Call([listener, sku, message = failMessage] { listener->purchaseFailed(sku, message); });
    } else {
        auto product = std::make_shared<ProductRecord>();
        product->sku = sku;
        product->productType = type;
        // The counter goes up here and is reused for the signature below, so the first purchase
        // gets order-1 and sig-1.
        product->json = "{\"orderId\":\"order-" + std::to_string(++orders_) + "\",\"productId\":\"" + sku + "\"}";
        product->signature = "sig-" + std::to_string(orders_);
        // Stored before the report, so a listener that confirms at once is matched to its sku.
        records[sku] = product;
        Call([listener, product] { listener->processPurchase(product); });
    }
}

void ScriptedStore::purchaseInApp(std::shared_ptr<IShopItem> item) {
    const std::string sku = item->getInAppId();
    calls.push_back("purchaseInApp " + sku);
    Finish(sku, item->getProductType());
}

void ScriptedStore::getActiveSubscriptions(std::shared_ptr<ProductsListBlock> block) {
    calls.push_back("getActiveSubscriptions");
    auto list = std::make_shared<ProductRecordList>();
    for (const auto& sku : activeSubscriptions) {
        auto product = std::make_shared<ProductRecord>();
        product->sku = sku;
        product->productType = kSubscription;
        list->products.push_back(product);
    }
    Call([block, list] { block->invoke(list); });
}

void ScriptedStore::purchaseSubscription(std::optional<std::vector<std::string>> oldSkus, const std::string& sku) {
    std::string text = "purchaseSubscription ";
    // A missing list and an empty one stay distinct in the log, as null and [].
    if (!oldSkus) {
        text += "null";
    } else {
        text += "[";
        for (size_t i = 0; i < oldSkus->size(); ++i) text += (i ? "," : "") + (*oldSkus)[i];
        text += "]";
    }
    calls.push_back(text + " " + sku);
    Finish(sku, kSubscription);
}

void ScriptedStore::getProductForShopItem(std::shared_ptr<IShopItem> item, std::shared_ptr<ProductBlock> block) {
    const std::string sku = item->getInAppId();
    calls.push_back("getProductForShopItem " + sku);
    auto it = records.find(sku);
    std::shared_ptr<IProduct> product = it == records.end() ? nullptr : it->second;
    Call([block, product] { block->invoke(product); });
}

bool ScriptedStore::confirmPendingPurchase(std::shared_ptr<IPurchase> purchase) {
    std::string sku;
    // Matches by pointer identity; a purchase found in no record is logged with an empty sku and
    // still answers with confirms.
    for (const auto& [id, record] : records)
        if (record->purchase == purchase) sku = id;
    calls.push_back("confirm " + sku);
    return confirms;
}

void ScriptedStore::ReportPurchase(std::shared_ptr<ProductRecord> product) {
    records[product->sku] = product;
    auto listener = listener_;
    Call([listener, product] { listener->processPurchase(product); });
}

}  // namespace sdk::store

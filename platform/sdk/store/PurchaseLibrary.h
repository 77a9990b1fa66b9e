#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The app's store purchase library as the program sees it: the resolver of the current activity
// and the listener interfaces the program implements. The library may call back on any thread.
namespace sdk::store {

using Runnable = std::function<void()>;

// Product type codes: consumable 0, non-consumable 1, subscription 2.
inline constexpr int kConsumable = 0;
inline constexpr int kNonConsumable = 1;
inline constexpr int kSubscription = 2;

// The store's view of one purchasable item (implemented by the program).
class IShopItem {
public:
    virtual ~IShopItem() = default;
    virtual std::string getInAppId() = 0;
    virtual int getProductType() = 0;
    virtual void update(const std::string& currencyCode, const std::string& price, const std::string& title) = 0;
};

// The library's own purchase object, handed back to it for confirmation.
class IPurchase {
public:
    virtual ~IPurchase() = default;
};

// One purchase record.
class IProduct {
public:
    virtual ~IProduct() = default;
    virtual std::string getSku() = 0;
    virtual std::string getJson() = 0;
    virtual std::string getSignature() = 0;
    virtual int getProductType() = 0;
    virtual std::shared_ptr<IPurchase> getPurchase() = 0;
};

class IProductList {
public:
    virtual ~IProductList() = default;
    virtual int size() = 0;
    virtual std::shared_ptr<IProduct> get(int index) = 0;
};

// The purchase listener (implemented by the program).
class IPurchaseProcessor {
public:
    virtual ~IPurchaseProcessor() = default;
    virtual void processPurchase(std::shared_ptr<IProduct> product) = 0;
    virtual void purchaseFailed(const std::string& inAppId, const std::string& errorMessage) = 0;
    virtual void purchaseCanceled(const std::string& inAppId) = 0;
};

class ProductBlock {
public:
    virtual ~ProductBlock() = default;
    virtual void invoke(std::shared_ptr<IProduct> product) = 0;
};

class ProductsListBlock {
public:
    virtual ~ProductsListBlock() = default;
    virtual void invoke(std::shared_ptr<IProductList> list) = 0;
};

// The purchase resolver.
class IPurchaseResolver {
public:
    virtual ~IPurchaseResolver() = default;
    // Exactly one of the runnables runs later.
    virtual void init(std::vector<std::shared_ptr<IShopItem>> items, std::shared_ptr<IPurchaseProcessor> listener,
                      const std::string& key, Runnable onSuccess, Runnable onFailure) = 0;
    virtual bool isInitiated() = 0;
    // Before onSuccess, `update` has been called on the items whose products the store knows.
    virtual void getProductsInfo(Runnable onSuccess, Runnable onFailure) = 0;
    // The outcome comes through the listener.
    virtual void purchaseInApp(std::shared_ptr<IShopItem> item) = 0;
    virtual void getActiveSubscriptions(std::shared_ptr<ProductsListBlock> block) = 0;
    // oldSkus: the subscriptions the new one replaces (none: a null array).
    virtual void purchaseSubscription(std::optional<std::vector<std::string>> oldSkus, const std::string& sku) = 0;
    // The block gets the item's purchase record, or null.
    virtual void getProductForShopItem(std::shared_ptr<IShopItem> item, std::shared_ptr<ProductBlock> block) = 0;
    // True when the store has confirmed (consumed) the purchase.
    virtual bool confirmPendingPurchase(std::shared_ptr<IPurchase> purchase) = 0;
};

// The current activity's purchase resolver (`getPurchaseResolver()`); none until one is set.
void SetActive(std::shared_ptr<IPurchaseResolver> resolver);
std::shared_ptr<IPurchaseResolver> getPurchaseResolver();

class ScopedResolver {
public:
    explicit ScopedResolver(std::shared_ptr<IPurchaseResolver> resolver);
    ~ScopedResolver();
    ScopedResolver(const ScopedResolver&) = delete;
    ScopedResolver& operator=(const ScopedResolver&) = delete;

private:
    std::shared_ptr<IPurchaseResolver> previous_;
};

// A plain purchase record.
struct ProductRecord : IProduct {
    std::string sku, json, signature;
    int productType = kConsumable;
    std::shared_ptr<IPurchase> purchase = std::make_shared<IPurchase>();

    std::string getSku() override { return sku; }
    std::string getJson() override { return json; }
    std::string getSignature() override { return signature; }
    int getProductType() override { return productType; }
    std::shared_ptr<IPurchase> getPurchase() override { return purchase; }
};

struct ProductRecordList : IProductList {
    std::vector<std::shared_ptr<IProduct>> products;
    int size() override { return static_cast<int>(products.size()); }
    std::shared_ptr<IProduct> get(int index) override { return products.at(static_cast<size_t>(index)); }
};

}  // namespace sdk::store

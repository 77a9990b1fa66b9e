#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdk/store/PurchaseLibrary.h"

namespace sdk::store {

// What the player does in the desktop test store's purchase dialog.
enum class PurchaseChoice { Buy, Cancel, Fail };

struct DesktopStoreOptions {
    std::string catalogFile;  // the products: {"products": [{"id", "price", "currency", "title"}]}
    std::string stateFile;    // unconfirmed consumables and owned subscriptions
    double purchaseSeconds = 1.0;
    PurchaseChoice defaultChoice = PurchaseChoice::Buy;
    // Someone is at a window: a purchase without a queued choice waits for Choose instead of
    // taking the default.
    bool playerChooses = false;
};

// One product of the catalog.
struct CatalogProduct {
    std::string id, price, currency, title;
};
// The catalog's products; none for a text that is not such an object (products without an id
// are skipped).
std::vector<CatalogProduct> ParseCatalog(std::string_view text);

// The store's records kept between runs.
struct StoreRecords {
    struct Purchase {
        std::string sku, json, signature;
        int type = kConsumable;
    };
    std::vector<Purchase> unconfirmed;       // consumables bought and not yet confirmed
    std::vector<std::string> subscriptions;  // owned
    int64_t orders = 0;

    std::string Encode() const;
    // Empty records for a text that is not such an object; malformed entries are skipped.
    static StoreRecords Decode(std::string_view text);
    // The same, but none for a text that is not such an object or whose order counter is not a
    // whole number from 0 up: such a file is damaged, not empty.
    static std::optional<StoreRecords> Read(std::string_view text);
};

// A test store for the desktop: sells the catalog's products. A purchase ends once it has been
// open purchaseSeconds of Update and the player has chosen (the next queued choice, else the
// default, else, when the player chooses at a window, whatever Choose says whenever it comes).
// A bought consumable stays in the state file until it is confirmed, so one whose confirmation
// never came is reported again after the next init, as are the owned subscriptions. Callbacks run on
// the thread calling Update.
class DesktopStore : public IPurchaseResolver {
public:
    explicit DesktopStore(DesktopStoreOptions options);

    void init(std::vector<std::shared_ptr<IShopItem>> items, std::shared_ptr<IPurchaseProcessor> listener,
              const std::string& key, Runnable onSuccess, Runnable onFailure) override;
    bool isInitiated() override { return initiated_; }
    void getProductsInfo(Runnable onSuccess, Runnable onFailure) override;
    void purchaseInApp(std::shared_ptr<IShopItem> item) override;
    void getActiveSubscriptions(std::shared_ptr<ProductsListBlock> block) override;
    void purchaseSubscription(std::optional<std::vector<std::string>> oldSkus, const std::string& sku) override;
    void getProductForShopItem(std::shared_ptr<IShopItem> item, std::shared_ptr<ProductBlock> block) override;
    bool confirmPendingPurchase(std::shared_ptr<IPurchase> purchase) override;

    void Update(double seconds);
    void QueueChoice(PurchaseChoice choice) { choices_.push_back(choice); }
    bool DialogOpen() const { return dialog_.has_value(); }

    // The open purchase, for the window's dialog.
    struct OpenPurchase {
        std::string sku, title, price;
        std::optional<PurchaseChoice> choice;  // none: waiting for the player
    };
    std::optional<OpenPurchase> Current() const;
    // The player's choice for the open purchase; false when none is open or it has its choice.
    bool Choose(PurchaseChoice choice);
    const StoreRecords& Records() const { return records_; }

private:
    struct Dialog {
        std::string sku;
        int type = kConsumable;
        std::vector<std::string> replaces;
        double left = 0;
        std::optional<PurchaseChoice> choice;
    };
    struct Bought : IPurchase {
        std::string sku;
        std::string json;
    };

    void Open(std::string sku, int type, std::vector<std::string> replaces);
    void Close();
    std::shared_ptr<IProduct> Record(const StoreRecords::Purchase& purchase);
    StoreRecords::Purchase OwnedSubscription(const std::string& sku) const;
    void Write();
    void Load();

    DesktopStoreOptions options_;
    bool initiated_ = false;
    bool writable_ = true;  // false while a damaged file could not be kept aside
    std::string key_;
    std::vector<std::shared_ptr<IShopItem>> items_;
    std::shared_ptr<IPurchaseProcessor> listener_;
    std::vector<CatalogProduct> catalog_;
    StoreRecords records_;
    std::optional<Dialog> dialog_;
    std::deque<PurchaseChoice> choices_;
    std::deque<Runnable> due_;
};

}  // namespace sdk::store

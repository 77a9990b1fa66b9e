#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/Module.h"
#include "backend/ovra/Saving.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Ref.h"
#include "platform/sdk/store/PurchaseLibrary.h"

namespace engine {
class MainThreadQueue;
}

namespace Korvel::OVRA::Modules::Purchasing {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

// One purchasable item, read from a JSON object.
class PurchaseOVRAItem {
public:
    PurchaseOVRAItem(const nlohmann::ordered_json& node, std::string payloadPlayerId, std::string payloadCurrency);
    virtual ~PurchaseOVRAItem() = default;

    // The store id: "iap_android" when not empty, else "iap".
    const std::string& PlatformInAppName() const { return androidIapName.empty() ? iapName : androidIapName; }
    const std::string& AndroidIapName() const { return PlatformInAppName(); }
    // The store's localised price once known, else "default_price".
    std::string LocalizedPrice() const { return localizedPrice.value_or(defaultPrice); }
    void Update(const std::string& currencyCode, const std::string& price, const std::string& title);

    ProductType type = ProductType::Consumable;
    std::string iapName;
    std::string iosIapName;
    std::string androidIapName;
    double dollarEquivalent = 0;
    std::string defaultPrice;
    std::string payloadPlayerId;
    std::string payloadCurrency;
    std::optional<std::string> localizedCurrency;
    std::optional<std::string> localizedPrice;
    std::optional<std::string> localizedTitle;
};

using Items = std::vector<std::shared_ptr<PurchaseOVRAItem>>;

// One purchase record as the store reported it.
struct Product {
    std::string inAppId;
    std::string json;
    std::string signature;
    int productType = 0;
    std::shared_ptr<sdk::store::IPurchase> purchase;

    // Reads the record's getters once.
    static Product From(sdk::store::IProduct& product);
};

class PurchaseAnswer {
public:
    virtual ~PurchaseAnswer() = default;
};

class AndroidPurchaseAnswer : public PurchaseAnswer {
public:
    AndroidPurchaseAnswer(std::string signature, std::string responseData)
        : signature(std::move(signature)), responseData(std::move(responseData)) {}
    std::string signature;
    std::string responseData;
};

}  // namespace Korvel::OVRA::Modules::Purchasing

namespace Korvel::OVRA::Utils {
using PurchaseItemBlock = std::function<void(const Modules::Purchasing::Items& items)>;
// Store id, code (-1 for success and cancel), message (none for success and cancel).
using PurchasesGlobalBlock =
    std::function<void(const std::string& iapName, int64_t errorCode, const std::optional<std::string>& errorMessage)>;
using PurchaseAnswerBlock = Block<std::shared_ptr<const Modules::Purchasing::PurchaseAnswer>>;
}  // namespace Korvel::OVRA::Utils

namespace Korvel::OVRA::Modules::Purchasing {

class PurchaseItemHandler {
public:
    static constexpr const char* kNotConfirmed = "The store did not confirm the purchase.";

    PurchaseItemHandler(std::shared_ptr<PurchaseOVRAItem> item, Utils::PurchaseAnswerBlock onSuccess, Block<> onCancel,
                        FailBlock onFail)
        : item(std::move(item)), onSuccess(std::move(onSuccess)), onCancel(std::move(onCancel)), onFail(std::move(onFail)) {}

    void CallSuccess(std::shared_ptr<const PurchaseAnswer> answer) const;
    void CallCancel() const;
    // onFail(8, "Failed with reason: " + message)
    void CallFail(const std::string& message) const;
    // onFail(code, a fixed text)
    void CallFail(int64_t code) const;

    std::shared_ptr<PurchaseOVRAItem> item;
    Utils::PurchaseAnswerBlock onSuccess;
    Block<> onCancel;
    FailBlock onFail;
};

class PurchasesGlobalHandler {
public:
    void CallSuccess(const std::string& iapName) const;
    void CallCancel(const std::string& iapName) const;
    void CallFail(const std::string& iapName, int64_t code, const std::string& message) const;

    Utils::PurchasesGlobalBlock onSuccess, onCancel, onFail;
};

class PurchasesPendingProductsHandler {
public:
    void CallPending(const std::string& iapName) const;
    Utils::PurchasesGlobalBlock onPending;
};

// The purchases module's saved state "purchases_state": {"active"}.
class PurchasesState : public ModuleState {
public:
    Items currentPurchaseItems;
};

// The store purchases: items, prices, purchases, the app-wide observer and pending purchases.
class PurchasesModule : public Module, public Saving::ISavable {
public:
    static constexpr const char* kSaveKey = "purchases_state";
    static constexpr const char* kNotInitialized = "Need to call Initialize() before calling another methods";

    PurchasesModule(Networking::INetworkBehaviour* networkBehaviour, const nlohmann::ordered_json* saved);

    std::string Abbrevation() const override { return "i"; }
    ModuleState* GetModuleState() override { return &purchasesState; }
    std::optional<Saving::Save> ToSave() override;
    PurchasesState& State() { return purchasesState; }

    virtual bool Initialized() = 0;
    virtual void Initialize(Items items, Block<> onSuccess, FailBlock onFail) = 0;
    virtual void ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending);
    virtual void RestorePurchases(Block<> onSuccess, FailBlock onFail) = 0;
    virtual void ValidatePurchase(std::shared_ptr<PurchaseOVRAItem> item, FailBlock onFail) = 0;

    void GetProductsInfo(Utils::PurchaseItemBlock onSuccess, FailBlock onFail);
    void PurchaseItem(std::shared_ptr<PurchaseOVRAItem> item, Utils::PurchaseAnswerBlock onSuccess, Block<> onCancel,
                      FailBlock onFail);
    void SetGlobalValidationObserver(Utils::PurchasesGlobalBlock onSuccess, Utils::PurchasesGlobalBlock onCancel,
                                     Utils::PurchasesGlobalBlock onFail);
    // The first handler whose item's store id equals the given one.
    PurchaseItemHandler* GetPurchaseHandler(const std::string& storeId);
    static void NotInitializedError(const FailBlock& onFail);

protected:
    virtual void InvokeGetProductsInfo(Utils::PurchaseItemBlock onSuccess, FailBlock onFail) = 0;
    virtual void InvokePurchaseItem(std::shared_ptr<PurchaseOVRAItem> item, Utils::PurchaseAnswerBlock onSuccess,
                                    Block<> onCancel, FailBlock onFail) = 0;
    // Removes and returns the first handler for the store id (none when there is none).
    std::unique_ptr<PurchaseItemHandler> TakeHandler(const std::string& storeId);

    PurchasesState purchasesState;
    std::optional<PurchasesGlobalHandler> globalHandler;
    std::optional<PurchasesPendingProductsHandler> pendingHandler;
    std::vector<std::unique_ptr<PurchaseItemHandler>> handlers;
};

}  // namespace Korvel::OVRA::Modules::Purchasing

namespace Korvel::OVRA::Modules::Purchasing::AndroidNative {

// The store's view of one item.
class ShopItem : public sdk::store::IShopItem {
public:
    // Every update reaches the item on the main thread, through the queue.
    ShopItem(std::shared_ptr<PurchaseOVRAItem> item, engine::MainThreadQueue* queue, std::shared_ptr<const bool> alive);

    std::string getInAppId() override { return storeId_; }
    int getProductType() override { return productType_; }
    void update(const std::string& currencyCode, const std::string& price, const std::string& title) override;

    const std::shared_ptr<PurchaseOVRAItem>& Item() const { return item_; }

private:
    std::shared_ptr<PurchaseOVRAItem> item_;
    const std::string storeId_;
    const int productType_;
    engine::MainThreadQueue* queue_;
    std::shared_ptr<const bool> alive_;
};

}  // namespace Korvel::OVRA::Modules::Purchasing::AndroidNative

namespace Korvel::OVRA::Modules::Purchasing {

// The purchases module over the app's purchase library. Every library callback reaches it on the
// main thread through the main-thread queue, whatever thread the library calls from.
class AndroidPurchasesModule : public PurchasesModule {
public:
    static constexpr const char* kInitFailed = "Native purchases initialization failed.";
    static constexpr const char* kNoResolver = "The activity offers no purchase resolver.";

    AndroidPurchasesModule(Networking::INetworkBehaviour* networkBehaviour, const nlohmann::ordered_json* saved);
    ~AndroidPurchasesModule() override;

    bool Initialized() override;
    void Initialize(Items items, Block<> onSuccess, FailBlock onFail) override;
    void RestorePurchases(Block<> onSuccess, FailBlock onFail) override;
    void ValidatePurchase(std::shared_ptr<PurchaseOVRAItem> item, FailBlock onFail) override;
    void ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending) override;

    // The listener's calls, on the main thread.
    void ProcessPurchase(const Product& product);
    void PurchaseFailed(const std::string& storeId, const std::string& message);
    void PurchaseCanceled(const std::string& storeId);

    std::shared_ptr<AndroidNative::ShopItem> GetShopItemWithId(const std::string& storeId) const;
    const std::vector<Product>& PendingProducts() const { return pendingProducts; }

protected:
    void InvokeGetProductsInfo(Utils::PurchaseItemBlock onSuccess, FailBlock onFail) override;
    void InvokePurchaseItem(std::shared_ptr<PurchaseOVRAItem> item, Utils::PurchaseAnswerBlock onSuccess,
                            Block<> onCancel, FailBlock onFail) override;

private:
    class PurchaseListener;
    class ProductBlockProxy;
    class ProductListBlockProxy;

    void CompletePurchase(const Product& product);
    // fn runs on the main thread, unless the module has gone by then.
    sdk::store::Runnable OnMain(std::function<void()> fn);

    std::shared_ptr<sdk::store::IPurchaseResolver> resolver;
    std::vector<std::shared_ptr<AndroidNative::ShopItem>> allShopItems;
    std::vector<Product> pendingProducts;
    engine::MainThreadQueue* queue_;
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::OVRA::Modules::Purchasing

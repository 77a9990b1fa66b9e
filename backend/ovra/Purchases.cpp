/*
 * Carries purchases from the game to the store library and the store's answers back to the waiting
 * callbacks. A request adds a handler to a shared list and calls the resolver; the answer is
 * copied, posted to the main-thread queue and matched to a handler by store id. A matched purchase
 * is reported to the global observer, then to its own callbacks, while an unmatched one goes to
 * the pending observer or waits in a list. Initialize comes first, because product queries and
 * purchases are refused until the resolver reports itself initiated.
 */
#include "backend/ovra/Purchases.h"

#include <algorithm>
#include <utility>

#include "backend/ovra/Common.h"
#include "backend/ovra/Logger.h"
#include "foundation/core/JSONNodeExtension.h"
#include "platform/engine/MainThreadQueue.h"

namespace Korvel::OVRA::Modules::Purchasing {

namespace {
using Json = nlohmann::ordered_json;
using namespace JSONNodeExtension;
using Utils::FailCode;

void Invoke(const Utils::PurchasesGlobalBlock& block, const std::string& iapName, int64_t code,
            const std::optional<std::string>& message) {
    if (block) block(iapName, code, message);
}
}  // namespace

PurchaseOVRAItem::PurchaseOVRAItem(const Json& node, std::string playerId, std::string currency)
    : payloadPlayerId(std::move(playerId)), payloadCurrency(std::move(currency)) {
    const int code = GetIntOrDefault(Member(node, "product_type"), 0);
    // Codes other than 1 and 2 become Consumable, so type holds one of the three enumerators
    // whatever the JSON says: 2 gives Subscription, 7 gives Consumable.
    type = code == 1 ? ProductType::NonConsumable : code == 2 ? ProductType::Subscription : ProductType::Consumable;
    iapName = GetStringOrDefault(Member(node, "iap"), "");
    iosIapName = GetStringOrDefault(Member(node, "iap_ios"), "");
    androidIapName = GetStringOrDefault(Member(node, "iap_android"), "");
    dollarEquivalent = GetDoubleOrDefault(Member(node, "equivalent"), 0.0);
    defaultPrice = GetStringOrDefault(Member(node, "default_price"), "");
}

void PurchaseOVRAItem::Update(const std::string& currencyCode, const std::string& price, const std::string& title) {
    // Once these optionals are set, LocalizedPrice returns the store's price in place of
    // defaultPrice, even an empty one, since value_or tests presence and not content.
    localizedCurrency = currencyCode;
    localizedPrice = price;
    localizedTitle = title;
}

// The strings are copied out so that a queued task can work without the library's product object;
// purchase stays a shared pointer because confirmPendingPurchase needs it later.
Product Product::From(sdk::store::IProduct& product) {
    return Product{product.getSku(), product.getJson(), product.getSignature(), product.getProductType(),
                   product.getPurchase()};
}

void PurchaseItemHandler::CallSuccess(std::shared_ptr<const PurchaseAnswer> answer) const {
    if (onSuccess) onSuccess(std::move(answer));
}
void PurchaseItemHandler::CallCancel() const { DelegateUtils::SafeInvoke(onCancel); }
void PurchaseItemHandler::CallFail(const std::string& message) const {
    Utils::Common::SafeInvoke(onFail, FailCode::FailedPurchase, "Failed with reason: " + message);
}
void PurchaseItemHandler::CallFail(int64_t code) const { DelegateUtils::SafeInvoke(onFail, code, kNotConfirmed); }

void PurchasesGlobalHandler::CallSuccess(const std::string& iapName) const {
    Logger::LogMessage("Global success " + iapName);
    Invoke(onSuccess, iapName, -1, std::nullopt);
}
void PurchasesGlobalHandler::CallCancel(const std::string& iapName) const {
    Logger::LogMessage("Global cancel " + iapName);
    Invoke(onCancel, iapName, -1, std::nullopt);
}
void PurchasesGlobalHandler::CallFail(const std::string& iapName, int64_t code, const std::string& message) const {
    Logger::LogMessage("Global failed " + iapName + " " + message);
    Invoke(onFail, iapName, code, message);
}
void PurchasesPendingProductsHandler::CallPending(const std::string& iapName) const {
    Invoke(onPending, iapName, -1, std::nullopt);
}

// The derived part does not exist yet while this body runs, so nothing called from here may depend
// on Initialized() or the other pure virtual methods.
PurchasesModule::PurchasesModule(Networking::INetworkBehaviour* network, const Json* saved) : Module(network) {
    Logger::LogMessage("Creating Purchases module...");
    purchasesState.DecodeData(saved);
    Activate();
    Logger::LogMessage("Purchases module created.");
}

std::optional<Saving::Save> PurchasesModule::ToSave() {
    // With the replace handler, invalid UTF-8 in the state is written as U+FFFD; the default
    // strict handler would throw out of the save.
    return Saving::Save(kSaveKey, purchasesState.EncodeData().dump(-1, ' ', false, Json::error_handler_t::replace));
}

void PurchasesModule::NotInitializedError(const FailBlock& onFail) {
    Utils::Common::SafeInvoke(onFail, FailCode::PurchasesModuleNotInitialized, kNotInitialized);
}

void PurchasesModule::GetProductsInfo(Utils::PurchaseItemBlock onSuccess, FailBlock onFail) {
    // InvokeGetProductsInfo dereferences the resolver without a check, so this gate is what keeps
    // it from running on a null pointer.
    if (!Initialized()) {
        NotInitializedError(onFail);
        return;
    }
    InvokeGetProductsInfo(std::move(onSuccess), std::move(onFail));
}

void PurchasesModule::PurchaseItem(std::shared_ptr<PurchaseOVRAItem> item, Utils::PurchaseAnswerBlock onSuccess,
                                   Block<> onCancel, FailBlock onFail) {
    if (!Initialized()) {
        NotInitializedError(onFail);
        return;
    }
    InvokePurchaseItem(std::move(item), std::move(onSuccess), std::move(onCancel), std::move(onFail));
}

void PurchasesModule::SetGlobalValidationObserver(Utils::PurchasesGlobalBlock onSuccess,
                                                  Utils::PurchasesGlobalBlock onCancel,
                                                  Utils::PurchasesGlobalBlock onFail) {
    globalHandler = PurchasesGlobalHandler{std::move(onSuccess), std::move(onCancel), std::move(onFail)};
}

void PurchasesModule::ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending) {
    pendingHandler = PurchasesPendingProductsHandler{std::move(onPending)};
}

// The pointer stays owned by the handlers list and is valid until TakeHandler removes that entry.
// Handlers without an item cannot match.
PurchaseItemHandler* PurchasesModule::GetPurchaseHandler(const std::string& storeId) {
    for (auto& handler : handlers)
        if (handler->item && handler->item->PlatformInAppName() == storeId) return handler.get();
    return nullptr;
}

std::unique_ptr<PurchaseItemHandler> PurchasesModule::TakeHandler(const std::string& storeId) {
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const auto& h) { return h->item && h->item->PlatformInAppName() == storeId; });
    if (it == handlers.end()) return nullptr;
    // Moved out first, because erase would destroy the handler along with its slot. New handlers
    // are appended, so of two for one id the older is taken first.
    auto taken = std::move(*it);
    handlers.erase(it);
    return taken;
}

}  // namespace Korvel::OVRA::Modules::Purchasing

namespace Korvel::OVRA::Modules::Purchasing::AndroidNative {

// The id and type are copied once, so the getters do not read the item. item_ is declared first
// and thus initialised first, which lets the later initialisers read it after the parameter is
// moved from.
ShopItem::ShopItem(std::shared_ptr<PurchaseOVRAItem> item, engine::MainThreadQueue* queue, std::shared_ptr<const bool> alive)
    : item_(std::move(item)),
      storeId_(item_ ? item_->PlatformInAppName() : std::string()),
      productType_(item_ ? static_cast<int>(item_->type) : 0),
      queue_(queue),
      alive_(std::move(alive)) {}

void ShopItem::update(const std::string& currencyCode, const std::string& price, const std::string& title) {
    // The task holds its own copies and a share of the item, not this, so the view may be gone
    // when it runs. The alive flag is read at that time.
    queue_->Post([item = item_, alive = alive_, currencyCode, price, title] {
        if (*alive && item) item->Update(currencyCode, price, title);
    });
}

}  // namespace Korvel::OVRA::Modules::Purchasing::AndroidNative

namespace Korvel::OVRA::Modules::Purchasing {

using AndroidNative::ShopItem;

// Turns the store's purchase events into queued calls on the module. module_ is a plain pointer,
// so its use depends on the alive flag.
class AndroidPurchasesModule::PurchaseListener : public sdk::store::IPurchaseProcessor {
public:
    PurchaseListener(AndroidPurchasesModule* module) : module_(module), queue_(module->queue_), alive_(module->lifetime_.Token()) {}

    void processPurchase(std::shared_ptr<sdk::store::IProduct> product) override {
        if (!product) return;
        Post([product = Product::From(*product)](AndroidPurchasesModule& m) { m.ProcessPurchase(product); });
    }
    void purchaseFailed(const std::string& inAppId, const std::string& errorMessage) override {
        Post([inAppId, errorMessage](AndroidPurchasesModule& m) { m.PurchaseFailed(inAppId, errorMessage); });
    }
    void purchaseCanceled(const std::string& inAppId) override {
        Post([inAppId](AndroidPurchasesModule& m) { m.PurchaseCanceled(inAppId); });
    }

private:
    template <class F>
    void Post(F fn) {
        // The flag is tested inside the task and not before posting, because the module may be
        // destroyed while the task waits in the queue.
        queue_->Post([module = module_, alive = alive_, fn = std::move(fn)] {
            if (*alive) fn(*module);
        });
    }
    AndroidPurchasesModule* module_;
    engine::MainThreadQueue* queue_;
    std::shared_ptr<const bool> alive_;
};

// Carries one product lookup back to the main thread. A null product becomes an empty optional and
// the callback still runs, which lets ValidatePurchase report the failure.
class AndroidPurchasesModule::ProductBlockProxy : public sdk::store::ProductBlock {
public:
    ProductBlockProxy(engine::MainThreadQueue* queue, std::shared_ptr<const bool> alive,
                      std::function<void(std::optional<Product>)> callback)
        : queue_(queue), alive_(std::move(alive)), callback_(std::move(callback)) {}
    void invoke(std::shared_ptr<sdk::store::IProduct> product) override {
        std::optional<Product> record;
        if (product) record = Product::From(*product);
        queue_->Post([alive = alive_, callback = callback_, record = std::move(record)] {
            if (*alive && callback) callback(record);
        });
    }

private:
    engine::MainThreadQueue* queue_;
    std::shared_ptr<const bool> alive_;
    std::function<void(std::optional<Product>)> callback_;
};

class AndroidPurchasesModule::ProductListBlockProxy : public sdk::store::ProductsListBlock {
public:
    ProductListBlockProxy(engine::MainThreadQueue* queue, std::shared_ptr<const bool> alive,
                          std::function<void(std::vector<std::string>)> callback)
        : queue_(queue), alive_(std::move(alive)), callback_(std::move(callback)) {}
    void invoke(std::shared_ptr<sdk::store::IProductList> list) override {
        // Null entries are skipped, so "a", null, "b" becomes two ids. An empty result is posted
        // too, or a first subscription purchase would not go on to the store.
        std::vector<std::string> ids;
        if (list)
            for (int i = 0; i < list->size(); ++i)
                if (auto product = list->get(i)) ids.push_back(product->getSku());
        queue_->Post([alive = alive_, callback = callback_, ids = std::move(ids)] {
            if (*alive && callback) callback(ids);
        });
    }

private:
    engine::MainThreadQueue* queue_;
    std::shared_ptr<const bool> alive_;
    std::function<void(std::vector<std::string>)> callback_;
};

AndroidPurchasesModule::AndroidPurchasesModule(Networking::INetworkBehaviour* network, const Json* saved)
    : PurchasesModule(network, saved), queue_(&engine::MainThreadQueue::Main()) {}

AndroidPurchasesModule::~AndroidPurchasesModule() = default;

sdk::store::Runnable AndroidPurchasesModule::OnMain(std::function<void()> fn) {
    // The library may call the outer function on any thread; that just posts the inner one, which
    // tests the alive flag before fn. Callbacks that capture this rely on that test.
    return [queue = queue_, alive = lifetime_.Token(), fn = std::move(fn)] {
        queue->Post([alive, fn] {
            if (*alive) fn();
        });
    };
}

bool AndroidPurchasesModule::Initialized() { return resolver != nullptr && resolver->isInitiated(); }

void AndroidPurchasesModule::Initialize(Items items, Block<> onSuccess, FailBlock onFail) {
    // While a resolver is held, a repeated call does nothing: its items are ignored and neither
    // callback runs.
    if (resolver) return;
    Logger::LogMessage("Initializing Android Purchases module...");
    purchasesState.currentPurchaseItems = std::move(items);
    resolver = sdk::store::getPurchaseResolver();
    if (!resolver) {
        Logger::LogMessage(kNoResolver);
        Utils::Common::SafeInvoke(onFail, FailCode::PurchasesModuleNotInitialized, kNoResolver);
        return;
    }
    allShopItems.clear();
    std::vector<std::shared_ptr<sdk::store::IShopItem>> views;
    for (const auto& item : purchasesState.currentPurchaseItems) {
        auto view = std::make_shared<ShopItem>(item, queue_, lifetime_.Token());
        allShopItems.push_back(view);
        views.push_back(view);
    }
    resolver->init(std::move(views), std::make_shared<PurchaseListener>(this), Utils::Common::StoreKey(),
                   OnMain([onSuccess] {
                       Logger::LogMessage("Purchases module initialized. OLD");
                       DelegateUtils::SafeInvoke(onSuccess);
                   }),
                   OnMain([this, onFail] {
                       Logger::LogMessage(kInitFailed);
                       // A later Initialize may connect again.
                       resolver.reset();
                       allShopItems.clear();
                       Utils::Common::SafeInvoke(onFail, FailCode::PurchasesModuleNotInitialized, kInitFailed);
                   }));
}

// The answer is the module's own item list; the store's prices reach those same objects
// separately, through ShopItem::update.
void AndroidPurchasesModule::InvokeGetProductsInfo(Utils::PurchaseItemBlock onSuccess, FailBlock onFail) {
    resolver->getProductsInfo(OnMain([this, onSuccess] {
                                  if (onSuccess) onSuccess(purchasesState.currentPurchaseItems);
                              }),
                              OnMain([onFail] {
                                  Utils::Common::SafeInvoke(onFail, FailCode::PurchasePriceUpdateFailed,
                                                            "Purchase update failed");
                              }));
}

std::shared_ptr<ShopItem> AndroidPurchasesModule::GetShopItemWithId(const std::string& storeId) const {
    for (const auto& view : allShopItems)
        if (view->Item() && view->Item()->PlatformInAppName() == storeId) return view;
    return nullptr;
}

void AndroidPurchasesModule::InvokePurchaseItem(std::shared_ptr<PurchaseOVRAItem> item,
                                                Utils::PurchaseAnswerBlock onSuccess, Block<> onCancel,
                                                FailBlock onFail) {
    // Matching goes by store id, so the caller's item need not be the registered object: the store
    // gets the registered view, while the handler keeps the caller's item.
    auto view = item ? GetShopItemWithId(item->PlatformInAppName()) : nullptr;
    if (!view) {
        Utils::Common::SafeInvoke(onFail, FailCode::FailedPurchase,
                                  "There is no active and available product with: " + (item ? item->iapName : std::string()));
        return;
    }
    // The handler must be listed before the resolver is called, since ProcessPurchase treats an
    // answer without one as a pending purchase.
    handlers.push_back(std::make_unique<PurchaseItemHandler>(item, std::move(onSuccess), std::move(onCancel), std::move(onFail)));
    if (item->type == ProductType::Subscription) {
        const std::string storeId = item->PlatformInAppName();
        resolver->getActiveSubscriptions(std::make_shared<ProductListBlockProxy>(
            queue_, lifetime_.Token(), [this, storeId](std::vector<std::string> active) {
                // Tested again because this runs in a later task, and a failed initialisation
                // resets the resolver.
                if (resolver) resolver->purchaseSubscription(std::move(active), storeId);
            }));
        return;
    }
    resolver->purchaseInApp(view);
}

void AndroidPurchasesModule::ProcessPurchase(const Product& product) {
    Logger::LogMessage("Processing purchase: " + product.inAppId);
    if (GetPurchaseHandler(product.inAppId) != nullptr) {
        CompletePurchase(product);
        return;
    }
    Logger::LogMessage("Need to process pending iap: " + product.inAppId);
    // With an observer set, it gets the id and the record is not kept; without one, the whole
    // record waits for ProcessPendingProducts. Nothing is confirmed on this path.
    if (pendingHandler) pendingHandler->CallPending(product.inAppId);
    else pendingProducts.push_back(product);
}

void AndroidPurchasesModule::CompletePurchase(const Product& product) {
    // This check is what allows taken to be dereferenced below without a test.
    if (GetPurchaseHandler(product.inAppId) == nullptr) return;
    bool confirmed = true;
    // Consumables alone depend on the store's confirmation: productType 0 asks
    // confirmPendingPurchase, while 1 and 2 count as confirmed without a call. A missing resolver
    // makes a consumable fail.
    if (product.productType == static_cast<int>(ProductType::Consumable))
        confirmed = resolver != nullptr && resolver->confirmPendingPurchase(product.purchase);
    // The handler leaves the list before anyone hears: a callback may start the next purchase.
    auto taken = TakeHandler(product.inAppId);
    if (confirmed) {
        if (globalHandler) globalHandler->CallSuccess(product.inAppId);
        taken->CallSuccess(std::make_shared<AndroidPurchaseAnswer>(product.signature, product.json));
    } else {
        if (globalHandler)
            globalHandler->CallFail(product.inAppId, static_cast<int64_t>(FailCode::NoMatchingShopItem),
                                    "Product " + product.inAppId + " not confirmed");
        taken->CallFail(static_cast<int64_t>(FailCode::NoMatchingShopItem));
    }
}

void AndroidPurchasesModule::PurchaseFailed(const std::string& storeId, const std::string& message) {
    Logger::LogMessage("Purchase failed: " + storeId + "; Message: " + message);
    auto taken = TakeHandler(storeId);
    if (globalHandler)
        globalHandler->CallFail(storeId, static_cast<int64_t>(FailCode::FailedPurchase), "Failed with reason: " + message);
    // The raw message goes in because CallFail adds the prefix itself; for "timeout" both sides
    // hear "Failed with reason: timeout".
    if (taken) taken->CallFail(message);
}

void AndroidPurchasesModule::PurchaseCanceled(const std::string& storeId) {
    Logger::LogMessage("Purchase canceled: " + storeId);
    // As with a failure, the handler is removed before the callbacks, so a purchase restarted from
    // one of them adds a fresh handler that stays listed.
    auto taken = TakeHandler(storeId);
    if (globalHandler) globalHandler->CallCancel(storeId);
    if (taken) taken->CallCancel();
}

void AndroidPurchasesModule::ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending) {
    // The base call must come first: it sets pendingHandler, which the loop dereferences without a
    // check.
    PurchasesModule::ProcessPendingProducts(std::move(onPending));
    // The list is emptied before the observer runs, so each record is announced once and a
    // callback that reaches pendingProducts cannot disturb the loop.
    auto pending = std::move(pendingProducts);
    pendingProducts.clear();
    for (const auto& product : pending) pendingHandler->CallPending(product.inAppId);
}

void AndroidPurchasesModule::RestorePurchases(Block<>, FailBlock onFail) {
    Utils::Common::SafeInvoke(onFail, FailCode::PurchaseRestorationFailed, "Restoring purchases is not supported here.");
}

// Unlike PurchaseItem, this does not pass the Initialized gate and so tests the resolver itself.
// Once a record is found, the result goes to the global observer, not to onFail.
void AndroidPurchasesModule::ValidatePurchase(std::shared_ptr<PurchaseOVRAItem> item, FailBlock onFail) {
    auto view = item ? GetShopItemWithId(item->PlatformInAppName()) : nullptr;
    if (!view || !resolver) {
        Utils::Common::SafeInvoke(onFail, FailCode::NoMatchingShopItem, "There is no ShopItem with the same product_id");
        return;
    }
    resolver->getProductForShopItem(
        view, std::make_shared<ProductBlockProxy>(queue_, lifetime_.Token(), [this, item, onFail](std::optional<Product> product) {
            if (!product) {
                Utils::Common::SafeInvoke(onFail, FailCode::NoMatchingShopItem, "There is no Product with the same product_id");
                return;
            }
            // A handler without callbacks is enough: it lets CompletePurchase pass its lookup and
            // take an entry.
            handlers.push_back(std::make_unique<PurchaseItemHandler>(item, nullptr, nullptr, nullptr));
            // Completed under the item's store id, whatever id the record carries.
            Product record = *product;
            // If the item's id is "gold" and the record says "gold_1", a lookup by the record's id
            // would miss this handler.
            record.inAppId = item->PlatformInAppName();
            CompletePurchase(record);
        }));
}

}  // namespace Korvel::OVRA::Modules::Purchasing

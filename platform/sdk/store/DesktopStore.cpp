/*
 * Plays the part of a store on the desktop: products come from a catalog file, and purchases,
 * subscriptions and the order counter are kept in a records file. Callbacks are queued in due_ and
 * run by Update(), except for the outcome of a purchase dialog, which Close() reports to the
 * listener directly from Update(). A purchase opens one dialog at a time, which ends when its time
 * has run out and a choice is there. Bought consumables stay unconfirmed, and are reported again
 * at each init(), until confirmPendingPurchase() removes them. init() comes first, since it
 * supplies the catalog, listener and key the rest works with.
 */
#include "platform/sdk/store/DesktopStore.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace sdk::store {

namespace {
using Json = nlohmann::ordered_json;

std::string Text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Two lowercase digits per byte, so the 16-byte digest gives 32 characters; a byte of 10 becomes
// "0a". The buffer's third char holds the terminator.
std::string Md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}
}  // namespace

// Text that isn't a JSON object with a product array gives an empty catalog. Rows without an id
// are dropped, while a missing price, currency or title just stays empty.
std::vector<CatalogProduct> ParseCatalog(std::string_view text) {
    std::vector<CatalogProduct> products;
    auto read = engine::ReadJson(text);
    if (!read || !read.value->is_object()) return products;
    const Json& json = *read.value;
    auto list = json.find("products");
    if (list == json.end() || !list->is_array()) return products;
    for (const auto& row : *list) {
        if (!row.is_object()) continue;
        CatalogProduct product{Text(row, "id"), Text(row, "price"), Text(row, "currency"), Text(row, "title")};
        if (!product.id.empty()) products.push_back(std::move(product));
    }
    return products;
}

std::string StoreRecords::Encode() const {
    Json unconfirmedJson = Json::array();
    for (const auto& p : unconfirmed)
        unconfirmedJson.push_back({{"sku", p.sku}, {"json", p.json}, {"signature", p.signature}, {"type", p.type}});
    // Invalid UTF-8 is replaced instead of throwing, so odd text in a purchase can't stop the
    // records from being encoded.
    return Json{{"unconfirmed", unconfirmedJson}, {"subscriptions", subscriptions}, {"orders", orders}}.dump(
        2, ' ', false, Json::error_handler_t::replace);
}

// Turns damaged text into empty records. Load() calls Read() instead because it has to tell damage
// from emptiness.
StoreRecords StoreRecords::Decode(std::string_view text) { return Read(text).value_or(StoreRecords{}); }

// Lenient with the lists, where bad rows are skipped, but strict with the root and the order
// counter: either being wrong makes the whole text count as damaged.
std::optional<StoreRecords> StoreRecords::Read(std::string_view text) {
    StoreRecords records;
    auto read = engine::ReadJson(text);
    if (!read || !read.value->is_object()) return std::nullopt;
    const Json& json = *read.value;
    if (auto list = json.find("unconfirmed"); list != json.end() && list->is_array()) {
        for (const auto& row : *list) {
            if (!row.is_object()) continue;
            // A row without an integer type counts as a consumable.
            Purchase p{Text(row, "sku"), Text(row, "json"), Text(row, "signature"), kConsumable};
            auto type = row.find("type");
            if (type != row.end() && type->is_number_integer()) p.type = type->get<int>();
            if (!p.sku.empty()) records.unconfirmed.push_back(std::move(p));
        }
    }
    if (auto list = json.find("subscriptions"); list != json.end() && list->is_array()) {
        for (const auto& sku : *list)
            if (sku.is_string()) records.subscriptions.push_back(sku.get<std::string>());
    }
    // A missing counter keeps its default. The parser stores non-negative numbers as unsigned, so
    // 5 takes the first branch; -1 and 2.5 match neither and reject the records.
    if (auto orders = json.find("orders"); orders != json.end()) {
        // An unsigned value above the int64 range would wrap: the counter is damaged then.
        if (orders->is_number_unsigned() && orders->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
            records.orders = static_cast<int64_t>(orders->get<uint64_t>());
        else if (orders->is_number_integer() && !orders->is_number_unsigned() && orders->get<int64_t>() >= 0)
            records.orders = orders->get<int64_t>();
        else
            return std::nullopt;
    }
    return records;
}

DesktopStore::DesktopStore(DesktopStoreOptions options) : options_(std::move(options)) {}

void DesktopStore::init(std::vector<std::shared_ptr<IShopItem>> items, std::shared_ptr<IPurchaseProcessor> listener,
                        const std::string& key, Runnable onSuccess, Runnable onFailure) {
    items_ = std::move(items);
    listener_ = std::move(listener);
    key_ = key;
    auto catalogText = engine::ReadFile(options_.catalogFile);
    if (!catalogText) {
        engine::LogWarning("Desktop store: no catalog at " + options_.catalogFile);
        // Queued, not called, so the caller never gets its answer while still inside init().
        due_.push_back(std::move(onFailure));
        return;
    }
    catalog_ = ParseCatalog(*catalogText);
    // Has to precede the reports below, which are built from the loaded records.
    Load();
    initiated_ = true;
    engine::LogInfo("Desktop store: " + std::to_string(catalog_.size()) + " products, " +
                    std::to_string(records_.unconfirmed.size()) + " unconfirmed purchases");
    // The queue runs in order, so the caller hears of success before any purchase. Two unconfirmed
    // purchases and one subscription queue four calls: success, the two, then the subscription.
    due_.push_back(std::move(onSuccess));
    // Owned subscriptions are reported after them, as a real store does at each start: a
    // subscriber stays one across restarts.
    std::vector<StoreRecords::Purchase> reported = records_.unconfirmed;
    for (const auto& sku : records_.subscriptions) reported.push_back(OwnedSubscription(sku));
    for (const auto& purchase : reported) {
        // The product is built now, but listener_ is read when Update() runs the call.
        auto product = Record(purchase);
        due_.push_back([this, product] {
            if (listener_) listener_->processPurchase(product);
        });
    }
}

// Only the sku of a subscription is recorded, so its purchase is rebuilt from it. The order id
// derives from the sku and not from the counter, which keeps the JSON and signature the same at
// each start while the key stays the same.
StoreRecords::Purchase DesktopStore::OwnedSubscription(const std::string& sku) const {
    StoreRecords::Purchase purchase;
    purchase.sku = sku;
    purchase.type = kSubscription;
    purchase.json = Json{{"orderId", "DESKTOP.SUB." + sku}, {"productId", sku}, {"purchaseState", 0}}.dump();
    purchase.signature = Md5Hex(key_ + purchase.json);
    return purchase;
}

void DesktopStore::getProductsInfo(Runnable onSuccess, Runnable onFailure) {
    if (!initiated_) {
        due_.push_back(std::move(onFailure));
        return;
    }
    // Items are updated when the answer runs, before onSuccess, so the callback sees the new
    // prices. An item with no match in the catalog is left as it was.
    due_.push_back([this, onSuccess = std::move(onSuccess)] {
        for (const auto& item : items_) {
            const std::string id = item->getInAppId();
            auto it = std::find_if(catalog_.begin(), catalog_.end(), [&](const CatalogProduct& p) { return p.id == id; });
            if (it != catalog_.end()) item->update(it->currency, it->price, it->title);
        }
        if (onSuccess) onSuccess();
    });
}

// Refusals are queued for the listener held at the time of the call. They are checked first, so a
// refused purchase doesn't use up an entry of choices_.
void DesktopStore::Open(std::string sku, int type, std::vector<std::string> replaces) {
    auto listener = listener_;
    if (dialog_) {
        due_.push_back([listener, sku] {
            if (listener) listener->purchaseFailed(sku, "Another purchase is in progress");
        });
        return;
    }
    const bool known =
        std::any_of(catalog_.begin(), catalog_.end(), [&](const CatalogProduct& p) { return p.id == sku; });
    if (!known) {
        due_.push_back([listener, sku] {
            if (listener) listener->purchaseFailed(sku, "Item unavailable");
        });
        return;
    }
    // A scripted choice from choices_ wins over the default, even when the player chooses. With
    // neither, the choice stays empty and the dialog waits for Choose().
    std::optional<PurchaseChoice> choice;
    if (!options_.playerChooses) choice = options_.defaultChoice;
    if (!choices_.empty()) {
        choice = choices_.front();
        choices_.pop_front();
    }
    dialog_ = Dialog{std::move(sku), type, std::move(replaces), options_.purchaseSeconds, choice};
}

// Title and price are looked up in the catalog, as the dialog keeps only the sku; they stay empty
// if it has no such product.
std::optional<DesktopStore::OpenPurchase> DesktopStore::Current() const {
    if (!dialog_) return std::nullopt;
    OpenPurchase open{dialog_->sku, {}, {}, dialog_->choice};
    for (const auto& p : catalog_)
        if (p.id == dialog_->sku) {
            open.title = p.title;
            open.price = p.price;
            break;
        }
    return open;
}

// The first choice stands: a second call, or one on a dialog with a preset choice, returns false.
// The dialog itself closes in a later Update().
bool DesktopStore::Choose(PurchaseChoice choice) {
    if (!dialog_ || dialog_->choice) return false;
    dialog_->choice = choice;
    return true;
}

// Needs an open dialog with a choice made, which Update() checks before calling.
void DesktopStore::Close() {
    Dialog dialog = std::move(*dialog_);
    // Reset before the listener is called, so that it can start another purchase from its
    // callback; otherwise Open() would refuse it as already in progress.
    dialog_.reset();
    auto listener = listener_;
    // Without a listener the purchase is dropped: nothing is recorded and no order number is used.
    if (!listener) return;
    if (dialog.choice == PurchaseChoice::Cancel) {
        listener->purchaseCanceled(dialog.sku);
        return;
    }
    if (dialog.choice == PurchaseChoice::Fail) {
        listener->purchaseFailed(dialog.sku, "The payment was declined");
        return;
    }
    // Checked before the increment below, which would overflow at this value.
    if (records_.orders == INT64_MAX) {
        // No order number is left: refused, and the records stay as they are.
        engine::LogWarning("Desktop store: no order number is left for " + dialog.sku);
        listener->purchaseFailed(dialog.sku, "No order number is left");
        return;
    }
    StoreRecords::Purchase purchase;
    purchase.sku = dialog.sku;
    purchase.type = dialog.type;
    // The counter is raised first, so a count of 4 gives "DESKTOP.5". The number keeps two
    // purchases of one sku apart when they are confirmed.
    purchase.json = Json{{"orderId", "DESKTOP." + std::to_string(++records_.orders)},
                         {"productId", dialog.sku},
                         {"purchaseState", 0}}
                        .dump();
    // Covers the key followed by the exact JSON text, so the text must be stored and passed on
    // unchanged for the signature to match.
    purchase.signature = Md5Hex(key_ + purchase.json);
    if (dialog.type == kSubscription) {
        auto& owned = records_.subscriptions;
        // Drops the replaced subscriptions and any earlier entry of the same sku, so no sku is
        // listed twice. Owning a and b, buying c in place of a leaves b and c.
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                                   [&](const std::string& s) {
                                       return s == dialog.sku || std::find(dialog.replaces.begin(), dialog.replaces.end(),
                                                                           s) != dialog.replaces.end();
                                   }),
                    owned.end());
        owned.push_back(dialog.sku);
    } else if (dialog.type == kConsumable) {
        // Stays here until it is confirmed. A product of any other type leaves only the raised
        // order counter in the records.
        records_.unconfirmed.push_back(purchase);
    }
    // Recorded before it is reported: a run that ends before the confirmation reports it again.
    Write();
    listener->processPurchase(Record(purchase));
}

std::shared_ptr<IProduct> DesktopStore::Record(const StoreRecords::Purchase& purchase) {
    auto product = std::make_shared<ProductRecord>();
    product->sku = purchase.sku;
    product->json = purchase.json;
    product->signature = purchase.signature;
    product->productType = purchase.type;
    // Carries the sku and JSON that confirmPendingPurchase() later uses to find the entry.
    auto bought = std::make_shared<Bought>();
    bought->sku = purchase.sku;
    bought->json = purchase.json;
    product->purchase = bought;
    return product;
}

void DesktopStore::purchaseInApp(std::shared_ptr<IShopItem> item) {
    if (!item) return;
    Open(item->getInAppId(), item->getProductType(), {});
}

// The list is a snapshot of the call, not of the moment the answer runs. Its products carry only a
// sku and a type, with no JSON or signature.
void DesktopStore::getActiveSubscriptions(std::shared_ptr<ProductsListBlock> block) {
    auto list = std::make_shared<ProductRecordList>();
    for (const auto& sku : records_.subscriptions) {
        auto product = std::make_shared<ProductRecord>();
        product->sku = sku;
        product->productType = kSubscription;
        list->products.push_back(product);
    }
    due_.push_back([block, list] {
        if (block) block->invoke(list);
    });
}

void DesktopStore::purchaseSubscription(std::optional<std::vector<std::string>> oldSkus, const std::string& sku) {
    Open(sku, kSubscription, oldSkus.value_or(std::vector<std::string>{}));
}

void DesktopStore::getProductForShopItem(std::shared_ptr<IShopItem> item, std::shared_ptr<ProductBlock> block) {
    // Stays null when the item is null or not owned, and the block is invoked with that null. An
    // unconfirmed purchase is preferred to a subscription, and the first match wins.
    std::shared_ptr<IProduct> product;
    if (item) {
        const std::string sku = item->getInAppId();
        for (const auto& p : records_.unconfirmed)
            if (p.sku == sku && !product) product = Record(p);
        for (const auto& owned : records_.subscriptions)
            if (owned == sku && !product) product = Record(OwnedSubscription(owned));
    }
    due_.push_back([block, product] {
        if (block) block->invoke(product);
    });
}

bool DesktopStore::confirmPendingPurchase(std::shared_ptr<IPurchase> purchase) {
    // The cast gives null for a null purchase or one this store didn't make, and both are refused.
    auto bought = std::dynamic_pointer_cast<Bought>(purchase);
    if (!bought) return false;
    auto& list = records_.unconfirmed;
    // The JSON is compared as well because it holds the order id: with orders 1 and 2 of the same
    // sku, each confirms only its own entry. A second confirmation finds nothing and returns
    // false.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const StoreRecords::Purchase& p) { return p.sku == bought->sku && p.json == bought->json; });
    if (it == list.end()) return false;
    list.erase(it);
    // Written at once, so the next start doesn't report the purchase again.
    Write();
    return true;
}

void DesktopStore::Update(double seconds) {
    // Answers due now, in order; those they cause wait for the next Update.
    std::deque<Runnable> due;
    // Calls may add to due_ while they run; swapping it out keeps the loop off a container that is
    // changing.
    due.swap(due_);
    for (auto& call : due)
        if (call) call();
    // Runs after the answers, so a dialog opened by one of them already loses this step's time.
    // With 1 second to go and steps of 0.5 it closes on the second step.
    if (dialog_) {
        dialog_->left -= seconds;
        // Without a choice the time runs on below zero, and the dialog closes at the first
        // Update() after Choose().
        if (dialog_->left <= 0 && dialog_->choice) Close();
    }
}

// The records of the data folder: never read through a link; a damaged file is kept aside (once)
// and the store starts with empty records instead of overwriting it.
void DesktopStore::Load() {
    records_ = StoreRecords{};
    writable_ = true;
    // With no state file the records live in memory only, and Write() does nothing either.
    if (options_.stateFile.empty()) return;
    auto read = engine::ReadDataFile(options_.stateFile);
    if (read.status == engine::DataFileStatus::Missing) return;
    std::string why = read.error;
    if (read.status == engine::DataFileStatus::Ok) {
        if (auto records = StoreRecords::Read(read.text)) {
            records_ = std::move(*records);
            return;
        }
        why = "not the store's records";
    }
    const bool kept = engine::MoveAside(options_.stateFile, ".damaged");
    // If the damaged file couldn't be moved, writing stays off until the next Load(), so the file
    // isn't overwritten; purchases are then kept in memory only.
    writable_ = kept;
    engine::LogWarning("Desktop store: the records at " + options_.stateFile + " are damaged (" + why + ")" +
                       (kept ? "; moved aside as " + options_.stateFile + ".damaged" : "; they could not be moved aside"));
}

void DesktopStore::Write() {
    if (options_.stateFile.empty() || !writable_) return;
    // A failure is only logged. The records in memory stay current, and as each write encodes all
    // of them, the next one that succeeds catches up.
    if (!engine::WriteFileAtomic(options_.stateFile, records_.Encode()))
        engine::LogWarning("Desktop store: the records could not be written to " + options_.stateFile);
}

}  // namespace sdk::store

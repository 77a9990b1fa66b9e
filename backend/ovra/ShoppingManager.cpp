/*
 * Runs a game's store on top of the SDK's purchases and keeps a small record of the day and the
 * item being bought. Init stores the items, starts the purchase setup, then restores the saved
 * queue and sends the missed day events. Once setup succeeds, the outcome observers are registered
 * and pending products are processed. PurchaseShopItem queues the item and handles analytics and
 * the caller's callbacks, while the observers find the item by store id, clear the queue and call
 * the subclass hooks. The queue decides between items sharing a store id, so it is cleared after
 * the lookup.
 */
#include "backend/ovra/ShoppingManager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "backend/ovra/FailCode.h"
#include "backend/ovra/OVRA.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"

namespace Korvel::OVRA {

namespace {
using Json = nlohmann::ordered_json;
using namespace JSONNodeExtension;
}  // namespace

OVRAShopItem::OVRAShopItem(const Json& node, std::string playerId)
    : PurchaseOVRAItem(node, std::move(playerId), "USD") {
    id = GetIntOrDefault(Member(node, "id"), 0);
    equivalent = GetDoubleOrDefault(Member(node, "equivalent"), 0.0);
    name = GetStringOrDefault(Member(node, "name"), "");
}

std::string ShopCurrency::ToValueString() const { return InvariantNumber::FormatDouble(value); }

ISaveProvider* OVRAShoppingManager::SaveProvider() const {
    auto* save = FeatureStorageUtils::Get<SaveFeature>();
    return save ? save->SaveManager() : nullptr;
}

void OVRAShoppingManager::Init(std::vector<Item> items, const std::string&) {
    analytics = FeatureStorageUtils::Get<AnalyticsFeature>();
    shopItems = std::move(items);
    Modules::Purchasing::Items purchaseItems(shopItems.begin(), shopItems.end());
    OVRA::InitializePurchases(std::move(purchaseItems),
                              engine::Guarded(lifetime_, [this] { OnOvraPurchasesInitialized(); }), nullptr);
    notifications = FeatureStorageUtils::Get<NotificationsFeature>();
    localization = FeatureStorageUtils::Get<LocalizationFeature>();
    // Stays 0 without a chronometer, which makes the current day 1; two full days give day 3.
    int64_t totalTime = 0;
    if (auto* chronometer = FeatureStorageUtils::Get<ChronometerFeature>()) totalTime = chronometer->TotalTime();
    // Days in 64 bits: a saturated total must not step past the largest int.
    currentDay = static_cast<int>(std::min<int64_t>(int64_t{DateUtils::SecondsToFullDays(totalTime)} + 1,
                                                    std::numeric_limits<int>::max()));
    auto* provider = SaveProvider();
    if (provider != nullptr) provider->SetSaveable(this);
    // Stays 0 without a record, so a first run on day 1 sends the event for day 0.
    int savedDay = 0;
    if (const auto* saved = provider ? provider->GetSaveDataByKey(std::string(kSaveKey)) : nullptr) {
        savedDay = GetIntOrDefault(Member(saved->data, "current_day"), 0);
        // Restores the queue left by an earlier session, so a purchase reported after a restart
        // can still pick the item that was bought. A missing id becomes -1, which
        // FindShopItemByIapName ignores.
        if (const Json* queued = Member(saved->data, "item_in_queue"); queued != nullptr && queued->is_object())
            shopItemInQueue = ShopItemInQueue{GetIntOrDefault(Member(*queued, "id"), -1),
                                              GetStringOrDefault(Member(*queued, "iap"), "")};
    }
    // One event per day missed, each day once, and only the latest kMaxDayEvents of them: a clock
    // far ahead must not send an event for every day in between.
    constexpr int64_t kMaxDayEvents = 31;
    // With savedDay 3 and currentDay 6 the loop sends days 3, 4 and 5. With currentDay 100 the
    // start moves up to 69 and days 69 to 99 go out, 31 events. The current day itself is not sent
    // yet, and a saved day equal to or past it sends nothing.
    const int64_t firstDay = std::max<int64_t>(savedDay, int64_t{currentDay} - kMaxDayEvents);
    if (analytics != nullptr)
        for (int64_t day = firstDay; day < currentDay; ++day)
            analytics->DayHardCurrency(std::to_string(day), HardCurrencyText());
}

void OVRAShoppingManager::OnOvraPurchasesInitialized() {
    // The store answers without the backend: a purchase it reports (cut short by a quit, delivered
    // again) is granted and confirmed offline too.
    if (OVRA::NoInternetConection())
        GameCore::Logger::Log(kTag, "The backend is offline; store purchases are still observed and completed");
    OVRA::SetGlobalValidationObserver(
        engine::Guarded(lifetime_, [this](const std::string& id, int64_t code, const std::optional<std::string>& m) {
            OnOVRAPurchaseSucceded(id, code, m);
        }),
        engine::Guarded(lifetime_, [this](const std::string& id, int64_t code, const std::optional<std::string>& m) {
            OnOVRAPurhcaseCanceled(id, code, m);
        }),
        engine::Guarded(lifetime_, [this](const std::string& id, int64_t code, const std::optional<std::string>& m) {
            OnOVRAPurchaseFailed(id, code, m);
        }));
    OVRA::GetPurchaseItemsPrices(nullptr, nullptr);
    ResetSubscription();
    OVRA::ProcessPendingProducts(
        engine::Guarded(lifetime_, [this](const std::string& id, int64_t code, const std::optional<std::string>& m) {
            ProcessPendingProducts(id, code, m);
        }),
        nullptr);
    OVRAInitFinish();
}

void OVRAShoppingManager::PurchaseShopItem(Item item, Block<> onSuccess, Block<> onCancel, FailBlock onFail,
                                           const AnalyticsParams* additionalInformation) {
    // A null item fails at once with code -1 and leaves the queue as it was.
    if (!item) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        return;
    }
    // Set before BuyProduct, since the observers look the item up through it. A second purchase
    // overwrites the entry of the first.
    shopItemInQueue = ShopItemInQueue{item->id, item->iapName};
    std::optional<AnalyticsParams> information;
    // Copied, because the caller's pointer need not stay valid until the answer comes.
    if (additionalInformation != nullptr) information = *additionalInformation;
    // The success callback grants nothing: that is left to ShopItemPurchased, called from the
    // observer. The item is captured as a shared pointer, so it stays alive until the answer.
    OVRA::BuyProduct(
        item,
        engine::Guarded(lifetime_,
                        [this, item, onSuccess, information](
                            std::shared_ptr<const Modules::Purchasing::PurchaseAnswer> answer) {
                            // Analytics is optional, and onSuccess runs either way. An equivalent
                            // of 10 and a StoreTax of 0.5 are sent as an amount of 5.
                            if (analytics != nullptr) {
                                // The store tax is single precision; it is widened before the product.
                                const double amount = item->equivalent * static_cast<double>(OVRA::StoreTax());
                                AnalyticsShopItem shopItem{item->iapName};
                                std::optional<AnalyticsPurchaseAnswer> purchaseAnswer;
                                // The response data and signature are read from an Android answer;
                                // for another kind, or a null answer, the cast gives null and no
                                // purchase answer is sent.
                                if (auto android =
                                        std::dynamic_pointer_cast<const Modules::Purchasing::AndroidPurchaseAnswer>(answer))
                                    purchaseAnswer = AnalyticsPurchaseAnswer{true, android->responseData, android->signature};
                                analytics->Purchase(item->iapName, amount, HardCurrencyText(),
                                                    General::PurchaserTypeName(OVRA::GetPurchaserType()),
                                                    information ? &*information : nullptr, &shopItem,
                                                    purchaseAnswer ? &*purchaseAnswer : nullptr);
                            }
                            DelegateUtils::SafeInvoke(onSuccess);
                        }),
        std::move(onCancel), std::move(onFail));
}

void OVRAShoppingManager::RestorePurchases(Block<> onSuccess, FailBlock onFail, const std::string&) {
    OVRA::RestorePurchases(std::move(onSuccess), std::move(onFail));
}

// Suppose items 3 and 7 share the store id gems, in that order. With 7 queued this returns 7; with
// an empty queue it returns 3, the first in the list. An empty or unknown store id gives null.
OVRAShoppingManager::Item OVRAShoppingManager::FindShopItemByIapName(const std::string& storeId) const {
    if (storeId.empty()) return nullptr;
    // The queued item wins only when its own store id is the reported one.
    if (shopItemInQueue && shopItemInQueue->id != -1) {
        for (const auto& item : shopItems)
            if (item && item->id == shopItemInQueue->id && item->PlatformInAppName() == storeId) return item;
    }
    for (const auto& item : shopItems)
        if (item && item->PlatformInAppName() == storeId) return item;
    return nullptr;
}

void OVRAShoppingManager::OnOVRAPurchaseSucceded(const std::string& storeId, int64_t, const std::optional<std::string>&) {
    GameCore::Logger::Log(kTag, "Succeded global: " + storeId);
    auto item = FindShopItemByIapName(storeId);
    // Cleared after the lookup, which reads the queue, and before the hook, so that a hook can
    // start a new purchase without its entry being wiped.
    shopItemInQueue.reset();
    ShopItemPurchased(item);
    if (auto* provider = SaveProvider()) provider->Save(std::nullopt, true);
}

void OVRAShoppingManager::OnOVRAPurhcaseCanceled(const std::string& storeId, int64_t, const std::optional<std::string>&) {
    GameCore::Logger::Log(kTag, "Canceled global: " + storeId);
    auto item = FindShopItemByIapName(storeId);
    // No save is asked for here, unlike after a success, so a stored queue entry stays until the
    // next save.
    shopItemInQueue.reset();
    ShopItemCanceled(item);
}

void OVRAShoppingManager::OnOVRAPurchaseFailed(const std::string& storeId, int64_t code, const std::optional<std::string>&) {
    if (notifications != nullptr) {
        const std::string text = localization ? localization->Get("DOZA_INIT_ERROR_TITLE") : std::string("DOZA_INIT_ERROR_TITLE");
        notifications->ShowNotification(Notification(NotificationType::Warning, text));
    }
    auto item = FindShopItemByIapName(storeId);
    const auto name = Utils::FailCodeName(code);
    GameCore::Logger::Log(kTag, "Failed global: " + storeId + "; Code: " + (name ? std::string(*name) : std::to_string(code)));
    shopItemInQueue.reset();
    ShopItemFailed(item);
}

// Takes the first item with that store id and does not look at the queue. An empty or unknown id
// is left alone.
void OVRAShoppingManager::ProcessPendingProducts(const std::string& storeId, int64_t, const std::optional<std::string>&) {
    if (storeId.empty()) return;
    for (const auto& item : shopItems) {
        if (!item || item->PlatformInAppName() != storeId) continue;
        OVRA::ValidatePurchase(item, [storeId](int64_t code, const std::string& message) {
            GameCore::Logger::Log(kTag, "Pending purchase " + storeId + " not completed: " + std::to_string(code) + "; " + message);
        });
        return;
    }
}

Features::Save::SaveData OVRAShoppingManager::ToSaveData() {
    // Init reads these same keys back. Day 5 with item 3 queued gives
    // {"current_day":5,"item_in_queue":{"id":3,"iap":"gems"}}; with an empty queue the second key
    // is absent.
    Json data{{"current_day", currentDay}};
    if (shopItemInQueue) data["item_in_queue"] = Json{{"id", shopItemInQueue->id}, {"iap", shopItemInQueue->iap}};
    return Features::Save::SaveData(kSaveKey, std::move(data));
}

}  // namespace Korvel::OVRA

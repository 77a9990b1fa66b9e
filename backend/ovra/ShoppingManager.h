/*
 * Declares the store item, a currency amount and the abstract store manager that joins the items
 * to the SDK and the save document. A game derives from the manager, hands its items to Init, and
 * reacts to results in the ShopItem hooks, which the public On methods call after resolving a
 * store id. The feature pointers, the queue and the day get their first values in Init.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/Purchases.h"
#include "foundation/core/Delegates.h"
#include "framework/core/GameInterfaces.h"
#include "platform/engine/Ref.h"
#include "framework/analytics/Analytics.h"

class AnalyticsFeature;
class LocalizationFeature;
class NotificationsFeature;

namespace Korvel::OVRA {

class OVRAShoppingManager;

// One item of the game's store.
class OVRAShopItem : public Modules::Purchasing::PurchaseOVRAItem {
public:
    OVRAShopItem(const nlohmann::ordered_json& node, std::string playerId);

    int id = 0;
    double equivalent = 0;  // US dollars
    std::string name;
};

// An amount of one of the game's currencies.
class ShopCurrency {
public:
    int id = 0;
    double value = 0;
    bool alwaysSendAnalytics = false;
    std::string nameForAnalytics;
    bool isHard = false;
    OVRAShoppingManager* manager = nullptr;

    std::string ToValueString() const;
    std::string ToString() const { return ToValueString(); }
};

// The base of a game's store manager: connects the items to the SDK's purchases, buys, hears
// every outcome through the SDK's observer, completes pending purchases, sends the purchase and
// daily analytics events and keeps its record "OVRAShoppingManager" in the save document.
class OVRAShoppingManager : public ISaveable {
public:
    // Names the record both when Init reads it and when ToSaveData writes it; another value would
    // leave existing records unread.
    static constexpr const char* kSaveKey = "OVRAShoppingManager";
    static constexpr const char* kTag = "OVRAShoppingManager";

    struct ShopItemInQueue {
        // -1 marks an entry without a usable item; the lookup then goes by store id alone.
        int id = -1;
        std::string iap;
    };
    using Item = std::shared_ptr<OVRAShopItem>;

    OVRAShoppingManager() = default;
    ~OVRAShoppingManager() override = default;
    OVRAShoppingManager(const OVRAShoppingManager&) = delete;
    OVRAShoppingManager& operator=(const OVRAShoppingManager&) = delete;

    void Init(std::vector<Item> items, const std::string& playerId);
    // additionalInformation may be null; otherwise it is copied before the call returns.
    void PurchaseShopItem(Item item, Block<> onSuccess, Block<> onCancel, FailBlock onFail,
                          const AnalyticsParams* additionalInformation);
    void RestorePurchases(Block<> onSuccess, FailBlock onFail, const std::string& playerId);
    Item FindShopItemByIapName(const std::string& storeId) const;
    Features::Save::SaveData ToSaveData() override;

    void OnOVRAPurchaseSucceded(const std::string& storeId, int64_t code, const std::optional<std::string>& message);
    void OnOVRAPurhcaseCanceled(const std::string& storeId, int64_t code, const std::optional<std::string>& message);
    void OnOVRAPurchaseFailed(const std::string& storeId, int64_t code, const std::optional<std::string>& message);
    void ProcessPendingProducts(const std::string& storeId, int64_t code, const std::optional<std::string>& message);

    int CurrentDay() const { return currentDay; }
    const std::optional<ShopItemInQueue>& QueuedItem() const { return shopItemInQueue; }
    const std::vector<Item>& ShopItems() const { return shopItems; }

protected:
    virtual void ResetSubscription() = 0;
    // The item is null when no shop item has the reported store id, so an override must check it
    // before use. The same holds for the two hooks below.
    virtual void ShopItemPurchased(const Item& item) = 0;
    virtual void ShopItemCanceled(const Item& item) = 0;
    virtual void ShopItemFailed(const Item& item) = 0;
    // Called last in the purchase setup, after the observers are in place.
    virtual void OVRAInitFinish() {}
    // The save feature's provider; null without one.
    virtual ISaveProvider* SaveProvider() const;

    // Set by Init; null before that or when the feature is absent.
    NotificationsFeature* notifications = nullptr;
    LocalizationFeature* localization = nullptr;
    std::vector<Item> shopItems;
    std::optional<ShopCurrency> hardCurrency;
    AnalyticsFeature* analytics = nullptr;
    std::optional<ShopItemInQueue> shopItemInQueue;
    int currentDay = 0;

private:
    void OnOvraPurchasesInitialized();
    // Empty text when no hard currency is set; the analytics events are still sent.
    std::string HardCurrencyText() const { return hardCurrency ? hardCurrency->ToValueString() : std::string(); }

    // Declared last, so it is destroyed first, before the members that the guarded callbacks use.
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::OVRA

#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/ovra/ShoppingManager.h"
#include "foundation/core/Delegates.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/timers/CountdownTimer.h"
#include "game/world/popups/PickUpChestAlert.h"
#include "game/world/popups/RewardedAdvert.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

class Shop;

// The attribution events of a store purchase (revenue, first payer).
class IPurchaseAttribution {
public:
    virtual ~IPurchaseAttribution() = default;
    virtual void RevenueAllEvent(double amount, const std::string& currency) = 0;
    virtual void UniquePlayerEvent() = 0;
};

// The game's store manager: hands the store's reports to the shop.
class ShopManager : public OVRA::OVRAShoppingManager {
public:
    explicit ShopManager(Shop* shop) : shop(shop) {}
    Shop* shop;

    // The store's reports, open for the shop's own tests.
    void Purchased(const Item& item) { ShopItemPurchased(item); }
    void SubscriptionReset() { ResetSubscription(); }

protected:
    void ResetSubscription() override;
    void ShopItemPurchased(const Item& item) override;
    void ShopItemCanceled(const Item& item) override;
    void ShopItemFailed(const Item& item) override;
};

// The shop screen: the ladle booster (first use free, then for an advert; stacked time capped at
// the charge count times one activation), the roulette chest with its rest, the store products
// and the legal links. Saves "SHP".
class Shop : public engine::Component {
public:
    static constexpr const char* kSaveKey = "SHP";
    static constexpr const char* kTag = "Shop";
    // Store items by position.
    static constexpr size_t kSmallPack = 0, kMediumPack = 1, kBigPack = 2, kPartChest = 3, kSubscription = 4,
                            kItemCount = 5;
    static constexpr int kPricePasses = 10;
    // Starts before the game controller (order 0), so it hears the first LoadGame.
    static constexpr int ExecutionOrder = -100;
    using Item = OVRA::OVRAShoppingManager::Item;
    using PurchaseCall = std::function<void(const Item&, Block<>, Block<>, FailBlock)>;

    double ladleBoost = 1, ladleBoostTime = 0, ladleBoostRefreshTime = 0, ladleBoostChargeCount = 0,
           ladleBoostChargeActual = 0;
    bool firstBoostCharge = true;
    float ladleBoostTimeS = 0;
    float chestDelay = 0;
    bool chestIsReady = true;
    int32_t smalPackGameTime = 0, mediumPackGameTime = 0, bigPackGameTime = 0;
    std::array<int32_t, 4> detailLvls{};  // engine, drill bit, ladles, storage
    Block<> actualSuccessAction, actualFailAction;
    bool subscribe = false;
    bool configAlredySet = false;
    std::unique_ptr<ShopManager> shopManager;
    std::vector<Item> shopItems;

    engine::Ref<CountdownTimer> ladleBoostTimer, ladleBoostRefreshTimer, chestDelayTimer;

    // Scene parts (any may be missing).
    engine::Ref<ui::Button> ladleBoostButton, rouletteBtn, goToMineButton, goToShopButton;
    engine::Ref<ui::Slider> ladleBoostProgress;
    engine::Ref<engine::GameObject> adsLabel, chestNotification, saleLoader, iosButtonBar;
    // The subscription's buy button: hidden while the subscription runs.
    engine::Ref<engine::GameObject> subscribeBuyButton;
    engine::Ref<ui::Text> cdTextInAdsChest, smallPackPriceText, smallPackPriceText2, smallPackCountText,
        smallPackCountText2, mediumPackPriceText, mediumPackPriceText2, mediumPackCountText, mediumPackCountText2,
        bigPackPriceText, bigPackPriceText2, bigPackCountText, bigPackCountText2, detailPackPriceText, engineLvlBoost,
        boerLvlBoost, ladlesLvlBoost, storageLvlBoost, subscribeText, subscribeStateText;
    engine::Ref<PickUpChestAlert> pickUpChestAlert;
    IRewardedAdvert* advert = nullptr;
    IPurchaseAttribution* attribution = nullptr;
    // The host of the legal pages (a setting).
    std::string legalHost = "https://example.org";
    // How a purchase reaches the store; the shopping manager unless a test replaces it.
    PurchaseCall purchase;
    // A store that has not answered a purchase by then releases the loader and BuyLoad (a late
    // answer is still granted).
    float storeTimeoutSeconds = 60.0f;
    // The booster button's animation controller (taken from the button); its bool "isActive" is
    // set while the booster waits for a press.
    static constexpr const char* kBoostActiveParameter = "isActive";
    engine::Ref<render2d::Animator> ladleBoostAnimator;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The scene's shop (the last one created), or null once it is gone.
    static Shop* Current() { return current_.Get(); }

    // Configuration; false (logged once) when rows are missing: those offers stay disabled.
    bool SetConfig();
    void RestartRefreshTimer();

    void LadlesBoost();
    void RouletteChest();
    void SetLvlUpTexts();
    void GoToShopButtonPress();
    void GoToMineButtonPress();
    void ClearActualAction();
    void SetTextInAdsChest(const std::string& text);
    void TermsOfUse();
    void PrivacyPolicy();
    void RewardedAdvertiseStatus(bool state);
    void SetShopData();
    void Save();
    void Load(const OfflineCalcData& ocd);
    void OnClansShowStateChanged(bool shown);

    // Purchases.
    void BuyGoldPack1() { BuyGoldPack(kSmallPack); }
    void BuyGoldPack2() { BuyGoldPack(kMediumPack); }
    void BuyGoldPack3() { BuyGoldPack(kBigPack); }
    void BuyDetailChest();
    void Subscribe();
    void RestorePurchase();
    void PurchaseItem(const Item& shopItem, Block<> onSuccess, Block<> onFaild);
    // Gold pack 0, 1 or 2 (small, medium, big), as the shop's and the money window's buttons buy it.
    void BuyGoldPack(size_t index);
    void CheckSubscribe(const Item& shopItem);
    void SubscribeIsEnd();
    void OnActiveSubscriptionsCome(const std::vector<std::string>* subscriptions);
    // A purchase the store reports completed (live or delivered after a restart): its reward is
    // booked here, before the shopping manager saves; the popup only shows it.
    void StoreDelivered(const Item& item);
    bool PurchaseOpen() const { return !livePurchases_.empty(); }

    Item ItemAt(size_t index) const { return index < shopItems.size() ? shopItems[index] : nullptr; }
    int PricePassesDone() const { return pricePasses_; }
    bool OfferReady(size_t item) const;
    // The flags of a saved "SHP" list: every element holding "fbk" / "upp" (booleans) sets them;
    // anything else keeps the values passed in.
    static void ReadSavedFlags(const nlohmann::ordered_json& list, bool& fbk, bool& upp);
    // The gold a pack of this game time grants and shows: trunc(max(CPS, 2) * time).
    static double PackGold(int32_t gameTime);

private:
    void Activate();
    void BoostEnd();
    void RefillCharges();
    void SetPrices();
    void ShowAdsLabel(bool show);
    void TakeBoostAnimator();
    void SetBoostActive(bool active);
    void ShowLoader(bool show);
    // A booked reward: the gold of a pack, or the part chest's levels and gold.
    struct Booking {
        size_t index = 0;
        double gold = 0;
        PartChestReward chest;
    };
    // A purchase of this run the store has not answered yet.
    struct LivePurchase {
        int serial = 0;
        int id = 0;
        std::optional<Booking> booked;
    };
    std::optional<size_t> RewardIndexOf(const Item& item) const;
    Booking Book(size_t index);
    void ShowBooked(const Booking& booking);
    void LiveSucceeded(int serial, size_t index);
    void EndLive(int serial);
    void ReleaseSilentStore();
    void SaveNow();
    void Toast(const char* key, bool warning);
    void MarkSubscribed();
    CountdownTimer* MakeTimer(const char* name);
    int32_t PackTime(size_t index) const;

    static inline engine::Ref<Shop> current_;
    int pricePasses_ = 0;
    float priceClock_ = 0;
    bool rowsOk_ = false;
    bool warned_ = false;
    std::vector<LivePurchase> livePurchases_;
    int serials_ = 0;
    float storeSilence_ = 0;
    // The ready chest's text, looked up once: it is shown every frame while the chest waits.
    std::optional<std::string> openText_;
};

}  // namespace Korvel::Delvmar

/*
 * Runs the in-game shop: gold packs, a part chest, a subscription, a ladle boost and an
 * advert-funded roulette chest. Awake makes the timers, Start reads the configuration and
 * subscribes to game events, and Update refreshes the timer-driven display and watches for a
 * silent store. A paid reward has two steps, Book grants it and ShowBooked presents it, because
 * the store's report (ShopManager to StoreDelivered) and the purchase's own success callback
 * (LiveSucceeded) arrive separately. The list of live purchases ties the two together, so that
 * whichever comes first books and the other finds that done. Callbacks that may outlast the shop
 * hold a Ref to it and test it before use.
 */
#include "game/world/shop/Shop.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/core/Logger.h"
#include "framework/clans/ClansFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/save/SaveFeature.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Json = nlohmann::ordered_json;

namespace {

std::string Upper(const std::string& key) { return DelvmarLocalizator::GetLocalizationString(key, Modificator::ToUpper); }

// Scene references may be unset, so a missing label is skipped; the callers rely on this and do
// not check.
void SetText(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// Runs the button's click listeners directly, without looking at whether the button is
// interactable.
void Press(const engine::Ref<ui::Button>& button) {
    if (button) button->onClick.Invoke();
}

}  // namespace

// A flag whose key is missing or whose value is not a boolean keeps what the caller passed in, and
// a later element wins over an earlier one. For example [{"fbk":true},{"fbk":false}] leaves fbk
// false and upp untouched.
void Shop::ReadSavedFlags(const Json& list, bool& fbk, bool& upp) {
    if (!list.is_array()) return;
    for (const auto& e : list) {
        if (!e.is_object()) continue;
        if (auto it = e.find("fbk"); it != e.end() && it->is_boolean()) fbk = it->get<bool>();
        if (auto it = e.find("upp"); it != e.end() && it->is_boolean()) upp = it->get<bool>();
    }
}

void ShopManager::ResetSubscription() {
    if (shop != nullptr) shop->SubscribeIsEnd();
}

// Hands the store's report to the shop, which books the reward there. This path is separate from
// the callbacks given to PurchaseItem and also serves purchases that were not started in this run.
void ShopManager::ShopItemPurchased(const Item& item) {
    if (!item) return;
    GameCore::Logger::Log(Shop::kTag, item->name);
    if (shop != nullptr) shop->StoreDelivered(item);
}

// Cancel and failure reports are just logged here; the player's message and the release of the
// loader come from the callbacks built in PurchaseItem.
void ShopManager::ShopItemCanceled(const Item&) { GameCore::Logger::Log(Shop::kTag, "cancel"); }

void ShopManager::ShopItemFailed(const Item&) { GameCore::Logger::Log(Shop::kTag, "fail"); }

// Prefers a timer from the current factory and falls back to a child object carrying its own timer
// component, so the caller gets a timer even when no factory exists.
CountdownTimer* Shop::MakeTimer(const char* name) {
    CountdownTimer* timer = nullptr;
    if (auto* factory = TimerFactory::Current()) timer = factory->GetEmptyCountdownTimer(GetGameObject(), TimerType::DefaultTimer);
    if (timer == nullptr) timer = engine::GameObject::Create(name, GetGameObject())->AddComponent<CountdownTimer>();
    timer->SetUstopable(true);
    return timer;
}

// The timers have to exist before Start, since RestartRefreshTimer returns without doing anything
// when its timer is missing. The chest counts as ready until Load finds a remaining delay.
void Shop::Awake() {
    current_ = engine::Ref<Shop>(this);
    ladleBoostTimer = MakeTimer("LadleBoostTimer");
    ladleBoostRefreshTimer = MakeTimer("LadleRefreshTimer");
    chestDelayTimer = MakeTimer("ChestDelayTimer");
    EventManager::SetTimerEvent(GameBoosterType::LadleBooster, ladleBoostTimer.Get());
    ShowAdsLabel(!firstBoostCharge);
    TakeBoostAnimator();
    SetTextInAdsChest(Upper("SHOP_OPEN"));
    chestIsReady = true;
}

void Shop::Start() {
    // Has to come first: the refresh period, the progress bar's maximum, the pack amounts and the
    // level texts below are read from fields it fills.
    SetConfig();
    RestartRefreshTimer();
    // Keeps the callbacks of the latest request that lacked money; a newer request replaces them.
    // ShowBooked runs the success action after a gold pack, and a failed purchase runs the fail
    // action.
    EventManager::NotEnoughtMoney.Subscribe(this, [this](double, const Block<>& onSuccess, const Block<>& onFail) {
        actualSuccessAction = onSuccess;
        actualFailAction = onFail;
    });
    EventManager::SaveGame.Subscribe(this, &Shop::Save);
    EventManager::LoadGame.Subscribe(this, &Shop::Load);
    EventManager::CPSChanged.Subscribe(this, &Shop::SetShopData);
    EventManager::RewardedAdvertiseStatus.Subscribe(this, &Shop::RewardedAdvertiseStatus);
    if (auto* clans = FeatureStorageUtils::Get<ClansFeature>(); clans != nullptr && clans->Core() != nullptr) {
        const engine::Ref<Shop> self(this);
        clans->Core()->AddOnClansShowStateChanged([self](bool shown) {
            if (self) self->OnClansShowStateChanged(shown);
        });
    }
    if (ladleBoostProgress) {
        ladleBoostProgress->SetMinValue(0);
        // The maximum equals the cap Activate puts on stacked boosts: 3 charges of 60 s give a bar
        // of 180.
        ladleBoostProgress->SetMaxValue(static_cast<float>(ladleBoostChargeCount * ladleBoostTime));
    }
    if (iosButtonBar) iosButtonBar->SetActive(false);
    // Scene parts set after creation get their state here.
    ShowAdsLabel(!firstBoostCharge);
    TakeBoostAnimator();
    SetShopData();
    SetLvlUpTexts();
}

// Copies the configuration into the shop's fields. Rows are read one by one, so a short table
// still supplies those it has, while rowsOk_ stays false and OfferReady refuses the offers. The
// warning is logged once however often this runs.
bool Shop::SetConfig() {
    const auto& config = GameConfigurationManager::Instance();
    const auto& rows = config.shopData.shopContent;
    const auto& items = config.shopItemData.shopItems;
    // The row count must exceed the ladle boost's index, not just equal it, for that row to exist.
    rowsOk_ = rows.size() > ShopData::ladleBoostRow && items.size() >= kItemCount;
    shopItems.clear();
    for (const auto& item : items) shopItems.push_back(std::make_shared<ShopItemData::ShopItem>(item));
    if (!rowsOk_ && !warned_) {
        warned_ = true;
        GameCore::Logger::Warning(kTag, "the configuration lacks \"Shop\" rows 0 to 4 and 6 or five \"Shop_items\"; "
                                        "those offers stay disabled");
    }
    // Created on the first run and kept afterwards, so a later SetConfig does not initialise the
    // store connection again.
    if (!shopManager) {
        shopManager = std::make_unique<ShopManager>(this);
        shopManager->Init(shopItems, "1");
    }
    const auto row = [&](size_t i) -> const ShopData::ShopContent::Content* {
        return i < rows.size() ? &rows[i].content : nullptr;
    };
    if (const auto* c = row(ShopData::advChestRow)) chestDelay = c->delay;
    if (const auto* c = row(ShopData::detailPackRow))
        detailLvls = {c->detailLvls.engineLvl, c->detailLvls.boerLvl, c->detailLvls.laldleLvl, c->detailLvls.storageLvl};
    if (const auto* c = row(ShopData::smallGoldRow)) smalPackGameTime = c->gameTime;
    if (const auto* c = row(ShopData::mediumGoldRow)) mediumPackGameTime = c->gameTime;
    if (const auto* c = row(ShopData::bigGoldRow)) bigPackGameTime = c->gameTime;
    if (const auto* c = row(ShopData::ladleBoostRow)) {
        ladleBoost = c->multiplier;
        ladleBoostTime = c->workTime;
        ladleBoostRefreshTime = c->refreshTime;
        ladleBoostChargeCount = c->chargeCount;
    }
    ladleBoostChargeActual = ladleBoostChargeCount;
    // Restarts the price refresh. SetPrices raises the counter itself, so the call below is
    // already the first pass and Update makes the remaining ones.
    pricePasses_ = 0;
    priceClock_ = 0;
    SetPrices();
    configAlredySet = true;
    return rowsOk_;
}

bool Shop::OfferReady(size_t item) const {
    if (!rowsOk_) return false;
    return ItemAt(item) != nullptr;
}

void Shop::RefillCharges() { ladleBoostChargeActual = ladleBoostChargeCount; }

void Shop::RestartRefreshTimer() {
    if (!ladleBoostRefreshTimer) return;
    const engine::Ref<Shop> self(this);
    // Re-arms itself: each time the period ends, the charges are refilled and a new full period
    // begins.
    ladleBoostRefreshTimer->ResetTimer(ladleBoostRefreshTime, [self] {
        if (!self) return;
        self->RefillCharges();
        self->RestartRefreshTimer();
    });
}

void Shop::Update() {
    // The second condition makes the time-out fire once per wait: after the limit is crossed the
    // counter stays at or above it until the next PurchaseItem sets it to zero. StoreDelivered
    // reads the same counter to tell a late report from a timely one.
    if (!livePurchases_.empty() && storeSilence_ < storeTimeoutSeconds) {
        storeSilence_ += static_cast<float>(engine::Time::UnscaledDeltaTime());
        if (storeSilence_ >= storeTimeoutSeconds) ReleaseSilentStore();
    }
    // Labels are rewritten about once a second for a limited number of passes, so a localized
    // price that becomes available after SetConfig still reaches the screen.
    if (pricePasses_ < kPricePasses) {
        priceClock_ += static_cast<float>(engine::Time::DeltaTime());
        if (priceClock_ >= 1.0f) {
            // Subtracting keeps the overrun for the next pass: a clock at 1.25 goes on from 0.25
            // rather than from zero.
            priceClock_ -= 1.0f;
            SetPrices();
        }
    }
    if (chestIsReady) {
        if (chestNotification) chestNotification->SetActive(true);
        // The localized text is looked up once and kept, because this branch runs in every frame
        // while the chest is ready.
        if (!openText_) openText_ = Upper("SHOP_OPEN");
        SetTextInAdsChest(*openText_);
    } else {
        if (chestNotification) chestNotification->SetActive(false);
        SetTextInAdsChest(DrillFormatter::TimeFormatter(chestDelayTimer ? chestDelayTimer->GetTime() : 0.0));
    }
    ladleBoostTimeS = ladleBoostTimer ? ladleBoostTimer->GetTime() : 0.0f;
    const bool interactable = ladleBoostButton && ladleBoostButton->Interactable();
    if (ladleBoostTimeS > 0) {
        SetBoostActive(false);
        if (ladleBoostProgress) ladleBoostProgress->SetValue(ladleBoostTimeS);
    } else {
        if (interactable) SetBoostActive(true);
        if (ladleBoostProgress) ladleBoostProgress->SetValue(0);
    }
    // Has the last word: a button that is missing or not interactable does not show the active
    // state, whatever the boost timer says.
    if (!interactable) SetBoostActive(false);
}

// Called from both Awake and Start because the button may be assigned in between; an animator
// already found is kept.
void Shop::TakeBoostAnimator() {
    if (!ladleBoostAnimator && ladleBoostButton)
        ladleBoostAnimator = ladleBoostButton->GetGameObject()->GetComponent<render2d::Animator>();
}

void Shop::SetBoostActive(bool active) {
    // Writes the parameter on a change only, as Update calls this at least once in most frames
    // with an unchanged value.
    if (ladleBoostAnimator && ladleBoostAnimator->GetBool(kBoostActiveParameter) != active)
        ladleBoostAnimator->SetBool(kBoostActiveParameter, active);
}

void Shop::SetPrices() {
    ++pricePasses_;
    // An item that does not exist yields an empty price instead of a null access.
    const auto price = [&](size_t i) { return ItemAt(i) ? ItemAt(i)->LocalizedPrice() : std::string(); };
    SetText(smallPackPriceText, price(kSmallPack));
    SetText(smallPackPriceText2, price(kSmallPack));
    SetText(mediumPackPriceText, price(kMediumPack));
    SetText(mediumPackPriceText2, price(kMediumPack));
    SetText(bigPackPriceText, price(kBigPack));
    SetText(bigPackPriceText2, price(kBigPack));
    SetText(detailPackPriceText, price(kPartChest));
    SetText(subscribeText, price(kSubscription) + " " + Upper("SHOP_MONTH"));
    SetText(subscribeStateText, Upper(subscribe ? "SHOP_ACTIVE" : "SHOP_ON"));
}

void Shop::ShowAdsLabel(bool show) {
    if (adsLabel) adsLabel->SetActive(show);
}

void Shop::ShowLoader(bool show) {
    if (saleLoader) saleLoader->SetActive(show);
}

// Without an available advert the roulette button is disabled, but the ladle button stays usable
// while the first, free boost has not been spent. With one, the label appears only if charges
// remain and the free boost is gone.
void Shop::RewardedAdvertiseStatus(bool state) {
    if (state) {
        ShowAdsLabel(ladleBoostChargeActual > 0 && !firstBoostCharge);
        if (rouletteBtn) rouletteBtn->SetInteractable(true);
        if (ladleBoostButton) ladleBoostButton->SetInteractable(true);
        return;
    }
    if (rouletteBtn) rouletteBtn->SetInteractable(false);
    ShowAdsLabel(false);
    if (ladleBoostButton) ladleBoostButton->SetInteractable(firstBoostCharge);
}

// The first boost is free and later ones go through a rewarded advert. The flag is cleared before
// activation and saved as "fbk", so the free boost does not come back after a restart.
void Shop::LadlesBoost() {
    if (!rowsOk_) return;
    if (!firstBoostCharge) {
        const engine::Ref<Shop> self(this);
        EventManager::CallRewardedAdvertWithActionEvent([self] {
            if (self) self->Activate();
        });
        return;
    }
    firstBoostCharge = false;
    ShowAdsLabel(true);
    Activate();
}

// Starts a boost or lengthens the running one. The multiplier is applied at the start only;
// lengthening just resets the timer, so the single division in BoostEnd still undoes it exactly
// once.
void Shop::Activate() {
    if (!ladleBoostTimer) return;
    const engine::Ref<Shop> self(this);
    Block<> end = [self] {
        if (self) self->BoostEnd();
    };
    const double remaining = ladleBoostTimer->GetTime();
    if (remaining > 0) {
        // Stacked time is capped at the full set of charges. With 60 s per charge and 3 charges,
        // 100 s left become 160, while 150 s left become 180 and not 210.
        const double time = std::min(remaining + ladleBoostTime, ladleBoostChargeCount * ladleBoostTime);
        EventManager::LadleBoostUsedEvent(ladleBoost * GameData::LadleMultiplier, time);
        ladleBoostTimer->ResetTimer(time, end);
        return;
    }
    GameData::LadleMultiplier *= static_cast<float>(ladleBoost);
    GameData::LadleMultiplierBoost = static_cast<float>(ladleBoost);
    EventManager::LadleBoostUsedEvent(ladleBoost * GameData::LadleMultiplier, ladleBoostTime);
    ladleBoostTimer->ResetTimer(ladleBoostTime, end);
}

void Shop::BoostEnd() {
    // Divides instead of resetting to 1, so other factors in the multiplier survive: with a boost
    // of 2, a multiplier of 3 goes to 6 and back to 3. The check avoids a division by zero.
    if (ladleBoost != 0) GameData::LadleMultiplier /= static_cast<float>(ladleBoost);
    GameData::LadleMultiplierBoost = 1.0f;
}

void Shop::RouletteChest() {
    if (!chestIsReady || !rowsOk_) return;
    const engine::Ref<Shop> self(this);
    // The chest is used up inside the callback, so it stays ready if the advert does not lead to
    // one.
    ShowRewardedAdvert(advert, [self] {
        if (!self) return;
        self->GoToMineButtonPress();
        self->chestIsReady = false;
        if (self->chestDelayTimer)
            self->chestDelayTimer->SetTimer(self->chestDelay, [self] {
                if (self) self->chestIsReady = true;
            });
        EventManager::PickUpRouletteEvent();
    });
}

// Gold for a stretch of game time at the current rate, with a floor of 2 per second so that a new
// player still gets something. A rate of 0.5 over 3600 s gives 7200; a rate of 12.35 over 10 s
// gives 123, the fraction being dropped.
double Shop::PackGold(int32_t gameTime) { return std::trunc(std::max(GameData::CPS, 2.0) * gameTime); }

// Runs at start and on each rate change, so the amounts on offer follow the player's income. Book
// computes the amount again when it grants a pack.
void Shop::SetShopData() {
    GameData::smallGoldPackGoldCount = PackGold(smalPackGameTime);
    GameData::mediumGoldPackGoldCount = PackGold(mediumPackGameTime);
    GameData::bigGoldPackGoldCount = PackGold(bigPackGameTime);
    const auto show = [](const engine::Ref<ui::Text>& a, const engine::Ref<ui::Text>& b, double amount) {
        const std::string text = DrillFormatter::MoneyKFormatter(amount);
        SetText(a, text);
        SetText(b, text);
    };
    show(smallPackCountText, smallPackCountText2, GameData::smallGoldPackGoldCount);
    show(mediumPackCountText, mediumPackCountText2, GameData::mediumGoldPackGoldCount);
    show(bigPackCountText, bigPackCountText2, GameData::bigGoldPackGoldCount);
}

void Shop::SetLvlUpTexts() {
    // The order engine, boer, ladle, storage is the one SetConfig uses to fill detailLvls; both
    // places must change together.
    const std::string suffix = " " + Upper("BEAM_PRE_LVL");
    SetText(engineLvlBoost, "+" + std::to_string(detailLvls[0]) + suffix);
    SetText(boerLvlBoost, "+" + std::to_string(detailLvls[1]) + suffix);
    SetText(ladlesLvlBoost, "+" + std::to_string(detailLvls[2]) + suffix);
    SetText(storageLvlBoost, "+" + std::to_string(detailLvls[3]) + suffix);
}

void Shop::GoToShopButtonPress() { Press(goToShopButton); }
void Shop::GoToMineButtonPress() { Press(goToMineButton); }

void Shop::ClearActualAction() {
    actualSuccessAction = nullptr;
    actualFailAction = nullptr;
}

void Shop::SetTextInAdsChest(const std::string& text) { SetText(cdTextInAdsChest, text); }

void Shop::TermsOfUse() { engine::Application::OpenURL(legalHost + "/legal/us/terms"); }
void Shop::PrivacyPolicy() { engine::Application::OpenURL(legalHost + "/legal/us/privacy"); }

void Shop::OnClansShowStateChanged(bool shown) {
    if (shown) GoToMineButtonPress();
}

void Shop::Save() {
    // A timer that is missing is saved as having no time left.
    const auto remaining = [](const engine::Ref<CountdownTimer>& t) { return t ? t->GetTime() : 0.0f; };
    Save::SaveCreator::Save(kSaveKey, {Save::SaveData("sbs", 0), Save::SaveData("cddk", remaining(chestDelayTimer)),
                                       Save::SaveData("lbtdk", remaining(ladleBoostTimer)),
                                       Save::SaveData("lcdk", ladleBoostChargeActual),
                                       Save::SaveData("lrtdk", remaining(ladleBoostRefreshTimer)),
                                       Save::SaveData("fbk", firstBoostCharge), Save::SaveData("upp", GameData::uniqPayUser)});
}

// Takes two kinds of input: the flags come from the saved list, while the remaining times and
// charges come from ocd. A remaining time of zero or less means that wait is over.
void Shop::Load(const OfflineCalcData& ocd) {
    GameCore::Logger::Log(kTag, "Shop");
    ReadSavedFlags(Save::SaveCreator::GetLoadData(kSaveKey), firstBoostCharge, GameData::uniqPayUser);
    ShowAdsLabel(!firstBoostCharge);

    const engine::Ref<Shop> self(this);
    if (ocd.chestDelay > 0 && chestDelayTimer) {
        chestIsReady = false;
        chestDelayTimer->ResetTimer(ocd.chestDelay, [self] {
            if (self) self->chestIsReady = true;
        });
    } else {
        SetTextInAdsChest(Upper("SHOP_OPEN"));
        chestIsReady = true;
    }
    ladleBoostChargeActual = std::max(ocd.ladleChanges, 0.0);
    // Needed when Load runs before Start, because the refresh period and the boost factor used
    // below come from the configuration.
    if (!configAlredySet) SetConfig();
    if (ocd.ladleRefreshTime > 0 && ladleBoostRefreshTimer) {
        ladleBoostRefreshTimer->ResetTimer(ocd.ladleRefreshTime, [self] {
            if (!self) return;
            self->RefillCharges();
            self->RestartRefreshTimer();
        });
    } else {
        RefillCharges();
        RestartRefreshTimer();
    }
    if (ocd.ladleBoostTime > 0 && ladleBoostTimer) {
        // The factor is applied only when no boost is running. Otherwise loading during a boost of
        // 2 would raise the multiplier from 2 to 4, and BoostEnd would bring it back just to 2.
        if (ladleBoostTimer->GetTime() <= 0) {
            GameData::LadleMultiplierBoost = static_cast<float>(ladleBoost);
            GameData::LadleMultiplier *= static_cast<float>(ladleBoost);
        }
        EventManager::LadleBoostUsedEvent(ladleBoost, ocd.ladleBoostTime);
        ladleBoostTimer->ResetTimer(ocd.ladleBoostTime, [self] {
            if (self) self->BoostEnd();
        });
    }
}

// Purchases.

int32_t Shop::PackTime(size_t index) const {
    switch (index) {
        case kSmallPack: return smalPackGameTime;
        case kMediumPack: return mediumPackGameTime;
        case kBigPack: return bigPackGameTime;
        // Zero time makes zero gold, for which Book raises no money event.
        default: return 0;
    }
}

// Blocks the shop with the loader, records a live purchase and sends it to the store. Each of the
// three outcomes ends in done, which removes the record and lifts the block.
void Shop::PurchaseItem(const Item& shopItem, Block<> onSuccess, Block<>) {
    if (!shopItem) return;
    GameData::BuyLoad = true;
    ShowLoader(true);
    const int serial = ++serials_;
    livePurchases_.push_back(LivePurchase{serial, shopItem->id, std::nullopt});
    storeSilence_ = 0;
    const engine::Ref<Shop> self(this);
    const double equivalent = shopItem->equivalent;
    const auto done = [self, serial] {
        if (!self) {
            // BuyLoad belongs to GameData and outlives the shop, so it has to be cleared even when
            // the shop is gone; otherwise it would stay set.
            GameData::BuyLoad = false;
            return;
        }
        self->EndLive(serial);
    };
    Block<> success = [self, equivalent, onSuccess, done] {
        if (self && self->attribution != nullptr) self->attribution->RevenueAllEvent(equivalent, "USD");
        // The flag is true until the first payment succeeds, so the unique-payer event is sent
        // once per player; "upp" carries it across restarts.
        if (GameData::uniqPayUser) {
            GameData::uniqPayUser = false;
            if (self && self->attribution != nullptr) self->attribution->UniquePlayerEvent();
        }
        // Must run before done: LiveSucceeded looks up the live record by serial, and once done
        // has erased it the reward would be neither booked nor shown.
        if (onSuccess) onSuccess();
        done();
    };
    Block<> cancel = [self, done] {
        if (self) self->Toast("SHOP_PAY_CANCELED", false);
        done();
    };
    FailBlock fail = [self, done](int64_t, const std::string&) {
        if (self && self->actualFailAction) self->actualFailAction();
        if (self) self->Toast("SHOP_PAY_FAILED", true);
        done();
    };
    // A purchase function set on the shop takes precedence over the manager. With neither present
    // the purchase fails at once, so the loader does not stay up.
    if (purchase) purchase(shopItem, std::move(success), std::move(cancel), std::move(fail));
    else if (shopManager) shopManager->PurchaseShopItem(shopItem, std::move(success), std::move(cancel), std::move(fail), nullptr);
    else fail(-1, "");
}

void Shop::EndLive(int serial) {
    auto& live = livePurchases_;
    live.erase(std::remove_if(live.begin(), live.end(), [serial](const LivePurchase& p) { return p.serial == serial; }),
               live.end());
    GameData::BuyLoad = false;
    ShowLoader(false);
}

// Frees the screen but keeps the live record, so that a success arriving later without a store
// report can still be booked by LiveSucceeded.
void Shop::ReleaseSilentStore() {
    GameCore::Logger::Warning(kTag, "the store has not answered a purchase in " +
                                        std::to_string(static_cast<int>(storeTimeoutSeconds)) +
                                        " s; the shop is released (a late answer is still granted)");
    GameData::BuyLoad = false;
    ShowLoader(false);
    Toast("SHOP_PAY_NO_ANSWER", true);
}

void Shop::BuyGoldPack(size_t index) {
    if (index > kBigPack || !OfferReady(index)) return;
    const engine::Ref<Shop> self(this);
    // The success callback has to know its serial before PurchaseItem assigns it. PurchaseItem
    // raises serials_ by one before it contacts the store, so with serials_ at 4 both sides use 5;
    // nothing may raise the counter in between.
    const int serial = serials_ + 1;
    PurchaseItem(ItemAt(index), [self, serial, index] {
        if (self) self->LiveSucceeded(serial, index);
    }, nullptr);
}

void Shop::BuyDetailChest() {
    if (!OfferReady(kPartChest)) return;
    const engine::Ref<Shop> self(this);
    const int serial = serials_ + 1;
    PurchaseItem(ItemAt(kPartChest), [self, serial] {
        if (self) self->LiveSucceeded(serial, kPartChest);
    }, nullptr);
}

std::optional<size_t> Shop::RewardIndexOf(const Item& item) const {
    if (!item) return std::nullopt;
    // Compares ids, not pointers, because SetConfig creates new item objects each time it runs.
    // The range covers the gold packs and the part chest, the items that carry a booked reward.
    for (size_t i = kSmallPack; i <= kPartChest; ++i)
        if (ItemAt(i) && ItemAt(i)->id == item->id) return i;
    return std::nullopt;
}

// Grants the reward without showing anything. The returned booking holds the granted amount, so
// the alert shows that figure even if the income rate changes in the meantime.
Shop::Booking Shop::Book(size_t index) {
    Booking booking;
    booking.index = index;
    if (index == kPartChest) {
        booking.chest = PartChestReward::For(std::vector<int32_t>(detailLvls.begin(), detailLvls.end()));
        booking.gold = booking.chest.gold;
        EventManager::BuyDetailPackEvent(booking.chest.Levels());
    } else {
        booking.gold = PackGold(PackTime(index));
    }
    if (booking.gold > 0) EventManager::GiveMeMoneyEvent(booking.gold);
    GameCore::Logger::Log(kTag, "Booked " + (ItemAt(index) ? ItemAt(index)->iapName : std::string("?")) + ": " +
                                    DrillFormatter::MoneyKFormatter(booking.gold) + " gold");
    return booking;
}

void Shop::ShowBooked(const Booking& booking) {
    // Indexed by the booking's pack index, so the order here must match that of the pack
    // constants.
    static constexpr ChestType kTypes[] = {ChestType::GoldPackSmall, ChestType::GoldPackMedium, ChestType::GoldPackBig};
    const engine::Ref<Shop> self(this);
    if (booking.index == kPartChest) {
        Block<> catchAction = [self] {
            if (self) self->GoToMineButtonPress();
        };
        if (pickUpChestAlert) pickUpChestAlert->ShowPartChest(booking.chest, catchAction);
        else catchAction();
        return;
    }
    // The not-enough-money request goes on once the player has taken the (already booked) gold.
    Block<> pending = std::move(actualSuccessAction);
    // A moved-from callback is not guaranteed to be empty; clearing it keeps the same request from
    // running again after the next pack.
    actualSuccessAction = nullptr;
    Block<> catchAction = [self, pending] {
        if (self) self->GoToMineButtonPress();
        if (pending) pending();
    };
    if (pickUpChestAlert)
        pickUpChestAlert->OpenChestWithGold(kTypes[booking.index], false, DrillFormatter::MoneyKFormatter(booking.gold),
                                            catchAction, [] {}, "");
    else
        catchAction();
}

// Normally the store's report has already stored a booking in the live record and this just shows
// it.
void Shop::LiveSucceeded(int serial, size_t index) {
    auto it = std::find_if(livePurchases_.begin(), livePurchases_.end(),
                           [serial](const LivePurchase& p) { return p.serial == serial; });
    // Gone: the store's report came after the time-out and was granted and shown then.
    if (it == livePurchases_.end()) return;
    if (!it->booked) {
        // No store report came before the success (no observer): book and keep it now.
        it->booked = Book(index);
        SaveNow();
    }
    // Copied before it is shown: without an alert, ShowBooked runs the pending request at once,
    // and a purchase started there could grow the list and invalidate the iterator.
    const Booking booking = *it->booked;
    ShowBooked(booking);
}

void Shop::StoreDelivered(const Item& item) {
    if (!item) return;
    // Comes before the reward lookup, which finds no index for the subscription and would end the
    // method first.
    CheckSubscribe(item);
    const auto index = RewardIndexOf(item);
    if (!index) return;
    const Booking booking = Book(*index);
    // A live purchase of this run shows it from its own success callback; a purchase the store
    // delivers on its own (after a restart, a re-delivery) shows it now.
    for (auto it = livePurchases_.begin(); it != livePurchases_.end(); ++it) {
        // A record that is already booked is passed over, so a second report of the same item goes
        // to the next live purchase, or is shown directly if there is none.
        if (it->id != item->id || it->booked) continue;
        if (storeSilence_ < storeTimeoutSeconds) {
            it->booked = booking;
            return;
        }
        // After the time-out nobody waits for it: shown now, and its late success adds nothing.
        livePurchases_.erase(it);
        // The erase has invalidated the iterator, so the loop must stop here.
        break;
    }
    ShowBooked(booking);
}

void Shop::SaveNow() {
    auto* save = FeatureStorageUtils::Get<SaveFeature>();
    if (auto* provider = save ? save->SaveManager() : nullptr) provider->Save(std::nullopt, true);
}

void Shop::Toast(const char* key, bool warning) {
    auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>();
    if (toasts == nullptr) return;
    toasts->ShowNotification(Notification(warning ? NotificationType::Warning : NotificationType::Information,
                                          DelvmarLocalizator::GetLocalizationString(key, Modificator::DontModify)));
}

void Shop::Subscribe() {
    if (subscribe || !OfferReady(kSubscription)) return;
    const engine::Ref<Shop> self(this);
    PurchaseItem(ItemAt(kSubscription), [self] {
        if (!self) return;
        self->GoToMineButtonPress();
        self->MarkSubscribed();
    }, nullptr);
}

// Can run twice for one purchase, from the store's report and from the success callback, so
// listeners to SubscribeEvent must bear a repeated true.
void Shop::MarkSubscribed() {
    SetText(subscribeStateText, Upper("SHOP_ACTIVE"));
    subscribe = true;
    if (subscribeBuyButton) subscribeBuyButton->SetActive(false);
    EventManager::SubscribeEvent(true);
}

void Shop::CheckSubscribe(const Item& shopItem) {
    const Item sub = ItemAt(kSubscription);
    if (shopItem && sub && shopItem->id == sub->id) MarkSubscribed();
}

void Shop::SubscribeIsEnd() {
    SetText(subscribeStateText, Upper("SHOP_ON"));
    subscribe = false;
    if (subscribeBuyButton) subscribeBuyButton->SetActive(true);
    EventManager::SubscribeEvent(false);
}

// Can only switch the subscription on. A null or empty list changes nothing; the end is reported
// through SubscribeIsEnd. An unknown store id may yield a null item, which CheckSubscribe ignores.
void Shop::OnActiveSubscriptionsCome(const std::vector<std::string>* subscriptions) {
    if (subscriptions == nullptr || !shopManager) return;
    for (const auto& storeId : *subscriptions) CheckSubscribe(shopManager->FindShopItemByIapName(storeId));
}

// The callbacks hide the loader and tell the player the outcome; they grant nothing themselves.
// Without a manager the loader is hidden again at once.
void Shop::RestorePurchase() {
    ShowLoader(true);
    if (!shopManager) return ShowLoader(false);
    const engine::Ref<Shop> self(this);
    shopManager->RestorePurchases(
        [self] {
            GameCore::Logger::Log(kTag, "RESTORE PURCHASE");
            if (!self) return;
            self->ShowLoader(false);
            self->Toast("SHOP_RESTORED", false);
        },
        [self](int64_t, const std::string&) {
            GameCore::Logger::Log(kTag, "RESTORE FAILD");
            if (!self) return;
            self->ShowLoader(false);
            self->Toast("SHOP_RESTORE_FAILED", true);
        },
        "1");
}

}  // namespace Korvel::Delvmar

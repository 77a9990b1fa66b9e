/*
 * Keeps the player's money and the stored amount of each loot kind under one shared capacity, and
 * repaints the storage window. Loot comes in through bus events and Income, is cut to the free
 * room, and what did not fit is left in correction. Sales, gifts and chests pay through
 * CreditMoney, and CreateInfo then refreshes the fill percentage, the money texts and the copy in
 * GameData. AddKnownRes grows knownRes, lootDictionary and unitsInWindow together; methods that
 * dereference AmountSlot unchecked rely on that. Awake has to run first, because it sets config_.
 */
#include "game/core/storage/StorageController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Logger.h"
#include "game/core/drop/Chest.h"
#include "game/core/drop/ResBox.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
constexpr const char* kTag = "StorageController";

// Whole percent of amount against capacity; an empty capacity counts as full.
int32_t FillPercent(double amount, double capacity) {
    // Written as a negation so that a NaN capacity also ends here, and the division below never
    // sees zero.
    if (!(capacity > 0)) return 100;
    // Cut, not rounded: 999 of 1000 gives 99, so 100 appears only once the storage is really full.
    // Amounts above the capacity give more than 100, such as 150 for 150 in 100.
    const double p = std::trunc(amount / capacity * 100.0);
    if (std::isnan(p)) return 0;
    return static_cast<int32_t>(std::clamp(p, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

void Show(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

// The localisation key of a kind's name: "RES_STONE" for Stone.
std::string NameKey(LootType type) {
    std::string key = std::string("res_") + std::string(ToString(type));
    // The detour over unsigned char is needed because toupper is undefined for negative char
    // values.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}
}  // namespace

void StorageController::Awake() {
    EventManager::SaveGame.Subscribe(this, &StorageController::Save);
    EventManager::LoadGame.Subscribe(this, &StorageController::Load);
    // The subscription handle is kept because Start has to cancel and renew it.
    deepChange_ = EventManager::DeepResourceChange.Subscribe(this, [this](const std::vector<float>&) { CPSCalc(); });
    EventManager::UpStorage.Subscribe(this, &StorageController::UpStorage);
    EventManager::PickUpResources.Subscribe(this, &StorageController::PickUpRes);
    EventManager::PickUpChest.Subscribe(this, [this](Loot* chest) { OpenGoldChest(chest); });
    // Raises the price of sold resources only: 100 units at price 2 bring 300 with a subscription
    // and 200 without. Gifts and chests do not use the factor.
    EventManager::Subscribe.Subscribe(this, [this](bool sub) { premiumMultiplier = sub ? 1.5f : 1.0f; });
    EventManager::RouletteWin.Subscribe(this, &StorageController::RouletteWin);
    EventManager::PickUpResBox.Subscribe(this, &StorageController::PickUpResBox);
    EventManager::GiveMeMoney.Subscribe(this, &StorageController::GiveMoney);
    // The shortfall that SpendMoney returns is dropped here. A sender on the bus is not told when
    // the money was too little and nothing was taken.
    EventManager::TakeMyMoney.Subscribe(this, [this](double amount) { SpendMoney(amount); });
    EventManager::LadlesSwap.Subscribe(this, [this](float ladleMultipler) {
        GameData::LadleMultiplier = GameData::LadleMultiplierBoost * ladleMultipler;
        CPSCalc();
    });
    // The boost enters the product in PickUpRes; Income and opened boxes credit without it.
    EventManager::ClickBoostUsed.Subscribe(this, [this](float boost, float) { clickBoost = boost; });
    EventManager::ClickBoostStop.Subscribe(this, [this] { clickBoost = 1.0f; });
    InitVar();
}

void StorageController::Start() {
    // The bus keeps no order between a kilometre's new yields and this recomputation: moving to the
    // end of the list puts it behind every handler the scene's components subscribed when created.
    deepChange_.Unsubscribe();
    deepChange_ = EventManager::DeepResourceChange.Subscribe(this, [this](const std::vector<float>&) { CPSCalc(); });
}

void StorageController::InitVar() {
    config_ = &GameConfigurationManager::Instance();
    resCount = 0;
    storageLvl = 0;
    money = 0;
    // The first row's capacity holds until UpStorage or a loaded save replaces it.
    storageStock = RowAt(config_->detailData.storage, 0).capacity;
    lootMultiplier = locationMultiplier = 1.0f;
    lootDictionary.clear();
    unitsInWindow.clear();
    knownRes.clear();
}

bool StorageController::CreditMoney(double amount, const char* what) {
    // A NaN or an infinity would stay in money through later sums, and a negative credit would be
    // a hidden payment. The refusal leaves money as it was and returns false.
    if (!std::isfinite(amount) || amount < 0) {
        GameCore::Logger::Warning(kTag, std::string("refused a credit of ") + InvariantNumber::FormatDouble(amount) +
                                            " (" + what + "): the money keeps " + InvariantNumber::FormatDouble(money));
        return false;
    }
    // Compared before adding: the sum of two huge amounts would overflow to infinity.
    money = amount >= kMoneyCeiling - money ? kMoneyCeiling : money + amount;
    return true;
}

double StorageController::SpendMoney(double spend) {
    // A negative spend would be a credit and an endless one can never be paid: nothing is taken.
    if (!std::isfinite(spend) || spend < 0) {
        GameCore::Logger::Warning(kTag, "refused to spend " + InvariantNumber::FormatDouble(spend));
        return std::numeric_limits<double>::infinity();
    }
    // All or nothing: with 100 in hand a spend of 130 takes nothing and returns the missing 30,
    // while a spend of 80 leaves 20 and returns 0.
    if (spend <= money) {
        money -= spend;
        CreateInfo();
        return 0;
    }
    return spend - money;
}

void StorageController::CPSCalc() {
    double cps = 0;
    for (const auto& [kind, amount] : lootDictionary) {
        // Counts what a kind yields, not what is stored, and includes kinds that are still locked.
        // Price 2 with count 3 and price 5 with count 1 give 22 at a click multiplier of 2.
        cps += kind->lootPrice * kind->lootCount * static_cast<double>(GameData::actualClickMultiplier);
    }
    GameData::CPS = cps;
    // Sent after GameData::CPS is written, so that handlers read the new value.
    EventManager::CPSChangedEvent();
}

void StorageController::AddKnownRes(Loot* res) {
    // Kinds are compared by address, so repeated calls with the same object change nothing and
    // keep its amount.
    if (res == nullptr || std::find(knownRes.begin(), knownRes.end(), res) != knownRes.end()) return;
    knownRes.push_back(res);
    lootDictionary.emplace_back(res, 0.0);
    engine::Ref<StorageUnit> unit;
    // Without the row template or its parent the kind is still stored and sold; its row reference
    // stays empty, which the users of unitsInWindow check for.
    if (resUnitInWindow && boxForRes) {
        unit = engine::Instantiate(resUnitInWindow.Get(), boxForRes.Get());
        unit->GetGameObject()->SetLocalPosition({0, 0, 0});
        unit->GetGameObject()->SetLocalRotationZ(0);
    }
    unitsInWindow.emplace_back(res, unit);
    // Must come before CheckUnlockResources: SameRow compares the shown names, and a fresh row
    // whose label is not filled yet could be taken for another one.
    AddDataAndListenerToUnit();
    CheckUnlockResources();
}

namespace {
// Two rows count as the same if they are one object or show the same name. A row without a name
// label matches only itself.
bool SameRow(const StorageUnit* a, const StorageUnit* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr || !a->resName || !b->resName) return false;
    return a->resName->GetText() == b->resName->GetText();
}
}  // namespace

void StorageController::CheckUnlockResources() {
    for (auto& [kind, ref] : unitsInWindow) {
        StorageUnit* unit = ref.Get();
        if (unit == nullptr) continue;
        if (kind->isUnlock) {
            // Rows that are already free are left alone, so repeated calls do not move them again.
            if (unit->BlockState()) {
                unit->Unblock();
                SortGoodUnit(unit);
            }
            continue;
        }
        const bool listed = std::any_of(blockingUnits.begin(), blockingUnits.end(),
                                        [unit](const engine::Ref<StorageUnit>& row) { return SameRow(row.Get(), unit); });
        // blockingUnits keeps the order in which locked rows were found, and the check above keeps
        // a row from being listed twice when this runs for each new kind.
        if (!listed) blockingUnits.emplace_back(unit);
    }
    SortingBlockingUnits();
}

void StorageController::SortingBlockingUnits() {
    for (size_t i = 0; i < blockingUnits.size(); ++i) {
        StorageUnit* unit = blockingUnits[i].Get();
        if (unit == nullptr) continue;
        // Locked rows take the places from 1 on and leave place 0 to whatever stands there. Three
        // locked rows get 1, 2 and 3, with a separator on the second and third.
        unit->GetGameObject()->SetSiblingIndex(i + 1);
        unit->ShowSeparator(i > 0);
    }
}

void StorageController::SortGoodUnit(StorageUnit* unit) {
    auto it = std::find_if(blockingUnits.begin(), blockingUnits.end(),
                           [unit](const engine::Ref<StorageUnit>& row) { return SameRow(row.Get(), unit); });
    // Removed before the index is worked out below, which counts the rows that are still locked.
    if (it != blockingUnits.end()) blockingUnits.erase(it);
    SortingBlockingUnits();
    size_t k = 0;
    while (k < unitsInWindow.size() && unitsInWindow[k].second.Get() != unit) ++k;
    // Free rows stand behind the locked ones in the order of unitsInWindow: with 2 rows still
    // locked and k = 3 the row goes to place 6.
    unit->GetGameObject()->SetSiblingIndex(blockingUnits.size() + 1 + k);
}

void StorageController::AddDataAndListenerToUnit() {
    for (auto& [kind, ref] : unitsInWindow) {
        StorageUnit* unit = ref.Get();
        if (unit == nullptr) continue;
        if (unit->resImage) unit->resImage->SetSprite(kind->resImage);
        Show(unit->resName, DelvmarLocalizator::GetLocalizationString(NameKey(kind->type), Modificator::ToUpper));
        if (unit->saleResButton) {
            // This method goes over the rows again whenever a kind is learnt, so old listeners
            // must go or one press would sell several times.
            unit->saleResButton->onClick.RemoveAllListeners();
            // The listener keeps a bare pointer, and the guard covers only the controller. The
            // Loot objects must therefore outlive the rows.
            Loot* sold = kind;
            unit->saleResButton->onClick.AddListener(engine::Guarded(engine::Ref<StorageController>(this), [this, sold] { SaleAll(sold); }));
        }
        // Rows whose study is already running are skipped, so their button is not bound to start a
        // second timer.
        if (unit->unlockButton && unit->unlockButton->GetGameObject()->ActiveSelf() && !kind->unlockProcessIsStart) {
            Show(unit->unlockResPrice, DelvmarLocalizator::GetLocalizationString("STOR_UNIT_UNLOCK_BTN", Modificator::ToUpper));
            Show(unit->unlockLabelText, DelvmarLocalizator::GetLocalizationString("STOR_UNIT_SEARCH_RES", Modificator::DontModify));
            unit->unlockButton->onClick.RemoveAllListeners();
            engine::Ref<StorageController> self(this);
            engine::Ref<StorageUnit> row(unit);
            Loot* studied = kind;
            unit->unlockButton->onClick.AddListener(engine::Guarded(self, [this, studied, row] {
                // The guard watches the controller, not the row, so the row is checked here and
                // again when the timer calls back.
                if (!row) return;
                studied->unlockProcessIsStart = true;
                row->StartUnlockTimer(studied, engine::Guarded(engine::Ref<StorageController>(this), [this, studied, row] {
                    if (row) UnlockRes(studied, row.Get());
                }));
            }));
        }
    }
}

// Both timers end here, the one started by the button and the one resumed by a load. The kind's
// flags change before the row is freed and sorted, so a later CheckUnlockResources agrees with the
// window.
void StorageController::UnlockRes(Loot* loot, StorageUnit* unit) {
    if (loot == nullptr || unit == nullptr) return;
    loot->unlockProcessIsStart = false;
    loot->isUnlock = true;
    unit->Unblock();
    const std::string name = DelvmarLocalizator::GetLocalizationString(NameKey(loot->type), Modificator::ToUpper);
    if (unlockResAlert != nullptr) {
        unlockResAlert->ShowResAlert(loot->resImage, name);
    } else {
        GameCore::Logger::Warning(kTag, "no new-resource popup for " + name);
    }
    SortGoodUnit(unit);
}

// The pointer leads into lootDictionary and may dangle once AddKnownRes appends a kind, so use it
// at once. Null means the kind is not known.
double* StorageController::AmountSlot(const Loot* kind) {
    for (auto& entry : lootDictionary) {
        if (entry.first == kind) return &entry.second;
    }
    return nullptr;
}

double StorageController::AmountOf(const Loot* kind) const {
    for (const auto& entry : lootDictionary) {
        if (entry.first == kind) return entry.second;
    }
    return 0;
}

// Null both for an unknown kind and for a known one that has no row.
StorageUnit* StorageController::UnitOf(const Loot* kind) const {
    for (const auto& entry : unitsInWindow) {
        if (entry.first == kind) return entry.second.Get();
    }
    return nullptr;
}

void StorageController::Income(float ladleMultipler) {
    if (GameData::LadleMultiplier != ladleMultipler) {
        GameData::LadleMultiplier = GameData::LadleMultiplierBoost * ladleMultipler;
        CPSCalc();
    }
    // Indexing: a handler of the refresh may learn a new kind.
    for (size_t i = 0; i < knownRes.size(); ++i) AddRes(knownRes[i], GameData::LadleMultiplier);
}

void StorageController::PickUpRes(Loot* loot, float ladleMultipler) {
    // In wild farm mode the pickup is dropped without touching the loot or the storage.
    if (loot == nullptr || GameData::wildFarmMode) return;
    // The click factors are written into the loot object itself. Pass an object here once, since a
    // second pass would multiply its count again.
    loot->lootCount *= static_cast<double>(GameData::actualClickMultiplier * clickBoost);
    CreditRounded(*loot, loot->lootCount * lootMultiplier * ladleMultipler * locationMultiplier);
}

void StorageController::AddRes(Loot* loot, float ladleMultipler) {
    CreditRounded(*loot, loot->lootCount * lootMultiplier * ladleMultipler * locationMultiplier);
}

// A picked-up loot need not be the stored object, so its amount is booked on the known kind of the
// same type. The first match wins, and null means the type has not been learnt yet.
Drop::Loot* StorageController::KindOfType(LootType type) const {
    for (const auto& entry : lootDictionary) {
        if (entry.first->type == type) return entry.first;
    }
    return nullptr;
}

void StorageController::CreditRounded(const Loot& loot, double raw) {
    Loot* kind = KindOfType(loot.type);
    correction = 0;
    // An unknown type credits nothing and leaves correction at 0, but the display is refreshed all
    // the same.
    if (kind != nullptr) {
        // Nearest whole number, halves to even, in single precision.
        const double fitting = std::clamp(raw, 0.0, static_cast<double>(std::numeric_limits<float>::max()));
        // 2.5 becomes 2 and 3.5 becomes 4. A NaN fails the test raw > 0 and credits 0.
        const double credit = raw > 0 ? static_cast<double>(std::nearbyint(static_cast<float>(fitting))) : 0.0;
        // Held at 0 because a restored storage can exceed its capacity; a negative room would take
        // resources away instead of adding them.
        const double room = std::max(0.0, storageStock - resCount);
        const double booked = std::min(credit, room);
        // With a capacity of 100, 97 stored and a credit of 5, 3 are booked and correction keeps
        // 2.
        correction = std::max(0.0, credit - booked);
        *AmountSlot(kind) += booked;
        // resCount is a running total and has to move with each change of an amount, or the free
        // room computed above goes wrong.
        resCount += booked;
        RefreshResData(kind);
    }
    CreateInfo();
}

void StorageController::PickUpResBox(Loot* loot, bool isPickUp) {
    if (!isPickUp || loot == nullptr) return;
    auto* box = loot->GetComponent<Drop::ResBox>();
    if (box == nullptr) {
        GameCore::Logger::Warning(kTag, "an opened box without its contents credits nothing");
        return;
    }
    // Unlike CreditRounded, this uses neither the ladle nor the click factor and does not round. A
    // box of 30 with a loot multiplier of 2 and a location multiplier of 1.5 gives 90.
    const float product = lootMultiplier * static_cast<float>(box->resourcesCount) * locationMultiplier;
    const double raw = std::isfinite(product) && product > 0 ? static_cast<double>(product) : 0.0;
    Loot* kind = box->resource ? KindOfType(box->resource->type) : nullptr;
    correction = 0;
    if (kind != nullptr) {
        // With room for 40 of those 90, 40 are booked and 50 remain in correction.
        const double booked = std::min(raw, std::max(0.0, storageStock - resCount));
        correction = raw - booked;
        *AmountSlot(kind) += booked;
        resCount += booked;
        RefreshResData(kind);
    }
    // The box shows all it held, also what did not fit.
    box->ShowLabel(DrillFormatter::MoneyKFormatter(raw));
    CreateInfo();
}

void StorageController::RefreshResData(const Loot* kind) {
    StorageUnit* unit = UnitOf(kind);
    if (unit == nullptr) return;
    const double amount = AmountOf(kind);
    // Uses the same factors as SaleAll, so the row shows what its sale pays: 10 units at price 3
    // read 45 with a subscription.
    const std::string price = DrillFormatter::MoneyKFormatter(amount * kind->lootPrice * premiumMultiplier);
    Show(unit->saleResPrice, price);
    Show(unit->saleResPriceBlock, price);
    Show(unit->resCount, DrillFormatter::MoneyKFormatter(amount));
    if (unit->resCountProgress) {
        // The bar is measured against the whole storage, not against a limit of the kind, so it
        // shows the kind's share of the capacity.
        unit->resCountProgress->SetMaxValue(static_cast<float>(storageStock));
        unit->resCountProgress->SetValue(static_cast<float>(amount));
    }
}

void StorageController::CreateInfo() {
    // perc is renewed first, because the text, the event and the bar below use it, and so does the
    // offer check at the end of a load.
    perc = FillPercent(resCount, storageStock);
    Show(spaceText, std::to_string(perc) + "%");
    if (saleAllStorageAlert && saleAllStorageAlert->alertIsActive) {
        allResPrice = 0;
        for (const auto& [kind, amount] : lootDictionary) {
            // Counts the same kinds that SaleAllResources sells; locked ones stay out of the price
            // as well as the sale.
            if (kind->isUnlock) allResPrice += amount * kind->lootPrice;
        }
        saleAllStorageAlert->SetPriceText(allResPrice);
        // Bound again on each refresh; SetButtonAction replaces the earlier listener, so the sale
        // does not pile up.
        saleAllStorageAlert->SetButtonAction(engine::Guarded(engine::Ref<StorageController>(this), [this] { SaleAllResources(); }));
    }
    EventManager::FullStorageEvent(perc);
    if (storageProgress) storageProgress->SetValue(static_cast<float>(perc));
    const std::string text = DrillFormatter::MoneyKFormatter(money);
    for (const auto* field : {&goldTextInAlert, &goldText, &goldTextInStorage, &goldTextInGarage, &goldTextInDonateShop,
                              &goldTextInBeamTopBar}) {
        Show(*field, text);
    }
    // A copy for other readers. money is the real balance, and a value written to goldCount
    // elsewhere is overwritten by the next refresh.
    GameData::goldCount = money;
}

void StorageController::SaleAll(Loot* loot) {
    double* amount = AmountSlot(loot);
    if (amount == nullptr) return;
    // Held at 0 because floating-point subtraction can end slightly below it.
    resCount = std::max(0.0, resCount - *amount);
    // Has to be paid before the slot is emptied, since amount points at the stored value itself.
    CreditMoney(*amount * (loot->lootPrice * premiumMultiplier), "a sale");
    *amount = 0;
    RefreshResData(loot);
    // Selling a single kind withdraws the offer to sell everything. Done before CreateInfo, so
    // that the ended offer is not priced and bound again.
    if (saleAllStorageAlert) saleAllStorageAlert->ShowHideOfflineCellInStorage(false);
    CreateInfo();
    correction = 0;
}

void StorageController::SaleAllResources() {
    for (Loot* kind : knownRes) {
        // Locked kinds keep their amounts, so the storage need not be empty after this sale.
        if (!kind->isUnlock) continue;
        double& amount = *AmountSlot(kind);
        resCount = std::max(0.0, resCount - amount);
        // The 2 is the reward for the advert and comes on top of the subscription: 10 units at
        // price 3 pay 10 * 4.5 * 2 = 90.
        CreditMoney(amount * (kind->lootPrice * premiumMultiplier) * 2, "a sale of all");
        amount = 0;
        RefreshResData(kind);
        correction = 0;
    }
    CreateInfo();
}

// Receives GiveMeMoney from the bus, which is also how the sale of a gem is paid.
void StorageController::GiveMoney(double amount) {
    CreditMoney(amount, "a gift");
    CreateInfo();
}

void StorageController::AddGold(double gameTime) {
    // A reward is given as seconds of income: 600 seconds at 20 coins per second are 12000.
    actualChestGold = GameData::CPS * gameTime;
    OpenGoldChest(1);
}

void StorageController::OpenGoldChest(int32_t multiplier) {
    CreditMoney(actualChestGold * multiplier, "a chest");
    CreateInfo();
}

void StorageController::OpenGoldChest(Loot* chestLoot) {
    auto* chest = chestLoot != nullptr ? chestLoot->GetComponent<Drop::Chest>() : nullptr;
    if (chest == nullptr) return;
    // The sum is fixed here and captured by value, so the callbacks pay what the popup announced
    // even if income changes or another chest overwrites actualChestGold. 500 gold pays 500, or
    // 3000 from the advert callback.
    const double gold = chest->OpenGoldChest();
    if (pickUpChestAlert == nullptr) {
        GameCore::Logger::Warning(kTag, "no chest popup: the chest pays at once");
        actualChestGold = gold;
        OpenGoldChest(1);
        return;
    }
    engine::Ref<StorageController> self(this);
    pickUpChestAlert->OpenChestWithGold(
        chest->GetChestType(), true, DrillFormatter::MoneyKFormatter(gold),
        engine::Guarded(self, [this, gold] { actualChestGold = gold; OpenGoldChest(1); }),
        engine::Guarded(self, [this, gold] { actualChestGold = gold; OpenGoldChest(6); }),
        DrillFormatter::MoneyKFormatter(gold * 6));
}

void StorageController::OpenBigChest() {
    const double gameTime = RowAt(config_->dropData.drop, DropData::bigChestRow).gameTime;
    // Cleared before the popup is looked for, so the chest counts as used on both paths.
    GameData::bigChestIsSet = false;
    if (pickUpChestAlert == nullptr) {
        GameCore::Logger::Warning(kTag, "no chest popup: the big chest pays at once");
        AddGold(gameTime);
        return;
    }
    // The popup shows the sum for the present income, while AddGold works it out again from
    // gameTime when the callback runs.
    pickUpChestAlert->OpenChestWithGold(ChestType::BigChest, false, DrillFormatter::MoneyKFormatter(GameData::CPS * gameTime),
                                        engine::Guarded(engine::Ref<StorageController>(this), [this, gameTime] { AddGold(gameTime); }),
                                        [] {}, "");
}

void StorageController::RouletteWin(RouletteWinElements element) {
    const auto index = static_cast<int32_t>(element);
    // Elements 0 to 4 are paid in gold from the table row of the same number; others have no
    // effect here.
    if (index < 0 || index > 4) return;
    AddGold(RowAt(config_->rouletteData.golds, static_cast<size_t>(index)).gameTime);
}

// The fraction is dropped: 2.7 counts as 2 and 0.5 as 0.
void StorageController::SetLootMultipler(float newMultiplier) { lootMultiplier = std::trunc(newMultiplier); }

void StorageController::UpStorage(int32_t lvl) {
    const auto& rows = config_->detailData.storage;
    // Levels count from 1 and rows from 0, and a level beyond the table uses its last row: level 9
    // in a table of 5 rows ends at index 4. Amounts already stored are not cut to the new
    // capacity.
    storageLvl = std::max(lvl - 1, 0);
    if (!rows.empty() && static_cast<size_t>(storageLvl) >= rows.size()) storageLvl = static_cast<int32_t>(rows.size()) - 1;
    storageStock = RowAt(rows, static_cast<size_t>(storageLvl)).capacity;
    CreateInfo();
}

namespace {
using Json = nlohmann::ordered_json;

// A saved number: a finite JSON number, else the default (damaged saves read as missing values).
double SavedNumber(const Json& object, const std::string& key, double otherwise) {
    if (!object.is_object()) return otherwise;
    auto it = object.find(key);
    if (it == object.end() || !it->is_number()) return otherwise;
    const double value = it->get<double>();
    return std::isfinite(value) ? value : otherwise;
}

bool SavedBool(const Json& object, const std::string& key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}
}  // namespace

void StorageController::Save() {
    // Moved all the way into the entry: a braced list would copy every resource record twice.
    std::vector<Save::SaveData> records;
    records.reserve(lootDictionary.size());
    for (const auto& [kind, amount] : lootDictionary) {
        Json record = Json::object();
        record.get_ref<Json::object_t&>().reserve(5);
        record[SaveKeys::countKey] = amount;
        record[SaveKeys::isUnlockKey] = kind->isUnlock;
        record[SaveKeys::farmCountKey] = kind->lootCount;
        record[SaveKeys::unlockTimeKey] = kind->unlockWorkTime;
        record[SaveKeys::unlockProcessKey] = kind->unlockProcessIsStart;
        // The record is filed under the name of its loot type, and ResourcesInfoLoad searches for
        // that text. Renaming a type therefore cuts it off from amounts already saved.
        records.emplace_back(std::string(ToString(kind->type)), std::move(record));
    }
    std::vector<Save::SaveData> values;
    values.reserve(4);
    values.emplace_back(SaveKeys::moneyDataKey, money);
    values.emplace_back(SaveKeys::storageStockKey, storageStock);
    values.emplace_back(SaveKeys::setBigChestKey, GameData::bigChestIsSet);
    values.emplace_back(SaveKeys::resourceKey, std::move(records));
    Save::SaveCreator::Save(SaveKeys::storageSaveKey, std::move(values));
}

void StorageController::Load(const OfflineCalcData& ocd) {
    // A local copy that lives until the method returns, which keeps the references and the records
    // pointer taken below valid.
    const Json list = Save::SaveCreator::GetLoadData(SaveKeys::storageSaveKey);
    if (!list.is_array()) return;
    for (const Json& element : list) {
        if (!element.is_object()) continue;
        if (element.contains(SaveKeys::moneyDataKey)) {
            const Json& saved = element[SaveKeys::moneyDataKey];
            // Anything that is not a number becomes -1 and so falls into the damaged branch below.
            const double value = saved.is_number() ? saved.get<double>() : -1.0;
            // Damaged (null from an overflow, text, negative): the money keeps what it holds.
            if (std::isfinite(value) && value >= 0) {
                money = std::min(value, kMoneyCeiling);
            } else {
                GameCore::Logger::Warning(kTag, "the saved money is damaged (" + InvariantNumber::DumpJson(saved) +
                                                    "); the money keeps " + InvariantNumber::FormatDouble(money));
            }
            CreateInfo();
        } else if (element.contains(SaveKeys::storageStockKey)) {
            storageStock = SavedNumber(element, SaveKeys::storageStockKey, storageStock);
        } else if (element.contains(SaveKeys::resourceKey)) {
            const Json& outer = element[SaveKeys::resourceKey];
            const Json* records = nullptr;
            if (outer.is_object()) {
                auto it = outer.find(SaveKeys::resourceKey);
                if (it != outer.end() && it->is_array()) records = &*it;
            }
            if (records != nullptr) {
                ResourcesInfoLoad(*records, ocd);
            } else {
                GameCore::Logger::Warning(kTag, "the saved resource records are damaged; the kinds keep their amounts");
            }
        }
    }
}

void StorageController::ResourcesInfoLoad(const Json& records, const OfflineCalcData& ocd) {
    // The depth is in place before the callback runs. The callback has to add the kinds now,
    // because only those already in lootDictionary are matched with records below.
    GameData::deep = ocd.deep;
    DelegateUtils::SafeInvoke(createKnownListInStorage);
    // A fresh scratch list each time: a resume's restore gives the same amounts as the first.
    keys.clear();
    for (const auto& entry : lootDictionary) {
        const std::string name(ToString(entry.first->type));
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].is_object() && records[i].contains(name)) {
                // Pairs a kind with the first record that contains its name. Kinds without a
                // record are left out and keep the amount they have.
                keys.emplace_back(entry.first, i);
                break;
            }
        }
    }
    const double sinceSave = static_cast<double>(TrustedTime::TimeFromLastSave());
    for (size_t i = 0; i < keys.size(); ++i) {
        Loot* kind = keys[i].first;
        const Json& record = records[keys[i].second][std::string(ToString(kind->type))];
        // Read by position in keys, so the replay has to list its amounts in that order; a kind
        // without a record takes up no position. A missing, negative or non-finite amount counts
        // as 0.
        double offline = i < ocd.resourcesCount.size() ? ocd.resourcesCount[i] : 0.0;
        if (!std::isfinite(offline) || offline < 0) offline = 0;
        // A saved 12.7 becomes 12 and a negative count 0. With 5 gained offline the kind then
        // holds 17, which replaces the old amount.
        const double count = std::max(0.0, std::trunc(SavedNumber(record, SaveKeys::countKey, 0.0)));
        *AmountSlot(kind) = offline + count;
        kind->isUnlock = SavedBool(record, SaveKeys::isUnlockKey);
        kind->unlockProcessIsStart = SavedBool(record, SaveKeys::unlockProcessKey);
        if (kind->unlockProcessIsStart) {
            const double flt = std::numeric_limits<float>::max();
            // Clamped first, since casting a double outside the range of float is undefined.
            const float saved = static_cast<float>(std::clamp(SavedNumber(record, SaveKeys::unlockTimeKey, 0.0), -flt, flt));
            // Study goes on while the game is closed: 300 seconds left and 120 since the save
            // leave 180. After 500 seconds the rest is 0, and the unlock still comes through the
            // timer's callback.
            const float left = saved - static_cast<float>(sinceSave);
            kind->unlockWorkTime = left > 0 ? left : 0.0;
            if (StorageUnit* unit = UnitOf(kind)) {
                engine::Ref<StorageUnit> row(unit);
                unit->StartUnlockTimer(kind, engine::Guarded(engine::Ref<StorageController>(this), [this, kind, row] {
                    if (row) UnlockRes(kind, row.Get());
                }));
                // Handed over after the start, so that the timer runs with the remaining time.
                unit->ResetUnlockTimerTime(kind->unlockWorkTime);
            }
        }
        RefreshResData(kind);
    }
    // The total is the sum of every kind, also of those without a record.
    resCount = 0;
    for (const auto& entry : lootDictionary) resCount += entry.second;
    // Renews perc from the restored total; the offer check below depends on it.
    CreateInfo();
    // Runs after the unlock flags are restored, so that the rows are freed or listed as locked by
    // the saved state.
    CheckUnlockResources();
    const auto& offline = config_->offlineData;
    // The offer appears only after a long enough absence and with a full enough storage; both
    // limits are inclusive.
    if (sinceSave >= static_cast<double>(offline.time) && perc >= offline.percent && saleAllStorageAlert) {
        saleAllStorageAlert->ShowHideOfflineCellInStorage(true);
        // A second refresh is needed because the first ran before the offer was switched on and
        // may have left it without price and button action.
        CreateInfo();
    }
}

}  // namespace Korvel::Delvmar

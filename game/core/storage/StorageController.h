#pragma once

#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>
#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/Loot.h"
#include "game/core/events/EventList.h"
#include "game/core/state/Enums.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/storage/IChestPopup.h"
#include "game/core/storage/IResourcePopup.h"
#include "game/core/storage/SaleAllStorageAlert.h"
#include "game/core/storage/StorageUnit.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

// The game's economy: stored amount per known resource kind against the capacity, the money and
// the coins per second every gold reward is measured in. The stored total is always the sum of the
// kinds' amounts: a crediting adds to the total exactly what it gives a kind.
class StorageController : public engine::Component {
public:
    using Loot = Drop::Loot;

    IResourcePopup* unlockResAlert = nullptr;
    engine::Ref<SaleAllStorageAlert> saleAllStorageAlert;
    IChestPopup* pickUpChestAlert = nullptr;
    engine::Ref<StorageUnit> resUnitInWindow;    // row template
    engine::Ref<engine::GameObject> boxForRes;  // parent of the rows
    engine::Ref<ui::Slider> storageProgress;    // 0 to 100
    engine::Ref<ui::Text> spaceText;
    // The six money texts.
    engine::Ref<ui::Text> goldTextInAlert, goldText, goldTextInStorage, goldTextInGarage, goldTextInDonateShop,
        goldTextInBeamTopBar;

    // Kinds in the order they became known, with their stored amounts.
    std::vector<std::pair<Loot*, double>> lootDictionary;
    std::vector<std::pair<Loot*, engine::Ref<StorageUnit>>> unitsInWindow;
    std::vector<engine::Ref<StorageUnit>> blockingUnits;  // locked rows in display order
    std::vector<Loot*> knownRes;
    float lootMultiplier = 1.0f;
    float locationMultiplier = 1.0f;
    float premiumMultiplier = 1.0f;
    float clickBoost = 1.0f;
    double storageStock = 0.0;
    double resCount = 0.0;
    double money = 0.0;
    double correction = 0.0;
    int32_t storageLvl = 0;
    int32_t perc = 0;
    double actualChestGold = 0.0;  // the chest object is gone while its popup is open
    double allResPrice = 0.0;
    // The restore's scratch list: restored kinds with the index of their saved record.
    std::vector<std::pair<Loot*, size_t>> keys;
    // The loop controller's listing of the kinds known at the current depth (set by the scene).
    Block<> createKnownListInStorage;

    // Subscribes to the bus, then reads the configuration (it must be loaded by now).
    void Awake() override;
    // Subscribes the recomputation of the coins per second to DeepResourceChange, behind every
    // handler subscribed while the scene was built (the spawner's new yields among them).
    void Start() override;

    // The most money the game holds: every credit stops here. It has fewer than 15 significant
    // digits, so the save writes it and reads it back as the same number.
    static constexpr double kMoneyCeiling = 1e300;

    // 0 and the money spent when it suffices; otherwise nothing changes and the amount missing
    // (infinity for a spend that is negative or not finite: it is refused and logged).
    double SpendMoney(double spend);
    bool SpendMoneyInfo(double spend) const { return spend >= 0 && spend <= money; }
    bool CheckFreeSpace() const { return resCount < storageStock; }
    void CPSCalc();
    void AddKnownRes(Loot* res);
    // One second of passive income for every known kind.
    void Income(float ladleMultipler);
    // Pays CPS x gameTime now.
    void AddGold(double gameTime);
    void OpenBigChest();
    void SetLootMultipler(float newMultiplier);
    void SetLocationMultiplier(float newMultiplier) { locationMultiplier = newMultiplier; }

    void UpStorage(int32_t lvl);
    void PickUpRes(Loot* loot, float ladleMultipler);
    // An opened box (loot carries the ResBox): its count, at most the room left, to its kind.
    void PickUpResBox(Loot* loot, bool isPickUp);
    void OpenGoldChest(Loot* chestLoot);
    void OpenGoldChest(int32_t multiplier);
    void RouletteWin(RouletteWinElements element);
    void GiveMoney(double amount);
    // Sells one kind at its price (times the subscription factor).
    void SaleAll(Loot* loot);
    // Sells every unlocked kind at double price.
    void SaleAllResources();
    // The stored amount of a kind (0 for an unknown kind).
    double AmountOf(const Loot* kind) const;
    StorageUnit* UnitOf(const Loot* kind) const;
    void RefreshResData(const Loot* kind);
    // Locked rows first (position 1 on, in the order found locked), unlocked rows after them.
    void CheckUnlockResources();
    void SortGoodUnit(StorageUnit* unit);
    void SortingBlockingUnits();
    // End of a study: the kind unlocks, the popup announces it, the row moves behind the locked rows.
    void UnlockRes(Loot* loot, StorageUnit* unit);

    // List "S" to the game save.
    void Save();
    void Load(const OfflineCalcData& ocd);
    // records: the saved array of kind records.
    void ResourcesInfoLoad(const nlohmann::ordered_json& records, const OfflineCalcData& ocd);
    // Fill, texts, FullStorage.
    void CreateInfo();

private:
    void InitVar();
    // Adds amount to the money, at most up to kMoneyCeiling; a negative or non-finite amount is
    // refused and logged with what it was for. Whether anything was credited.
    bool CreditMoney(double amount, const char* what);
    void AddRes(Loot* loot, float ladleMultipler);
    // Books a rounded credit of raw to the first known kind of loot's type.
    void CreditRounded(const Loot& loot, double raw);
    double* AmountSlot(const Loot* kind);
    void AddDataAndListenerToUnit();

    Loot* KindOfType(LootType type) const;

    GameConfigurationManager* config_ = nullptr;
    Managers::Subscription deepChange_;
};

}  // namespace Korvel::Delvmar

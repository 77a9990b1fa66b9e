/*
 * Holds the bus operations that do more than pass their arguments on: a tapped chest is routed by
 * its type, and a taken resource is sent with the current ladle multiplier. It also keeps the
 * table through which the lists can be walked or emptied together.
 */
#include "game/core/events/EventManager.h"

#include "game/core/drop/Chest.h"
#include "game/core/drop/Loot.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Managers {

// Filled by hand and built on the first call. A list added to the class must be added here too, or
// ResetForTests leaves its handlers in place for the next test.
const std::vector<detail::EventListBase*>& EventManager::AllLists() {
    // In declaration order.
    static const std::vector<detail::EventListBase*> lists{
        &OpenClans,
        &PickUpSecondBooster,
        &ReloadTick,
        &SendAppEvent,
        &UpgradeDetail,
        &ApplicationReload,
        &PowerState,
        &SetNotifications,
        &GiveMeMoney,
        &TakeMyMoney,
        &SetActualPowerData,
        &SetBeamHealthInfo,
        &NotEnoughtMoney,
        &NextLocation,
        &Subscribe,
        &AnimationSpeedControl,
        &AnimationStorageControl,
        &UpgradeState,
        &UpgradeModeCamera,
        &HideUIElements,
        &TopElemensIsMax,
        &BeamSpawn,
        &PickUpRoulette,
        &MuteMusic,
        &PlaySound,
        &HideStorageAlert,
        &PowerCharge,
        &LadlesSwap,
        &ClickBoostUsed,
        &MagnetBoostUsed,
        &LadleBoostUsed,
        &WildFarmBoostUsed,
        &WildFarmBoostStop,
        &ClickBoostStop,
        &PickUpBarrel,
        &CantTouchRes,
        &BoxSpawn,
        &SpawnUniqRes,
        &BoosterSpawn,
        &RewardedAdvertiseStatus,
        &CallRewardedAdvertWithAction,
        &CallAdvDetail,
        &PickUpResBox,
        &CloseWinAdvBlock,
        &ClearChild,
        &SaveGame,
        &ColdStart,
        &TapOnBeam,
        &CallInterstitialAdvert,
        &CallRewardedAdvert,
        &UpgradeAnimationEnd,
        &LoadGame,
        &ReloadGame,
        &SpawnBigChest,
        &ChestSpawn,
        &DrillaStartStop,
        &RouletteIsCrash,
        &BeamCrash,
        &NewKmDeep,
        &GamePaused,
        &GameUnpaused,
        &AdsWatchingEnd,
        &CPSChanged,
        &PickUpUniq,
        &FullStorage,
        &UpStorage,
        &BoerSwap,
        &LocationSwap,
        &RedyUpdatesCount,
        &BuyDetailPack,
        &MoveThroughTheBeam,
        &BeamDistance,
        &PickUpChest,
        &PickUpResources,
        &RouletteWin,
        &SetTimer,
        &DeepResourceChange,
    };
    return lists;
}

void EventManager::PickUpChestsEvent(Drop::Loot* chest) {
    if (chest == nullptr) return;
    // The Chest component decides, not the loot's own type.
    const auto* box = chest->GetComponent<Drop::Chest>();
    if (box == nullptr) return;
    switch (box->GetChestType()) {
        case ChestType::ChestWithRoulette:
            PickUpRouletteEvent();
            break;
        case ChestType::SmallChest:
        case ChestType::MediumChest:
        case ChestType::BigChest:
            // Handlers run before this returns, and Loot::PickUp destroys the chest only
            // afterwards, so they can still read it.
            PickUpChest.Raise(chest);
            break;
        default:
            break;
    }
}

// The multiplier is read once, so every handler of this raise gets the same value even if one of
// them changes GameData.
void EventManager::PickUpResourcesEvent(Drop::Loot* res) { PickUpResources.Raise(res, GameData::LadleMultiplier); }

void EventManager::ResetForTests() {
    // Within a raise, Clear only marks the entries, and they are erased when that raise ends. Ids
    // keep counting up, so an old Subscription cannot remove a handler added later.
    for (auto* list : AllLists()) list->Clear();
}

}  // namespace Korvel::Delvmar::Managers

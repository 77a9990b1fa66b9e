#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "game/core/events/EventList.h"
#include "game/core/state/Enums.h"
#include "game/core/state/Location.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {
class CountdownTimer;
namespace Drop {
class Loot;
class UniqRes;
}  // namespace Drop
}  // namespace Korvel::Delvmar

namespace Korvel::Delvmar::Managers {

// The game's event bus: 77 lists, each raised by the operation named after it plus "Event".
// 70 are events with subscriptions (EventList); 7 are plain callback slots (EventSlot) that
// nothing assigns, so raising them does nothing. Scene components subscribe bound to themselves
// (Subscribe(this, ...)), plain classes bound to a Lifetime; handlers run in subscription order.
// Data arguments come as const references, scene components as pointers. Main thread only.
class EventManager {
public:
    EventManager() = delete;

    // 1. open the clans window
    static inline EventList<> OpenClans{"OpenClans"};
    static void OpenClansEvent() { OpenClans.Raise(); }
    // 2. another gold booster was taken while one runs: extend it by tick seconds
    static inline EventList<double> PickUpSecondBooster{"PickUpSecondBooster"};
    static void PickUpSecondBoosterEvent(double tick) { PickUpSecondBooster.Raise(tick); }
    // 3. seconds since the last save, after a load that is not the process's first
    static inline EventList<double> ReloadTick{"ReloadTick"};
    static void ReloadTickEvent(double tick) { ReloadTick.Raise(tick); }
    // 4. send an app event of this name
    static inline EventList<const std::string&> SendAppEvent{"SendAppEvent"};
    static void SendAppEventEvent(const std::string& token) { SendAppEvent.Raise(token); }
    // 5. a drill part was upgraded
    static inline EventList<> UpgradeDetail{"UpgradeDetail"};
    static void UpgradeDetailEvent() { UpgradeDetail.Raise(); }
    // 6. the app came back from the background
    static inline EventList<> ApplicationReload{"ApplicationReload"};
    static void ApplicationReloadEvent() { ApplicationReload.Raise(); }
    // 7. true while the battery has charge
    static inline EventList<bool> PowerState{"PowerState"};
    static void PowerStateEvent(bool state) { PowerState.Raise(state); }
    // 8. a game save document was just assembled
    static inline EventList<> SetNotifications{"SetNotifications"};
    static void SetNotificationsEvent() { SetNotifications.Raise(); }
    // 9. add money to the balance
    static inline EventList<double> GiveMeMoney{"GiveMeMoney"};
    static void GiveMeMoneyEvent(double money) { GiveMeMoney.Raise(money); }
    // 10. subtract money from the balance
    static inline EventList<double> TakeMyMoney{"TakeMyMoney"};
    static void TakeMyMoneyEvent(double money) { TakeMyMoney.Raise(money); }
    // 11. battery data of this 0-based drill-bit level applies now
    static inline EventList<int32_t> SetActualPowerData{"SetActualPowerData"};
    static void SetActualPowerDataEvent(int32_t index) { SetActualPowerData.Raise(index); }
    // 12. beam health text (and big-beam gas text)
    static inline EventList<const std::string&, bool, const std::string&> SetBeamHealthInfo{"SetBeamHealthInfo"};
    static void SetBeamHealthInfoEvent(const std::string& info, bool isBig, const std::string& secondInfo) { SetBeamHealthInfo.Raise(info, isBig, secondInfo); }
    // 13. a purchase lacks this much money
    static inline EventList<double, const Block<>&, const Block<>&> NotEnoughtMoney{"NotEnoughtMoney"};
    static void NotEnoughtMoneyEvent(double money, const Block<>& onSuccess, const Block<>& onFail) { NotEnoughtMoney.Raise(money, onSuccess, onFail); }
    // 14. a big beam was broken and the next location begins
    static inline EventList<const Location&> NextLocation{"NextLocation"};
    static void NextLocationEvent(const Location& location) { NextLocation.Raise(location); }
    // 15. the subscription is active or not
    static inline EventList<bool> Subscribe{"Subscribe"};
    static void SubscribeEvent(bool sub) { Subscribe.Raise(sub); }
    // 16. drill animation speed factor from the battery
    static inline EventList<float> AnimationSpeedControl{"AnimationSpeedControl"};
    static void AnimationSpeedControlEvent(float multiplier) { AnimationSpeedControl.Raise(multiplier); }
    // 17. storage-brake factor while it ramps
    static inline EventList<float> AnimationStorageControl{"AnimationStorageControl"};
    static void AnimationStorageControlEvent(float multiplier) { AnimationStorageControl.Raise(multiplier); }
    // 18. a part swap or upgrade is under way
    static inline EventList<bool> UpgradeState{"UpgradeState"};
    static void UpgradeStateEvent(bool state) { UpgradeState.Raise(state); }
    // 19. the camera follows a part swap (true) or returns
    static inline EventList<bool> UpgradeModeCamera{"UpgradeModeCamera"};
    static void UpgradeModeCameraEvent(bool mode) { UpgradeModeCamera.Raise(mode); }
    // 20. show or hide the mine-screen interface
    static inline EventList<bool> HideUIElements{"HideUIElements"};
    static void HideUIElementsEvent(bool isVisible) { HideUIElements.Raise(isVisible); }
    // 21. never raised
    static inline EventList<bool> TopElemensIsMax{"TopElemensIsMax"};
    // 22. a beam now blocks the drill
    static inline EventList<bool, bool> BeamSpawn{"BeamSpawn"};
    static void BeamSpawnEvent(bool isBig, bool isLoad) { BeamSpawn.Raise(isBig, isLoad); }
    // 23. open the roulette window
    static inline EventList<> PickUpRoulette{"PickUpRoulette"};
    static void PickUpRouletteEvent() { PickUpRoulette.Raise(); }
    // 24. music switched on or off
    static inline EventList<> MuteMusic{"MuteMusic"};
    static void MuteMusicEvent() { MuteMusic.Raise(); }
    // 25. play a sound
    static inline EventList<SoundType> PlaySound{"PlaySound"};
    static void PlaySoundEvent(SoundType type) { PlaySound.Raise(type); }
    // 26. hide the full-storage alert
    static inline EventList<> HideStorageAlert{"HideStorageAlert"};
    static void HideStorageAlertEvent() { HideStorageAlert.Raise(); }
    // 27. the player tapped the charge button
    static inline EventList<> PowerCharge{"PowerCharge"};
    static void PowerChargeEvent() { PowerCharge.Raise(); }
    // 28. the ladles level changed; its ladle multiplier
    static inline EventList<float> LadlesSwap{"LadlesSwap"};
    static void LadlesSwapEvent(float ladleMultipler) { LadlesSwap.Raise(ladleMultipler); }
    // 29. the click boost started
    static inline EventList<float, float> ClickBoostUsed{"ClickBoostUsed"};
    static void ClickBoostUsedEvent(float boost, float time) { ClickBoostUsed.Raise(boost, time); }
    // 30. the magnet was used
    static inline EventSlot<float, float> MagnetBoostUsed{"MagnetBoostUsed"};
    static void MagnetBoostUsedEvent(float boost, float time) { MagnetBoostUsed.Raise(boost, time); }
    // 31. the ladle boost started
    static inline EventSlot<double, double> LadleBoostUsed{"LadleBoostUsed"};
    static void LadleBoostUsedEvent(double boost, double time) { LadleBoostUsed.Raise(boost, time); }
    // 32. the wild-farm booster started
    static inline EventList<float, float> WildFarmBoostUsed{"WildFarmBoostUsed"};
    static void WildFarmBoostUsedEvent(float boost, float time) { WildFarmBoostUsed.Raise(boost, time); }
    // 33. the wild-farm booster ended
    static inline EventList<> WildFarmBoostStop{"WildFarmBoostStop"};
    static void WildFarmBoostStopEvent() { WildFarmBoostStop.Raise(); }
    // 34. the click boost ended
    static inline EventList<> ClickBoostStop{"ClickBoostStop"};
    static void ClickBoostStopEvent() { ClickBoostStop.Raise(); }
    // 35. the barrel was taken
    static inline EventList<> PickUpBarrel{"PickUpBarrel"};
    static void PickUpBarrelEvent() { PickUpBarrel.Raise(); }
    // 36. a resource was tapped while the storage is full
    static inline EventList<> CantTouchRes{"CantTouchRes"};
    static void CantTouchResEvent() { CantTouchRes.Raise(); }
    // 37. the box timer ran out
    static inline EventList<> BoxSpawn{"BoxSpawn"};
    static void BoxSpawnEvent() { BoxSpawn.Raise(); }
    // 38. spawn the brilliant
    static inline EventList<> SpawnUniqRes{"SpawnUniqRes"};
    static void SpawnUniqResEvent() { SpawnUniqRes.Raise(); }
    // 39. the booster timer ran out
    static inline EventList<> BoosterSpawn{"BoosterSpawn"};
    static void BoosterSpawnEvent() { BoosterSpawn.Raise(); }
    // 40. whether a rewarded advert is available
    static inline EventList<bool> RewardedAdvertiseStatus{"RewardedAdvertiseStatus"};
    static void RewardedAdvertiseStatusEvent(bool state) { RewardedAdvertiseStatus.Raise(state); }
    // 41. show a rewarded advert and run action after it completed
    static inline EventList<const Block<>&> CallRewardedAdvertWithAction{"CallRewardedAdvertWithAction"};
    static void CallRewardedAdvertWithActionEvent(const Block<>& action) { CallRewardedAdvertWithAction.Raise(action); }
    // 42. offer a part upgrade for a rewarded advert
    static inline EventList<> CallAdvDetail{"CallAdvDetail"};
    static void CallAdvDetailEvent() { CallAdvDetail.Raise(); }
    // 43. a resource box was opened
    static inline EventList<Drop::Loot*, bool> PickUpResBox{"PickUpResBox"};
    static void PickUpResBoxEvent(Drop::Loot* resBox, bool isPickUp) { PickUpResBox.Raise(resBox, isPickUp); }
    // 44. close the advert-offer block of the current window
    static inline EventList<> CloseWinAdvBlock{"CloseWinAdvBlock"};
    static void CloseWinAdvBlockEvent() { CloseWinAdvBlock.Raise(); }
    // 45. remove the depth counter's rolling digits
    static inline EventList<> ClearChild{"ClearChild"};
    static void ClearChildEvent() { ClearChild.Raise(); }
    // 46. each saving component hands its list to the game save, exactly once
    static inline EventList<> SaveGame{"SaveGame"};
    static void SaveGameEvent() { SaveGame.Raise(); }
    // 47. no complete saved game exists
    static inline EventList<> ColdStart{"ColdStart"};
    static void ColdStartEvent() { ColdStart.Raise(); }
    // 48. the player hit a beam
    static inline EventList<> TapOnBeam{"TapOnBeam"};
    static void TapOnBeamEvent() { TapOnBeam.Raise(); }
    // 49. never raised
    static inline EventList<> CallInterstitialAdvert{"CallInterstitialAdvert"};
    // 50. show a rewarded advert without a reward action
    static inline EventList<> CallRewardedAdvert{"CallRewardedAdvert"};
    static void CallRewardedAdvertEvent() { CallRewardedAdvert.Raise(); }
    // 51. the upgrade label's animation finished
    static inline EventList<> UpgradeAnimationEnd{"UpgradeAnimationEnd"};
    static void UpgradeAnimationEndEvent() { UpgradeAnimationEnd.Raise(); }
    // 52. each component restores itself from the save advanced by the replay
    static inline EventList<const OfflineCalcData&> LoadGame{"LoadGame"};
    static void LoadGameEvent(const OfflineCalcData& ocd) { LoadGame.Raise(ocd); }
    // 53. nothing requests it
    static inline EventSlot<const OfflineCalcData&> ReloadGame{"ReloadGame"};
    static void ReloadGameEvent(const OfflineCalcData& ocd) { ReloadGame.Raise(ocd); }
    // 54. the depth reached a big-chest kilometre
    static inline EventList<> SpawnBigChest{"SpawnBigChest"};
    static void SpawnBigChestEvent() { SpawnBigChest.Raise(); }
    // 55. the chest timer ran out
    static inline EventList<> ChestSpawn{"ChestSpawn"};
    static void ChestSpawnEvent() { ChestSpawn.Raise(); }
    // 56. the drill's motion stops (true) or starts again
    static inline EventList<bool> DrillaStartStop{"DrillaStartStop"};
    static void DrillaStartStopEvent(bool isStop) { DrillaStartStop.Raise(isStop); }
    // 57. a roulette chest scrolled off untaken
    static inline EventSlot<> RouletteIsCrash{"RouletteIsCrash"};
    static void RouletteIsCrashEvent() { RouletteIsCrash.Raise(); }
    // 58. a beam was destroyed
    static inline EventList<> BeamCrash{"BeamCrash"};
    static void BeamCrashEvent() { BeamCrash.Raise(); }
    // 59. the depth reached another whole kilometre
    static inline EventList<> NewKmDeep{"NewKmDeep"};
    static void NewKmDeepEvent() { NewKmDeep.Raise(); }
    // 60. the mining loop paused
    static inline EventList<> GamePaused{"GamePaused"};
    static void GamePausedEvent() { GamePaused.Raise(); }
    // 61. the mining loop resumed
    static inline EventList<> GameUnpaused{"GameUnpaused"};
    static void GameUnpausedEvent() { GameUnpaused.Raise(); }
    // 62. a rewarded advert finished
    static inline EventSlot<> AdsWatchingEnd{"AdsWatchingEnd"};
    static void AdsWatchingEndEvent() { AdsWatchingEnd.Raise(); }
    // 63. GameData::CPS was recomputed
    static inline EventList<> CPSChanged{"CPSChanged"};
    static void CPSChangedEvent() { CPSChanged.Raise(); }
    // 64. the brilliant was taken
    static inline EventList<Drop::UniqRes*> PickUpUniq{"PickUpUniq"};
    static void PickUpUniqEvent(Drop::UniqRes* uniqRes) { PickUpUniq.Raise(uniqRes); }
    // 65. the storage's fill percentage after every change
    static inline EventList<int32_t> FullStorage{"FullStorage"};
    static void FullStorageEvent(int32_t perc) { FullStorage.Raise(perc); }
    // 66. the storage level changed
    static inline EventList<int32_t> UpStorage{"UpStorage"};
    static void UpStorageEvent(int32_t lvl) { UpStorage.Raise(lvl); }
    // 67. the drill-bit level now shown
    static inline EventList<int32_t> BoerSwap{"BoerSwap"};
    static void BoerSwapEvent(int32_t boerLvl) { BoerSwap.Raise(boerLvl); }
    // 68. the current location changed
    static inline EventList<int32_t> LocationSwap{"LocationSwap"};
    static void LocationSwapEvent(int32_t locationLvl) { LocationSwap.Raise(locationLvl); }
    // 69. number of parts the player can upgrade now
    static inline EventList<int32_t> RedyUpdatesCount{"RedyUpdatesCount"};
    static void RedyUpdatesCountEvent(int32_t count) { RedyUpdatesCount.Raise(count); }
    // 70. levels a bought detail pack adds to the parts
    static inline EventList<const std::vector<int32_t>&> BuyDetailPack{"BuyDetailPack"};
    static void BuyDetailPackEvent(const std::vector<int32_t>& arr) { BuyDetailPack.Raise(arr); }
    // 71. move the drill by step while it cuts through a beam
    static inline EventList<float> MoveThroughTheBeam{"MoveThroughTheBeam"};
    static void MoveThroughTheBeamEvent(float step) { MoveThroughTheBeam.Raise(step); }
    // 72. seconds left on a beam timer, every frame
    static inline EventSlot<double> BeamDistance{"BeamDistance"};
    static void BeamDistanceEvent(double data) { BeamDistance.Raise(data); }
    // 73. a chest of type 2 to 4 was taken; raised through PickUpChestsEvent
    static inline EventList<Drop::Loot*> PickUpChest{"PickUpChest"};
    // 74. a resource was taken; raised through PickUpResourcesEvent
    static inline EventList<Drop::Loot*, float> PickUpResources{"PickUpResources"};
    // 75. the roulette stopped on this element
    static inline EventList<RouletteWinElements> RouletteWin{"RouletteWin"};
    static void RouletteWinEvent(RouletteWinElements element) { RouletteWin.Raise(element); }
    // 76. the shop hands out a booster's timer
    static inline EventSlot<GameBoosterType, CountdownTimer*> SetTimer{"SetTimer"};
    static void SetTimerEvent(GameBoosterType gameBoosterType, CountdownTimer* timer) { SetTimer.Raise(gameBoosterType, timer); }
    // 77. the depth reached a resource-change kilometre; that row's counts
    static inline EventList<const std::vector<float>&> DeepResourceChange{"DeepResourceChange"};
    static void DeepResourceChangeEvent(const std::vector<float>& resourcesCount) { DeepResourceChange.Raise(resourcesCount); }

    // PickUpChest by the tapped chest's type: 1 raises PickUpRoulette, 2 to 4 PickUpChest(chest),
    // anything else (also an object without a Chest) nothing.
    static void PickUpChestsEvent(Drop::Loot* chest);
    // PickUpResources(res, GameData::LadleMultiplier as it is now).
    static void PickUpResourcesEvent(Drop::Loot* res);

    // Live subscriptions of SaveGame: the number of lists a complete game save waits for.
    static int32_t GetSaveSubscribersCount() { return static_cast<int32_t>(SaveGame.Count()); }

    // The 77 lists in order (names, kinds, counts).
    static const std::vector<detail::EventListBase*>& AllLists();
    // Empties every list and slot.
    static void ResetForTests();
};

// Lets a scene element raise AdsWatchingEnd: a button calls EndAdvWatching, a clip's event sends
// the message "EndAdvWatching".
class EventController : public engine::Component {
public:
    EventController() { RegisterMessage("EndAdvWatching", &EventController::EndAdvWatching); }
    void EndAdvWatching() { EventManager::AdsWatchingEndEvent(); }
};

}  // namespace Korvel::Delvmar::Managers

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class VibrationFeature;

namespace Korvel::Delvmar {

namespace detail {
// The initial values of the two holders below.
struct GameDataValues {
    bool isBigScreen = false;
    bool uniqPayUser = true;
    std::string rewardedAppEventName = "ads_rew_view";
    std::string interstitialAppEventName = "ads_int_view";
    float afkTime = 0.0f;
    double CPS = 0.0;
    double deep = 0.0;
    float actualClickMultiplier = 1.0f;
    float LadleMultiplier = 1.0f;
    float LadleMultiplierBoost = 1.0f;
    float boerSpeedWithEarthRigidity = 0.0f;
    int32_t locationNumber = 0;
    bool bigChestIsSet = false;
    double goldCount = 0.0;
    double smallGoldPackGoldCount = 0.0;
    double mediumGoldPackGoldCount = 0.0;
    double bigGoldPackGoldCount = 0.0;
    bool storageIsFull = false;
    double withoutAdv = 0.0;
    bool brilliantInTheStorage = false;
    bool firstStart = true;
    bool firstSession = true;
    bool firstNeverUpgrade = true;
    double theLastUpgradeTime = 0.0;
    double theLastUpgradeOnlineTime = 0.0;
    bool AdvertiseLoad = false;
    bool BuyLoad = false;
    bool wildFarmMode = false;
    std::vector<int32_t> lvlDetails;  // empty until the garage sets the four levels
    std::array<bool, 4> redyUpDetails{};
    int32_t maxDetailsLvl = 0;
    bool firstGarageAlertShow = true;
    bool clickBoosterIsActive = false;
    bool goldBoosterIsActive = false;
};
struct GameSettingsValues {
    VibrationFeature* vibrationFeature = nullptr;
    bool sound = false;
    bool music = false;
    bool vibration = false;
};
}  // namespace detail

// Process-wide game state shared by the scene components (main thread only). Each field is a
// reference into one value record, so ResetForTests puts back every initial value at once.
class GameData {
    static inline detail::GameDataValues values_;

public:
    GameData() = delete;

    static inline bool& isBigScreen = values_.isBigScreen;
    // True until the player's first completed store purchase.
    static inline bool& uniqPayUser = values_.uniqPayUser;
    // App-event names sent after a rewarded / an interstitial advert.
    static inline std::string& rewardedAppEventName = values_.rewardedAppEventName;
    static inline std::string& interstitialAppEventName = values_.interstitialAppEventName;
    // Seconds without a touch.
    static inline float& afkTime = values_.afkTime;
    // Coins per second.
    static inline double& CPS = values_.CPS;
    // Depth in metres.
    static inline double& deep = values_.deep;
    static inline float& actualClickMultiplier = values_.actualClickMultiplier;
    // Ladle multiplier on picked resources: the ladles level's multiplier times LadleMultiplierBoost.
    static inline float& LadleMultiplier = values_.LadleMultiplier;
    static inline float& LadleMultiplierBoost = values_.LadleMultiplierBoost;
    static inline float& boerSpeedWithEarthRigidity = values_.boerSpeedWithEarthRigidity;
    static inline int32_t& locationNumber = values_.locationNumber;
    static inline bool& bigChestIsSet = values_.bigChestIsSet;
    // The money as last shown by the storage.
    static inline double& goldCount = values_.goldCount;
    static inline double& smallGoldPackGoldCount = values_.smallGoldPackGoldCount;
    static inline double& mediumGoldPackGoldCount = values_.mediumGoldPackGoldCount;
    static inline double& bigGoldPackGoldCount = values_.bigGoldPackGoldCount;
    // Set only at exactly 100 percent.
    static inline bool& storageIsFull = values_.storageIsFull;
    // Seconds since the last advert.
    static inline double& withoutAdv = values_.withoutAdv;
    static inline bool& brilliantInTheStorage = values_.brilliantInTheStorage;
    // The first load of this process has not happened yet.
    static inline bool& firstStart = values_.firstStart;
    static inline bool& firstSession = values_.firstSession;
    static inline bool& firstNeverUpgrade = values_.firstNeverUpgrade;
    static inline double& theLastUpgradeTime = values_.theLastUpgradeTime;
    static inline double& theLastUpgradeOnlineTime = values_.theLastUpgradeOnlineTime;
    // An advert is being shown / a store purchase is under way.
    static inline bool& AdvertiseLoad = values_.AdvertiseLoad;
    static inline bool& BuyLoad = values_.BuyLoad;
    static inline bool& wildFarmMode = values_.wildFarmMode;
    // Part levels in the order engine, drill bit, ladles, storage.
    static inline std::vector<int32_t>& lvlDetails = values_.lvlDetails;
    static inline std::array<bool, 4>& redyUpDetails = values_.redyUpDetails;
    static inline int32_t& maxDetailsLvl = values_.maxDetailsLvl;
    static inline bool& firstGarageAlertShow = values_.firstGarageAlertShow;
    static inline bool& clickBoosterIsActive = values_.clickBoosterIsActive;
    static inline bool& goldBoosterIsActive = values_.goldBoosterIsActive;

    // Every field back to its value at process start.
    static void ResetForTests() { values_ = detail::GameDataValues{}; }
};

// The sound, music and vibration switches of the settings screen.
class GameSettingsData {
    static inline detail::GameSettingsValues values_;

public:
    GameSettingsData() = delete;

    // The framework's vibration feature, set by the settings screen when it starts.
    static inline VibrationFeature*& vibrationFeature = values_.vibrationFeature;
    static inline bool& sound = values_.sound;
    static inline bool& music = values_.music;
    // Vibrate on game actions only while this is on.
    static inline bool& vibration = values_.vibration;

    static void ResetForTests() { values_ = detail::GameSettingsValues{}; }
};

}  // namespace Korvel::Delvmar

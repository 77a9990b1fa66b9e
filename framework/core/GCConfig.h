#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/Feature.h"

// Settings of the framework, read from the app's JSON settings file. Every settings object keeps
// the JSON object it was read from in `raw`, so a feature can read fields this file does not know.
// Secrets (keys, salts) are settings; nothing here logs them.

// The trusted clock's settings; the framework passes them on to the clock.
struct TimeModuleParams {
    std::string url;
    std::string saltKey = "rand_key";
    std::string apiKey;  // secret
    int64_t maxOfflinePauseTime = 120;
    int64_t maxOfflineTime = 172800;
    bool workWithoutInternet = true;
    // The sane window of an answer: not before the game's release (Unix seconds, 2023-01-01) and
    // not more than this many seconds ahead of the device's clock (one year).
    int64_t releaseEpoch = 1672531200;
    int64_t maxAheadOfDevice = 31536000;
    nlohmann::ordered_json raw;
};

// The backend SDK's settings; the framework passes them on to the SDK.
struct OVRAConfiguration {
    std::string version;
    std::string apiUrl;
    std::optional<std::string> apiKey;  // absent: the SDK refuses to start
    std::string secretKey;              // secret
    std::string filesTagSalt;           // secret: salt of the tag of files kept encoded (30 characters)
    std::string storeKey;               // secret: the key string handed to the store's purchase library
    bool verboseLogging = false;
    std::string urlScheme;
    bool versionCheckOnResume = false;
    bool forceFilesCheck = true;
    bool loadFilesInEditor = false;
    bool workWithoutInternet = true;
    bool encryptionFiles = true;
    std::string configName = "ovra_defaults.json";
    std::vector<std::string> encryptionFilesExtensions{".json"};
    int64_t maxArchiveBytes = 64ll * 1024 * 1024;  // a bigger configuration archive is refused
    nlohmann::ordered_json raw;
};

// The game-server client's settings.
struct GameServerConfiguration {
    std::string secret;  // secret
    bool logEnabled = false;
    nlohmann::ordered_json raw;
};

struct AnalyticsFeatureConfig : FeatureConfig {
    nlohmann::ordered_json analytics;  // the adapter list; may be absent or empty
    nlohmann::ordered_json raw;
};

struct LocalizationFeatureConfig {
    nlohmann::ordered_json localizator;  // may be absent
    nlohmann::ordered_json raw;
};

struct AlertsFeatureConfig {
    nlohmann::ordered_json alertsParams;
    nlohmann::ordered_json raw;
};

struct ChronometerFeatureConfig : FeatureConfig {
    TimeModuleParams timeModuleParams;
    nlohmann::ordered_json raw;
};

struct OVRAFeatureConfig : FeatureConfig {
    OVRAConfiguration ovraConfiguration;
    const OVRAConfiguration& Configuration() const { return ovraConfiguration; }
    nlohmann::ordered_json raw;
};

struct AppUpdateFeatureConfig : FeatureConfig {
    nlohmann::ordered_json raw;
};

// One built-in text file: its name is the file name without extension, its path is relative to
// the assets folder. An entry without a path is a missing entry.
struct DefaultTextAsset {
    std::string name;
    std::string path;
};

struct OVRAFilesFeatureConfig : FeatureConfig {
    std::vector<std::optional<DefaultTextAsset>> defaultAssets;
    std::string nameOfFolderForEncryptionFiles = "_OVRAEnycryptFiles";
    nlohmann::ordered_json raw;
};

struct CoreDefaultsFeatureConfig {
    std::string configName = "core_defaults.json";
    nlohmann::ordered_json softCurrencyIconPack;
    nlohmann::ordered_json hardCurrencyIconPack;
    nlohmann::ordered_json scoreIconPack;
    nlohmann::ordered_json subscriptionSprites;
    nlohmann::ordered_json raw;
};

struct GDPRFeatureConfig {
    std::string url;
    std::string apiKey;  // secret
    bool workWithoutInternet = true;
    nlohmann::ordered_json raw;
};

struct RateFeatureConfig {
    int openRateMinStars = 4;
    int64_t rateMinSessionTime = 20;
    int64_t rateMinOnlineTime = 1200;
    int64_t lateMinSpan = 432000;
    int64_t rateMinSessionsCount = 3;
    int defaultStars = 5;
    bool showOverlayOnAlerts = false;
    nlohmann::ordered_json raw;
};

struct AdsFeatureConfig : FeatureConfig {
    std::string paramsFileName;
    std::string applovinSdkKey;  // secret
    nlohmann::ordered_json raw;
};

struct ReferalsFeatureConfig : FeatureConfig {
    std::string secret;      // secret
    std::string answerWord;  // secret: signs the take-reward answers
    std::string paramsFileName;
    nlohmann::ordered_json raw;
};

struct GameServerFeatureConfig : FeatureConfig {
    GameServerConfiguration configuration;
    std::string paramsFileName;
    nlohmann::ordered_json raw;
};

// Cross-promotion banners; it has no enabled flag.
struct DUZivarOzazeveConfig {
    std::string androidUrl;
    std::string iOSUrl;
    int timeoutLoadIcon = 5;
    const std::string& DataUrl() const { return androidUrl; }
    int TimeoutLoadIcon() const { return timeoutLoadIcon; }
    nlohmann::ordered_json raw;
};

struct ClansFeatureConfig : FeatureConfig {
    nlohmann::ordered_json configuration;  // the clans settings, read by the clans module
    std::string paramsFileName;
    nlohmann::ordered_json raw;
};

struct DropItemSystemFeatureConfig : FeatureConfig {
    nlohmann::ordered_json configuration;
    std::string tag;
    nlohmann::ordered_json raw;
};

struct SaveFeatureConfig {
    std::string salt;               // secret
    std::string integrityConstant;  // secret; 32 printable characters
    bool doNotReconnectToTheSaveCloud = false;
    nlohmann::ordered_json raw;
};

struct LocalNotificationsFeatureConfig : FeatureConfig {
    std::string iOSMode;
    std::string androidMode;
    bool autoBadging = false;
    nlohmann::ordered_json raw;
};

// The settings asset: one settings object per feature; an absent member is a missing setting.
struct GCConfig {
    std::optional<AnalyticsFeatureConfig> analytics;
    std::optional<LocalizationFeatureConfig> localization;
    std::optional<AlertsFeatureConfig> alerts;
    std::optional<ChronometerFeatureConfig> chronometer;
    std::optional<OVRAFeatureConfig> ovra;
    std::optional<AppUpdateFeatureConfig> appUpdate;
    std::optional<OVRAFilesFeatureConfig> ovraFiles;
    std::optional<CoreDefaultsFeatureConfig> coreDefaults;
    std::optional<GDPRFeatureConfig> gdpr;
    std::optional<RateFeatureConfig> rate;
    std::optional<AdsFeatureConfig> ads;
    std::optional<ReferalsFeatureConfig> referals;
    std::optional<GameServerFeatureConfig> gameServer;
    std::optional<DUZivarOzazeveConfig> korvelGames;
    std::optional<ClansFeatureConfig> clans;
    std::optional<DropItemSystemFeatureConfig> dropItemSystem;
    std::optional<SaveFeatureConfig> save;
    std::optional<LocalNotificationsFeatureConfig> localNotifications;

    // Null when the setting is missing.
    const AnalyticsFeatureConfig* Analytics() const { return Get(analytics); }
    const LocalizationFeatureConfig* Localization() const { return Get(localization); }
    const AlertsFeatureConfig* Alerts() const { return Get(alerts); }
    const ChronometerFeatureConfig* Chronometer() const { return Get(chronometer); }
    const OVRAFeatureConfig* Ovra() const { return Get(ovra); }
    const AppUpdateFeatureConfig* AppUpdate() const { return Get(appUpdate); }
    const OVRAFilesFeatureConfig* OvraFiles() const { return Get(ovraFiles); }
    const CoreDefaultsFeatureConfig* CoreDefaults() const { return Get(coreDefaults); }
    const GDPRFeatureConfig* Gdpr() const { return Get(gdpr); }
    const RateFeatureConfig* Rate() const { return Get(rate); }
    const AdsFeatureConfig* Ads() const { return Get(ads); }
    const ReferalsFeatureConfig* Referals() const { return Get(referals); }
    const GameServerFeatureConfig* GameServer() const { return Get(gameServer); }
    const DUZivarOzazeveConfig* KorvelGames() const { return Get(korvelGames); }
    const ClansFeatureConfig* Clans() const { return Get(clans); }
    const DropItemSystemFeatureConfig* DropItemSystem() const { return Get(dropItemSystem); }
    const SaveFeatureConfig* Save() const { return Get(save); }
    const LocalNotificationsFeatureConfig* LocalNotifications() const { return Get(localNotifications); }

    // Reads every member the object has; a member of the wrong JSON type is an error (false, with
    // a message naming the member); unknown members are ignored.
    static bool FromJson(const nlohmann::ordered_json& json, GCConfig& out, std::string& error);

private:
    template <class T>
    static const T* Get(const std::optional<T>& value) {
        return value ? &*value : nullptr;
    }
};

// Present (and, where the type has the flag, enabled): the builder's test.
template <class T>
bool IsPresentAndEnabled(const std::optional<T>& config) {
    return config.has_value() && config->Enabled();
}

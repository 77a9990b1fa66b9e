/*
 * Holds what the SDK knows about the running application, the device, the modules and a few
 * switches, split into a read-only interface and the class that stores it. Construction fills the
 * application and device facts, a saved record may then replace the version and the launch flags,
 * and the configuration arrives later through SetConfiguration. Readers go through IState, while
 * changes need the setters of State. PurchaserData and its enum stand apart and describe one
 * spender class read from JSON.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/Configuration.h"
#include "backend/ovra/Native.h"

namespace Korvel::OVRA::Modules {
class Module;
}

namespace Korvel::OVRA::General {

// The SDK's run state as the requests and modules read it.
class IState {
public:
    virtual ~IState() = default;
    // Owned by the state; null when it was made without an adapter.
    virtual Native::INativeAdapter* NativeDataAdapter() const = 0;
    virtual const std::string& AppName() const = 0;
    virtual const std::string& AppId() const = 0;
    virtual const std::string& AppVersion() const = 0;
    // Of the configuration; none before start.
    virtual std::optional<std::string> ApiKey() const = 0;
    virtual std::string UrlScheme() const = 0;
    virtual const std::string& DeviceModel() const = 0;
    // None when there is no adapter or the adapter gives no id.
    virtual const std::optional<std::string>& DeviceId() const = 0;
    virtual const std::string& DeviceOS() const = 0;
    virtual const std::string& DeviceOSVersion() const = 0;
    virtual const std::string& CurrentLocale() const = 0;
    // The letters of the modules whose state is active, in list order.
    virtual std::string ActiveModulesString() const = 0;
    virtual bool NeedForceUpdate() const = 0;
    virtual bool RatingEnabled() const = 0;
    virtual bool UseLocalFiles() const = 0;
    virtual int64_t DayXTimestamp() const = 0;
    virtual bool NoInternetConection() const = 0;
    // Null before start.
    virtual const OVRAConfiguration* Configuration() const = 0;
};

class State : public IState {
public:
    // These four are the keys of the saved record. Renaming "version" or "not_first_save" would
    // make existing records read as defaults.
    static constexpr const char* kDeviceModel = "model";
    static constexpr const char* kDeviceOS = "system";
    static constexpr const char* kSDKVersion = "version";
    static constexpr const char* kNotFirstSave = "not_first_save";
    // Used for a state made without saved data; a record that lacks a version gives 0 instead.
    static constexpr int kCurrentSDKVersion = 1;

    // The application and device facts come from the engine and the adapter; then, when `data`
    // is present and not the JSON null, the saved version and first-save flag are read from it.
    State(std::unique_ptr<Native::INativeAdapter> adapter, const nlohmann::ordered_json* data);

    Native::INativeAdapter* NativeDataAdapter() const override { return nativeDataAdapter.get(); }
    const std::string& AppName() const override { return appName; }
    const std::string& AppId() const override { return appId; }
    const std::string& AppVersion() const override { return appVersion; }
    std::optional<std::string> ApiKey() const override;
    std::string UrlScheme() const override;
    const std::string& DeviceModel() const override { return deviceModel; }
    const std::optional<std::string>& DeviceId() const override { return deviceId; }
    const std::string& DeviceOS() const override { return deviceOS; }
    const std::string& DeviceOSVersion() const override { return deviceOSVersion; }
    const std::string& CurrentLocale() const override { return currentLocale; }
    std::string ActiveModulesString() const override;
    bool NeedForceUpdate() const override { return needForceUpdate; }
    bool RatingEnabled() const override { return ratingEnabled; }
    bool UseLocalFiles() const override { return useLocalFiles; }
    int64_t DayXTimestamp() const override { return dayXTimestamp; }
    bool NoInternetConection() const override { return noInternetConection; }
    // The pointer is borrowed: a later SetConfiguration may free the object behind it.
    const OVRAConfiguration* Configuration() const override { return configuration.get(); }

    // The saved record "state".
    nlohmann::ordered_json EncodeData() const;
    // Also clears firstLaunch; the device and application facts stay as they are.
    void DecodeData(const nlohmann::ordered_json& data);

    bool FirstLaunch() const { return firstLaunch; }
    bool FirstSave() const { return firstSave; }
    int SDKVersion() const { return sdkVersion; }
    const std::vector<Modules::Module*>& GetModules() const { return modules; }

    void SetFirstLaunch(bool value) { firstLaunch = value; }
    void SetNoInternetConection(bool value) { noInternetConection = value; }
    void SetFirstSave(bool value) { firstSave = value; }
    void SetSDKVersion(int value) { sdkVersion = value; }
    // The pointers are not owned, so the modules must stay alive while the state lists them. Their
    // order sets the order of the letters in ActiveModulesString.
    void SetModules(std::vector<Modules::Module*> value) { modules = std::move(value); }
    void SetNeedForceUpdate(bool value) { needForceUpdate = value; }
    void SetRatingEnabled(bool value) { ratingEnabled = value; }
    void SetUseLocalFiles(bool value) { useLocalFiles = value; }
    void SetDayXTimestamp(int64_t value) { dayXTimestamp = value; }
    // Replaces the locale the adapter gave at construction.
    void SetCurrentLocale(std::string value) { currentLocale = std::move(value); }
    void SetConfiguration(std::shared_ptr<const OVRAConfiguration> value) { configuration = std::move(value); }

private:
    std::shared_ptr<const OVRAConfiguration> configuration;
    std::unique_ptr<Native::INativeAdapter> nativeDataAdapter;
    // DecodeData clears this for any record, but clears firstSave only when the record holds
    // not_first_save as true.
    bool firstLaunch = true;
    bool firstSave = true;
    bool noInternetConection = false;
    std::string appName, appId, appVersion;
    std::string deviceModel;
    std::optional<std::string> deviceId;
    std::string deviceOSVersion;
    // No constructor argument or setter changes it, so it is the same in every State.
    std::string deviceOS = "and";
    int sdkVersion = kCurrentSDKVersion;
    std::vector<Modules::Module*> modules;
    bool needForceUpdate = false, ratingEnabled = false, useLocalFiles = false;
    int64_t dayXTimestamp = 0;
    std::string currentLocale;
};

// FromJson casts a row's id straight to this type, so the numbers must keep matching the ids in
// the data.
enum class PurchaserType { NEWBIE = 1, MEANIE = 2, POORGUY = 3, MINNOW = 4, DOLPHIN = 5, WHALE = 6 };

// "NEWBIE" .. "WHALE"; the number's text for another value.
std::string PurchaserTypeName(PurchaserType type);

// One spender class of the defaults file.
struct PurchaserData {
    // FromJson gives id and type the same number. In a default object they differ: id 0 matches no
    // type, while type is NEWBIE, which is 1.
    int id = 0;
    PurchaserType type = PurchaserType::NEWBIE;
    std::string name;
    float minPurchaseSum = 0;  // dollars
    int minDays = 0;

    // An empty row gives id 0, type number 0, an empty name and zero limits.
    static PurchaserData FromJson(const nlohmann::ordered_json& row);
};

}  // namespace Korvel::OVRA::General

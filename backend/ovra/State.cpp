/*
 * Builds the SDK's run state from engine facts, the native adapter and an optional saved record,
 * and turns part of it back into such a record. It also joins the letters of the active modules
 * and reads spender classes from JSON.
 */
#include "backend/ovra/State.h"

#include "backend/ovra/Module.h"
#include "foundation/core/JSONNodeExtension.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"

namespace Korvel::OVRA::General {

using namespace JSONNodeExtension;

State::State(std::unique_ptr<Native::INativeAdapter> adapter, const nlohmann::ordered_json* data)
    : nativeDataAdapter(std::move(adapter)),
      appName(engine::Application::ProductName()),
      appId(engine::Application::Identifier()),
      appVersion(engine::Application::Version()),
      deviceModel(engine::Device::Model()) {
    // Without an adapter deviceId is none, and the OS version and locale are empty.
    if (nativeDataAdapter) {
        deviceId = nativeDataAdapter->DeviceId();
        deviceOSVersion = nativeDataAdapter->DeviceOSVersion();
        currentLocale = nativeDataAdapter->CurrentLocale();
    }
    if (data != nullptr && !data->is_null()) DecodeData(*data);
}

std::optional<std::string> State::ApiKey() const { return configuration ? configuration->apiKey : std::nullopt; }

std::string State::UrlScheme() const { return configuration ? configuration->urlScheme : std::string(); }

std::string State::ActiveModulesString() const {
    std::string letters;
    for (auto* module : modules) {
        if (module == nullptr) continue;
        const auto* state = module->State();
        // A module with no state or an inactive one adds nothing: active x and z around an
        // inactive y give "xz".
        if (state != nullptr && state->IsActive()) letters += module->Abbrevation();
    }
    return letters;
}

nlohmann::ordered_json State::EncodeData() const {
    // The flag is stored inverted: a state still before its first save writes false. The model and
    // system are written but not read back by DecodeData.
    return nlohmann::ordered_json{
        {kDeviceModel, deviceModel}, {kDeviceOS, deviceOS}, {kSDKVersion, sdkVersion}, {kNotFirstSave, !firstSave}};
}

void State::DecodeData(const nlohmann::ordered_json& data) {
    // A record without a version reads as 0, not as kCurrentSDKVersion.
    sdkVersion = GetIntOrDefault(data, kSDKVersion, 0);
    firstSave = !GetBoolOrDefault(data, kNotFirstSave, false);
    // Having a record at all counts as an earlier launch, whatever the record contains.
    firstLaunch = false;
}

std::string PurchaserTypeName(PurchaserType type) {
    switch (type) {
        case PurchaserType::NEWBIE: return "NEWBIE";
        case PurchaserType::MEANIE: return "MEANIE";
        case PurchaserType::POORGUY: return "POORGUY";
        case PurchaserType::MINNOW: return "MINNOW";
        case PurchaserType::DOLPHIN: return "DOLPHIN";
        case PurchaserType::WHALE: return "WHALE";
    }
    return std::to_string(static_cast<int>(type));
}

PurchaserData PurchaserData::FromJson(const nlohmann::ordered_json& row) {
    PurchaserData data;
    data.id = GetIntOrDefault(row, "id", 0);
    // The id is the type's number: 6 gives WHALE, while 9 stays 9 and PurchaserTypeName prints it
    // as "9".
    data.type = static_cast<PurchaserType>(data.id);
    data.name = GetStringOrDefault(row, "name", "");
    data.minPurchaseSum = GetFloatOrDefault(row, "min_purchase", 0.0f);
    data.minDays = GetIntOrDefault(row, "min_days", 0);
    return data;
}

}  // namespace Korvel::OVRA::General

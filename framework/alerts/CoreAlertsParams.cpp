/*
 * Builds the table of confirmation alert looks from JSON or from built-in values, and picks an
 * entry by alert type. Bad colours and missing fields keep the defaults of YesNoAlertViewData, so
 * a partly wrong entry still gives a usable look. The order of entries matters, because the first
 * one also serves types that have no entry.
 */
#include "framework/alerts/CoreAlertsParams.h"

#include <cstdlib>

#include "foundation/core/ColorUtils.h"

namespace {
// "#RRGGBBAA" or "#RRGGBB"; anything else keeps the fallback.
engine::Color ParseColor(const nlohmann::ordered_json& json, const char* key, engine::Color fallback) {
    if (!json.contains(key) || !json[key].is_string()) return fallback;
    std::string text = json[key].get<std::string>();
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    // Six digits mean an opaque colour: "#E64B3C" becomes "E64B3CFF" and is read as 0xE64B3CFF.
    if (text.size() == 6) text += "FF";
    // Checked before strtoul, which would accept a sign or leading spaces and stop quietly at the
    // first bad character. Eight hex digits also always fit in 32 bits.
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return fallback;
    return ColorUtils::FromHex(static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)));
}
}  // namespace

// The result points into viewsData, so it is valid only until that vector is changed or replaced.
// With duplicate types the first entry wins.
const YesNoAlertViewData* CoreAlertsParams::ViewDataByType(AlertType type) const {
    if (!yesNoAlertViewDataParams || !yesNoAlertViewDataParams->viewsData ||
        yesNoAlertViewDataParams->viewsData->empty())
        return nullptr;
    const auto& data = *yesNoAlertViewDataParams->viewsData;
    for (const auto& entry : data)
        if (entry.alertType == type) return &entry;
    return &data.front();
}

// Positive comes first and so doubles as the look for types not listed here. Destructive differs
// from the others in its header colour and sprite.
YesNoAlertViewDataParams CoreAlertsParams::DefaultViewData() {
    const engine::Color dark = ColorUtils::FromHex(0x232C3DFFu);
    const engine::Color grey = ColorUtils::FromHex(0x6B7280FFu);
    YesNoAlertViewDataParams params;
    params.viewsData.emplace();
    params.viewsData->push_back({AlertType::Positive, dark, dark, engine::Color::White(), grey, engine::Color::White(),
                                 "alert_btn_positive"});
    params.viewsData->push_back({AlertType::Negative, dark, dark, engine::Color::White(), grey, engine::Color::White(),
                                 "alert_btn_negative"});
    params.viewsData->push_back({AlertType::Destructive, ColorUtils::FromHex(0xE64B3CFFu), dark, engine::Color::White(),
                                 grey, engine::Color::White(), "alert_btn_destructive"});
    return params;
}

// A missing "viewsData" gives the built-in looks, but one that is present replaces them entirely.
// A value that isn't an array, or an array with no usable entry, therefore leaves ViewDataByType
// returning null.
std::optional<YesNoAlertViewDataParams> CoreAlertsParams::ViewDataFromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object() || !json.contains("viewsData")) return DefaultViewData();
    YesNoAlertViewDataParams params;
    if (!json["viewsData"].is_array()) return params;  // present but unusable: no looks
    params.viewsData.emplace();
    for (const auto& entry : json["viewsData"]) {
        // Skipped entries leave no gap, so the first object in the array becomes the fallback
        // look.
        if (!entry.is_object()) continue;
        YesNoAlertViewData data;
        if (entry.contains("alertType") && entry["alertType"].is_number_integer())
            data.alertType = static_cast<AlertType>(entry["alertType"].get<int32_t>());
        // The field's own default goes in as the fallback, so a missing or malformed colour stays
        // white.
        data.headerColor = ParseColor(entry, "headerColor", data.headerColor);
        data.textColor = ParseColor(entry, "textColor", data.textColor);
        data.okButtonTextColor = ParseColor(entry, "okButtonTextColor", data.okButtonTextColor);
        data.cancelButtonTextColor = ParseColor(entry, "cancelButtonTextColor", data.cancelButtonTextColor);
        data.backgroundColor = ParseColor(entry, "backgroundColor", data.backgroundColor);
        if (entry.contains("buttonSpriteName") && entry["buttonSpriteName"].is_string())
            data.buttonSpriteName = entry["buttonSpriteName"].get<std::string>();
        params.viewsData->push_back(std::move(data));
    }
    return params;
}

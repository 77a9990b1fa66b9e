#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/alerts/Alert.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

// Looks of a confirmation alert of one type.
struct YesNoAlertViewData {
    AlertType alertType = AlertType::Positive;
    engine::Color headerColor = engine::Color::White();
    engine::Color textColor = engine::Color::White();
    engine::Color okButtonTextColor = engine::Color::White();
    engine::Color cancelButtonTextColor = engine::Color::White();
    engine::Color backgroundColor = engine::Color::White();
    std::string buttonSpriteName;  // in the "core" atlas

    AlertType AlertTypeValue() const { return alertType; }
    engine::Color HeaderColor() const { return headerColor; }
    engine::Color TextColor() const { return textColor; }
    engine::Color OkButtonTextColor() const { return okButtonTextColor; }
    engine::Color CancelButtonTextColor() const { return cancelButtonTextColor; }
    engine::Color BackgroundColor() const { return backgroundColor; }
    const std::string& ButtonSpriteName() const { return buttonSpriteName; }
};

struct YesNoAlertViewDataParams {
    std::optional<std::vector<YesNoAlertViewData>> viewsData;
    const std::optional<std::vector<YesNoAlertViewData>>& ViewsData() const { return viewsData; }
};

// The alert view templates (inactive scene objects, one per view class) and the confirmation
// alert's looks.
class CoreAlertsParams {
public:
    engine::Ref<engine::GameObject> yesNoAlert;
    engine::Ref<engine::GameObject> rateAlert;
    engine::Ref<engine::GameObject> badRateAlert;
    engine::Ref<engine::GameObject> errorAlert;
    engine::Ref<engine::GameObject> appUpdateAlert;
    engine::Ref<engine::GameObject> gdprAlert;
    engine::Ref<engine::GameObject> awardAlert;
    std::optional<YesNoAlertViewDataParams> yesNoAlertViewDataParams;

    engine::GameObject* YesNoAlert() const { return yesNoAlert.Get(); }
    engine::GameObject* RateAlert() const { return rateAlert.Get(); }
    engine::GameObject* BadRateAlert() const { return badRateAlert.Get(); }
    engine::GameObject* ErrorAlert() const { return errorAlert.Get(); }
    engine::GameObject* AppUpdateAlert() const { return appUpdateAlert.Get(); }
    engine::GameObject* GDPRAlert() const { return gdprAlert.Get(); }
    engine::GameObject* AwardAlert() const { return awardAlert.Get(); }

    // Null without view data; else the entry of that type, or the first entry when none matches.
    const YesNoAlertViewData* ViewDataByType(AlertType type) const;

    // The looks from {"viewsData": [{"alertType": 0, "headerColor": "#RRGGBBAA", ...,
    // "buttonSpriteName": "..."}]}; without a "viewsData" member the built-in looks.
    static std::optional<YesNoAlertViewDataParams> ViewDataFromJson(const nlohmann::ordered_json& json);
    static YesNoAlertViewDataParams DefaultViewData();
};

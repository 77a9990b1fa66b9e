#pragma once

#include "framework/alerts/CoreAlertsParams.h"
#include "platform/engine/GameObject.h"

// The templates of the rate, bad-rate, consent and forced-update alerts, built in code.
namespace PromptAlertTemplates {

engine::GameObject* BuildRate(engine::GameObject* holder, int stars = 5);
engine::GameObject* BuildBadRate(engine::GameObject* holder);
engine::GameObject* BuildGDPR(engine::GameObject* holder);
engine::GameObject* BuildAppUpdate(engine::GameObject* holder);

// Every template of the alerts service that is not set yet (the general ones included).
void BuildAll(CoreAlertsParams& params);

}  // namespace PromptAlertTemplates

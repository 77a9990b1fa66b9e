#pragma once

class AlertsFeature;

namespace PromptAlerts {
// Gives the alerts service every view template built in code (general and prompt ones) and the
// award alert's currency icon from the core defaults. Call once the alerts root is on screen.
void Install(AlertsFeature& alerts);
}  // namespace PromptAlerts

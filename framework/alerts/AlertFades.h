#pragma once

#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphics.h"

namespace Alerts {

// Shows from clear: a view reused or shown again starts its fade-in at zero.
void FadeInFromClear(ui::CanvasGroup* group, float time);

// Fades out and then calls `done`; without anything to fade, `done` still comes after `time`
// (a timer on `owner`), so a hide takes as long either way.
void FadeOutThen(engine::GameObject* owner, ui::CanvasGroup* group, float time, std::function<void()> done);
void FadeOutThen(engine::GameObject* owner, ui::Graphic* graphic, float time, std::function<void()> done);

}  // namespace Alerts

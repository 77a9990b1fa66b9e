/*
 * Starts the alert fades and ties the end of a hide to a callback. Both FadeOutThen overloads go
 * through one template, so a canvas group and a single graphic behave alike.
 */
#include "framework/alerts/AlertFades.h"

#include <utility>

#include "platform/tween/Tween.h"

namespace Alerts {
namespace {

template <class Faded>
void FadeOut(engine::GameObject* owner, Faded* faded, float time, std::function<void()> done) {
    if (faded != nullptr) {
        // Stops tweens already running on the object, such as an unfinished fade-in, which would
        // pull the alpha the other way.
        tween::CancelAll(faded->GetGameObject());
        tween::FadeAlpha(faded, 0.0f, time).OnComplete(std::move(done));
    } else {
        tween::DelayedCall(owner, time, std::move(done));
    }
}

}  // namespace

void FadeInFromClear(ui::CanvasGroup* group, float time) {
    if (group == nullptr) return;
    group->SetAlpha(0.0f);
    tween::FadeAlpha(group, 1.0f, time);
}

void FadeOutThen(engine::GameObject* owner, ui::CanvasGroup* group, float time, std::function<void()> done) {
    FadeOut(owner, group, time, std::move(done));
}

void FadeOutThen(engine::GameObject* owner, ui::Graphic* graphic, float time, std::function<void()> done) {
    FadeOut(owner, graphic, time, std::move(done));
}

}  // namespace Alerts

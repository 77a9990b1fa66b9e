#pragma once

#include "platform/engine/GameObject.h"
#include "platform/render2d/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar {

// The full-storage alert of the mine screen: a card that pops in when the storage fills, shakes
// when a resource is tapped while it is full, and shrinks away once the storage has room.
struct StorageAlert {
    engine::GameObject* alert = nullptr;  // the object the animator scales
    render2d::Animator* animator = nullptr;
    ui::Button* button = nullptr;  // the card: opens the storage window once connected
    ui::Text* text = nullptr;
};

// The alert's states: "Hidden" (scale 0, the default), "ShowFullStorageAlert" (pops in, then
// "Shown"), "FullStorageShow" (a shake around full size, then "Shown"), "HideFullStorageAlert"
// (shrinks, then "Hidden"). The triggers "ShowFullStorageAlert" and "HideFullStorageAlert" lead from
// any state into theirs.
void AddStorageAlertClips(render2d::Animator& animator);

// The alert under `parent` at `at`, hidden; its text is the localised "STORAGE_FULL_ALERT".
StorageAlert BuildStorageAlert(ui::RectTransform* parent, engine::Vector2 at);

}  // namespace Korvel::Delvmar

#pragma once

#include "framework/spritepacks/SpritePack.h"

namespace Clans::UI {

// Shows the pack's icon; without one the image is not drawn at all (no empty white box).
inline void ShowPack(SpritePackView* view, const SpritePack* pack) {
    if (view == nullptr) return;
    view->SetSpritePack(pack);
    if (view->image) view->image->SetEnabled(view->image->GetSprite() != nullptr);
}

}  // namespace Clans::UI

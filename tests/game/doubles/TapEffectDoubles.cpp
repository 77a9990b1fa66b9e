/*
 * Gives tests tap effects that need only engine time: the icon reports to its loot after a single
 * wait, and the text formats its count once and schedules its own end.
 */
#include "tests/game/doubles/TapEffectDoubles.h"

#include <cstdio>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

void InstantResTapReact::SetImage(ui::SpritePtr sprite) {
    // Copied before the move below, which may leave sprite empty.
    image = sprite;
    if (auto* renderer = GetComponent<render2d::SpriteRenderer>()) renderer->SetSprite(std::move(sprite));
}

void InstantResTapReact::StartAnimation(Drop::Loot* tapped, bool resource) {
    parent = tapped;
    isRes = resource;
    StartRoutine(Fly());
}

engine::Routine InstantResTapReact::Fly() {
    co_await engine::WaitForSeconds(kFlight);
    // The loot may have gone during the wait, so the Ref is asked again here; the icon removes
    // itself either way.
    if (auto* loot = parent.Get()) {
        loot->ChildDestroy();
        if (loot->CheckAllChild() <= 0) engine::Destroy(loot->GetGameObject());
    }
    engine::Destroy(GetGameObject());
}

void PlainResTapTextReact::CreateCountResText(GameController*, double countOfRes, engine::Color textColor) {
    count = countOfRes;
    color = textColor;
    if (auto* text = GetComponent<render2d::TextMesh>()) {
        char buffer[40];
        // Keeps 15 significant digits: 1500000 prints as it is, while 1e15 prints as 1E+15.
        std::snprintf(buffer, sizeof buffer, "%.15G", countOfRes);
        text->text = buffer;
        text->color = textColor;
    }
    engine::Destroy(GetGameObject(), kLife);
}

}  // namespace Korvel::Delvmar

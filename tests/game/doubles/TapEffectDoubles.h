#pragma once

#include <cstdint>

#include "game/core/loot/TapEffectBases.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"

namespace Korvel::Delvmar {

// A tap icon without a flight: it arrives kFlight seconds after it starts, tells its loot, and
// removes the loot once the loot's last icon is in.
class InstantResTapReact : public ResTapReactBase {
public:
    static constexpr double kFlight = 0.3;

    engine::Ref<Drop::Loot> parent;
    bool isRes = false;
    ui::SpritePtr image;

    void SetImage(ui::SpritePtr sprite) override;
    void StartAnimation(Drop::Loot* tapped, bool resource) override;

private:
    engine::Routine Fly();
};

// A tap's count text that stays kLife seconds, then goes.
class PlainResTapTextReact : public ResTapTextReactBase {
public:
    static constexpr double kLife = 1.0;

    double count = 0.0;
    engine::Color color;

    void CreateCountResText(GameController* gameController, double countOfRes, engine::Color textColor) override;
};

}  // namespace Korvel::Delvmar

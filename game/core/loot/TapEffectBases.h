#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Korvel::Delvmar {

class GameController;
namespace Drop {
class Loot;
}

// What a tapped loot asks of the loop's icon template: one flying icon that tells its loot when it
// arrives (ChildDestroy) and removes the loot once the last icon is in. The cave world and the
// stand-ins implement it.
class ResTapReactBase : public engine::Component {
public:
    virtual void SetImage(ui::SpritePtr sprite) = 0;
    // isRes: to the storage counter; otherwise to the money counter.
    virtual void StartAnimation(Drop::Loot* parent, bool isRes) = 0;
};

// What a tapped loot asks of the loop's count-text template: show the count and go by itself.
class ResTapTextReactBase : public engine::Component {
public:
    virtual void CreateCountResText(GameController* gameController, double countOfRes, engine::Color color) = 0;
};

// An idle loot stream beside the drill; the spawner hands it the resources seen so far.
class SpawnResPointBase : public engine::Component {
public:
    virtual void SetLootList(std::vector<engine::Ref<Drop::Loot>> list) = 0;
};

}  // namespace Korvel::Delvmar

#pragma once

#include <cstdint>
#include <string>

#include "game/core/drop/Loot.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar::Drop {

// The label an opened box leaves behind: the kind's icon and the amount; it removes the box when
// it is done.
class ResBoxLabel : public engine::Component {
public:
    std::string count;
    ui::SpritePtr icon;
    engine::Ref<engine::GameObject> box;  // removed with the label

    // The label's show has ended: the box and the label go.
    void Finish();
};

// A resource box of the cave: how much of which kind it holds. Its taps belong to the loot.
class ResBox : public engine::Component {
public:
    engine::Ref<Loot> resource;  // the template of the kind inside
    int64_t resourcesCount = 0;
    engine::Ref<ResBoxLabel> labelTemplate;  // optional look of the label

    // Creates the box's label at the box with the kind's icon and the count.
    ResBoxLabel* ShowLabel(const std::string& count);
};

}  // namespace Korvel::Delvmar::Drop

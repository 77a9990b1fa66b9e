#include "game/core/drop/ResBox.h"

namespace Korvel::Delvmar::Drop {

void ResBoxLabel::Finish() {
    if (box) engine::Destroy(box.Get());
    engine::Destroy(GetGameObject());
}

ResBoxLabel* ResBox::ShowLabel(const std::string& count) {
    engine::GameObject* self = GetGameObject();
    ResBoxLabel* label = labelTemplate ? engine::Instantiate(labelTemplate.Get(), self->Parent())
                                       : engine::GameObject::Create("ResBoxLabel", self->Parent())->AddComponent<ResBoxLabel>();
    label->GetGameObject()->SetPosition(self->Position());
    label->count = count;
    label->icon = resource ? resource->resImage : nullptr;
    label->box = self;
    return label;
}

}  // namespace Korvel::Delvmar::Drop

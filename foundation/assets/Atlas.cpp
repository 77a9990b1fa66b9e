#include "foundation/assets/Atlas.h"

namespace Korvel::Dodevirur {

ui::SpritePtr EditableAtlas::operator[](const std::string& name) const {
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : it->second;
}

void EditableAtlas::AddSprite(ui::SpritePtr sprite) {
    if (!sprite) return;
    const std::string name = sprite->name;
    sprites[name] = std::move(sprite);
}

void EditableAtlas::AddSprites(const std::vector<std::shared_ptr<bundles::Object>>& assets) {
    for (const auto& asset : assets) {
        auto loaded = std::dynamic_pointer_cast<bundles::Sprite>(asset);
        if (!loaded || loaded->IsDestroyed()) continue;
        const auto& r = loaded->Rect();
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = loaded->Name();
        sprite->rect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                        static_cast<float>(r.height)};
        AddSprite(std::move(sprite));
    }
}

}  // namespace Korvel::Dodevirur

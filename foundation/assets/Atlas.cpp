/*
 * Keeps sprites by name and fills itself from loaded bundle assets. AddSprites turns each bundle
 * sprite into a UI sprite and hands it to AddSprite, which files it under its own name, where the
 * lookup finds it.
 */
#include "foundation/assets/Atlas.h"

namespace Korvel::Dodevirur {

// Uses find, so asking for an unknown name does not add an empty entry.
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
    // One picture per texture, shared by its sprites (a presenter decodes it once).
    std::map<const bundles::Texture*, std::shared_ptr<const ui::SpritePicture>> pictures;
    for (const auto& asset : assets) {
        auto loaded = std::dynamic_pointer_cast<bundles::Sprite>(asset);
        if (!loaded || loaded->IsDestroyed()) continue;
        const auto& r = loaded->Rect();
        const auto& b = loaded->Border();
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = loaded->Name();
        sprite->rect = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                        static_cast<float>(r.height)};
        // The border is stored in the order left, bottom, right, top.
        sprite->border = {static_cast<float>(b.left), static_cast<float>(b.bottom), static_cast<float>(b.right),
                          static_cast<float>(b.top)};
        // A sprite whose texture is missing or has no encoded picture is still added, with its
        // rect and border but without a picture.
        if (const auto& texture = loaded->GetTexture(); texture && texture->EncodedPicture()) {
            // The first sprite of a texture finds a null entry here and fills it; later ones reuse
            // it. The map lives for one call, so separate calls do not share pictures.
            auto& picture = pictures[texture.get()];
            if (!picture) {
                auto made = std::make_shared<ui::SpritePicture>();
                made->name = texture->Name();
                made->width = texture->Width();
                made->height = texture->Height();
                made->encoded = texture->EncodedPicture();
                picture = std::move(made);
            }
            sprite->picture = picture;
        }
        AddSprite(std::move(sprite));
    }
}

}  // namespace Korvel::Dodevirur

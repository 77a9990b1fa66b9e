#include "platform/render2d/Material.h"

namespace render2d {

float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

float TextureHeight(const ui::SpritePtr& texture) { return texture ? texture->rect.height : 0.0f; }

}  // namespace render2d

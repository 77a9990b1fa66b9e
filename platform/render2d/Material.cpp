/*
 * Stores and looks up named float and colour properties, with the two built-in names going to
 * plain fields and the rest to maps; a getter and its setter must route a name alike, or a written
 * value would not be read back.
 */
#include "platform/render2d/Material.h"

namespace render2d {

float Material::GetFloat(const std::string& property) const {
    if (property == kOffset) return offset;
    // Looking up with find adds no entry, so HasProperty stays false for a name that was merely
    // read.
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetFloat(const std::string& property, float value) {
    if (property == kOffset) offset = value;
    else floats_[property] = value;
}

engine::Color Material::GetColor(const std::string& property) const {
    if (property == kMainColor) return color;
    auto it = colors_.find(property);
    return it == colors_.end() ? engine::Color{1, 1, 1, 1} : it->second;
}

void Material::SetColor(const std::string& property, engine::Color value) {
    if (property == kMainColor) color = value;
    else colors_[property] = value;
}

float TextureHeight(const ui::SpritePtr& texture) { return texture ? texture->rect.height : 0.0f; }

}  // namespace render2d

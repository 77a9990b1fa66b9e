#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/Graphics.h"

namespace render2d {

// What a mesh is drawn with: a main texture (a sprite's rectangle of its picture), a tint and
// named float properties the shader reads. The 2D shader knows one: "_Offset" shifts the texture
// vertically by that many texture heights; it is `offset`, as "_Color" is `color`, since a
// scrolling strip writes it every frame. Copying makes an independent material.
class Material {
public:
    Material() = default;
    explicit Material(std::string name) : name(std::move(name)) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    engine::Color color{1, 1, 1, 1};
    float offset = 0.0f;

    const ui::SpritePtr& mainTexture() const { return mainTexture_; }
    void SetMainTexture(ui::SpritePtr texture) { mainTexture_ = std::move(texture); }

    // 0 for a property never set.
    static constexpr const char* kOffset = "_Offset";
    float GetFloat(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    bool HasProperty(const std::string& property) const { return property == kOffset || floats_.count(property) != 0; }

    // Named colours. "_Color" is the main tint, `color`; another name never set reads white.
    static constexpr const char* kMainColor = "_Color";
    engine::Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, engine::Color value);

private:
    ui::SpritePtr mainTexture_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, engine::Color, std::less<>> colors_;
};
using MaterialPtr = std::shared_ptr<Material>;

// The texture's height in pixels (its sprite rectangle), 0 without one.
float TextureHeight(const ui::SpritePtr& texture);

}  // namespace render2d

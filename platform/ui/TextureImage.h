#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"

namespace ui {

// A picture that is not part of an atlas (a downloaded icon or photo): its size in pixels and its
// bytes as they arrived. Width and height are 0 when the bytes are not a picture this build reads.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::string> bytes;

    // Reads the size from the picture's header only; never decodes the pixels.
    static std::shared_ptr<const Texture> FromBytes(std::string name, std::string bytes);
};
using TexturePtr = std::shared_ptr<const Texture>;

// An image that shows one whole texture. It draws as an `Image` whose sprite covers the texture,
// so everything that draws or lays out images treats it the same.
class TextureImage : public Image {
public:
    const TexturePtr& GetTexture() const { return texture_; }
    // Null clears the picture (the colour still fills the rectangle).
    void SetTexture(TexturePtr texture);
    // Sizes the rectangle to the texture's pixels; nothing happens without a texture of some size.
    void SetNativeSize();

private:
    TexturePtr texture_;
};

}  // namespace ui

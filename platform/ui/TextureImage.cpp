/*
 * Turns downloaded picture bytes into a texture and shows it through the sprite drawing that
 * ordinary images use. The size comes from the PNG header, while the encoded bytes are shared and
 * left for the drawing code to decode. Setting a texture wraps it in a fresh one-sprite picture
 * that spans all its pixels.
 */
#include "platform/ui/TextureImage.h"

#include "platform/pictures/Png.h"

namespace ui {

std::shared_ptr<const Texture> Texture::FromBytes(std::string name, std::string bytes) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    int width = 0, height = 0;
    // Bytes that give no positive size leave width and height at 0, which SetTexture and
    // SetNativeSize both test for.
    if (pictures::PngSize(bytes, width, height) && width > 0 && height > 0) {
        texture->width = width;
        texture->height = height;
    }
    texture->bytes = std::make_shared<const std::string>(std::move(bytes));
    return texture;
}

void TextureImage::SetTexture(TexturePtr texture) {
    texture_ = std::move(texture);
    if (!texture_) {
        SetSprite(nullptr);
        return;
    }
    auto picture = std::make_shared<SpritePicture>();
    picture->name = texture_->name;
    picture->width = texture_->width;
    picture->height = texture_->height;
    // Shares the texture's byte buffer, so a large photo isn't copied here.
    picture->encoded = texture_->bytes;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = texture_->name;
    sprite->rect = Rect{0, 0, static_cast<float>(texture_->width), static_cast<float>(texture_->height)};
    sprite->pivot = {0.5f, 0.5f};
    // A picture of no known size has nothing to draw: the colour fills the rectangle.
    if (texture_->width > 0 && texture_->height > 0 && texture_->bytes) sprite->picture = std::move(picture);
    SetSprite(std::move(sprite));
}

void TextureImage::SetNativeSize() {
    if (!texture_ || texture_->width <= 0 || texture_->height <= 0) return;
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr) return;
    rect->SetSizeWithCurrentAnchors(Axis::Horizontal, static_cast<float>(texture_->width));
    rect->SetSizeWithCurrentAnchors(Axis::Vertical, static_cast<float>(texture_->height));
}

}  // namespace ui

/*
 * Checks the path from downloaded bytes to a shown image: a texture reads its size from the
 * picture header and keeps the bytes, and the image component wraps it in a sprite. Resizing is a
 * separate step that the caller asks for with SetNativeSize.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/pictures/Png.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiFactory.h"

namespace {

std::string PngOf(int width, int height) {
    pictures::Picture picture;
    picture.width = width;
    picture.height = height;
    // Four bytes a pixel. The cast comes first so that the whole product is worked out in size_t
    // and not in int.
    picture.rgba.assign(static_cast<size_t>(width) * height * 4, 200);
    std::string out, error;
    EXPECT_TRUE(pictures::EncodePng(picture, out, error)) << error;
    return out;
}

class TextureImageTest : public ::testing::Test {
protected:
    TextureImageTest() {
        engine::Screen::SetSize(480, 800);
        canvas = ui::CreateCanvas("Canvas", {480, 800}, 0.0f);
        root = canvas->GetComponent<ui::RectTransform>();
        rect = ui::CreateRect("icon", root, {10, 10});
        image = rect->GetGameObject()->AddComponent<ui::TextureImage>();
    }
    engine::Engine engine;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
    ui::RectTransform* rect = nullptr;
    ui::TextureImage* image = nullptr;
};

TEST_F(TextureImageTest, SizeComesFromThePictureHeaderAndTheBytesStayAsDownloaded) {
    // Two different sides, so that a swapped width and height would show.
    const std::string png = PngOf(37, 21);
    const ui::TexturePtr texture = ui::Texture::FromBytes("https://x/icon.png", png);
    EXPECT_EQ(texture->width, 37);
    EXPECT_EQ(texture->height, 21);
    ASSERT_TRUE(texture->bytes);
    EXPECT_EQ(*texture->bytes, png);
    EXPECT_EQ(texture->name, "https://x/icon.png");
}

TEST_F(TextureImageTest, BytesThatAreNoPictureGiveNoSizeAndNothingToDraw) {
    // Covers no bytes, a web page and a cut-off PNG. In a PNG the width ends at byte 20 and the
    // height follows, so the last one breaks off between the two; half a size must count as none.
    for (const std::string& bytes : {std::string(), std::string("<html>not found</html>"), PngOf(4, 4).substr(0, 20)}) {
        const ui::TexturePtr texture = ui::Texture::FromBytes("t", bytes);
        EXPECT_EQ(texture->width, 0);
        EXPECT_EQ(texture->height, 0);
        image->SetTexture(texture);
        // The sprite exists even so, but it has no picture; a null texture, by contrast, gives no
        // sprite.
        ASSERT_TRUE(image->GetSprite());
        EXPECT_EQ(image->GetSprite()->picture, nullptr);
        image->SetNativeSize();  // no size: the rectangle keeps its own
        EXPECT_FLOAT_EQ(rect->Width(), 10);
        EXPECT_FLOAT_EQ(rect->Height(), 10);
    }
}

TEST_F(TextureImageTest, ShowsTheWholeTextureAndSetNativeSizeTakesItsPixels) {
    const ui::TexturePtr texture = ui::Texture::FromBytes("icon", PngOf(64, 48));
    image->SetTexture(texture);
    EXPECT_EQ(image->GetTexture(), texture);
    const ui::Sprite* sprite = image->GetSprite().get();
    ASSERT_NE(sprite, nullptr);
    // The sprite covers the full 64 by 48 pixels with its pivot in the middle.
    EXPECT_EQ(sprite->rect, (engine::Rect{0, 0, 64, 48}));
    EXPECT_FLOAT_EQ(sprite->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pivot.y, 0.5f);
    ASSERT_NE(sprite->picture, nullptr);
    EXPECT_EQ(sprite->picture->encoded, texture->bytes);  // shared, not copied
    EXPECT_EQ(sprite->picture->width, 64);
    EXPECT_FLOAT_EQ(image->PreferredWidth(), 64);
    EXPECT_FLOAT_EQ(image->PreferredHeight(), 48);

    EXPECT_FLOAT_EQ(rect->Width(), 10);  // showing a texture does not resize
    image->SetNativeSize();
    EXPECT_FLOAT_EQ(rect->Width(), 64);
    EXPECT_FLOAT_EQ(rect->Height(), 48);
}

TEST_F(TextureImageTest, NullTextureClearsThePicture) {
    image->SetTexture(ui::Texture::FromBytes("icon", PngOf(8, 8)));
    // Goes from a shown texture to none, so that a sprite left over from the first call would be
    // found.
    image->SetTexture(nullptr);
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetSprite(), nullptr);
    image->SetNativeSize();
    EXPECT_FLOAT_EQ(rect->Width(), 10);
}

}  // namespace

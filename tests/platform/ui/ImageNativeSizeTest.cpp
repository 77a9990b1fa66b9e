/*
 * Checks how an image takes its size from its sprite: pixels times 100, divided by the sprite's
 * pixels per unit. Without a sprite the size is left alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace {

TEST(ImageNativeSize, SizesTheRectangleToTheSpritesPixelsInCanvasUnits) {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "delvmar_image_native";
    engine::Engine e(options);
    auto* rect = ui::CreateRect("Icon", static_cast<engine::GameObject*>(nullptr), {10, 10});
    // Stretched anchors make the size delta relative to the parent. The first case below thus
    // shows that SetNativeSize brings the anchors together, so that the delta is the size itself.
    rect->SetAnchors({0, 0}, {1, 1});
    auto* image = ui::AddImage(rect);
    // Nothing without a sprite.
    image->SetNativeSize();
    EXPECT_EQ(rect->SizeDelta().x, 10);
    EXPECT_EQ(image->PixelsPerUnit(), 1.0f);

    struct Case {
        float ppu;
        float expected;
    };
    // For the 64 pixel width, 200 per unit gives 64 * 100 / 200 = 32 and 50 gives 128. Zero cannot
    // divide and counts as 100.
    for (const Case& c : {Case{100, 64}, Case{200, 32}, Case{50, 128}, Case{0, 64}}) {
        SCOPED_TRACE(c.ppu);
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->rect = {0, 0, 64, 32};
        sprite->pixelsPerUnit = c.ppu;
        image->SetSprite(sprite);
        image->SetNativeSize();
        EXPECT_FLOAT_EQ(rect->SizeDelta().x, c.expected);
        EXPECT_FLOAT_EQ(rect->SizeDelta().y, c.expected / 2);
        EXPECT_EQ(rect->AnchorMax().x, rect->AnchorMin().x);
    }
}

}  // namespace

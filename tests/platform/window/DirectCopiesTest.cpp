#include <gtest/gtest.h>


#include "platform/render2d/Camera.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::Rgba;

// A 64 x 48 sheet: a see-through panel with an opaque middle on the left, a tile with clear holes
// and half-seen texels on the right.
std::shared_ptr<ui::SpritePicture> CopySheet() {
    return windowtest::MakePicture(64, 48, [](int x, int y) {
        if (x < 32) {
            const bool edge = x < 6 || x >= 26 || y < 6 || y >= 42;
            return Rgba{x * 7, 255 - y * 5, 90, edge ? 40 + (x * 13 + y * 7) % 200 : 255};
        }
        if ((x / 4 + y / 4) % 4 == 0) return Rgba{0, 0, 0, 0};
        return (x + y) % 3 ? Rgba{220, 180, 30, 255} : Rgba{30, 80, 210, 150};
    });
}

// Every way the presenter copies an upright picture: world sprites scaled, tinted, faded, tiled
// and partly off screen, a ground mesh's repeat cells, canvas pictures sliced, tiled, faded and
// scaled inside a mask; drawn by one presenter straight into its surface and by another through
// SDL's copies.
struct CopyScene {
    windowtest::Screen screen{240, 320};
    std::unique_ptr<window::Presenter> sdl;
    std::shared_ptr<ui::SpritePicture> sheet = CopySheet();
    std::vector<render2d::SpriteRenderer*> sprites;
    ui::RectTransform* masked = nullptr;

    CopyScene() {
        sdl = windowtest::MakePresenter(240, 320);
        sdl->SetDirectCopies(false);
        screen.presenter->SetKeepStillLayers(false);
        sdl->SetKeepStillLayers(false);
        auto* camera = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        camera->SetOrthographicSize(1.6f);
        camera->backgroundColor = {0.1f, 0.2f, 0.15f, 1};
        // A tiled background larger than the screen.
        auto* back = engine::GameObject::Create("background")->AddComponent<render2d::SpriteRenderer>();
        back->sprite = windowtest::MakeSprite(sheet, {32, 0, 32, 48});
        back->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
        back->size = {3.3f, 4.1f};
        back->color = {0.7f, 0.8f, 1, 1};
        const struct {
            float x, y, scale;
            engine::Color color;
        } stones[] = {
            {-0.6f, 0.9f, 1.37f, {1, 1, 1, 1}},
            {0.5f, 0.8f, 0.61f, {1, 1, 1, 1}},
            {-0.4f, -0.2f, 2.3f, {0.8f, 0.4f, 0.2f, 1}},
            {0.4f, 0.1f, 1.0f, {1, 1, 1, 0.45f}},
            {-1.1f, -1.45f, 1.9f, {0.5f, 1, 0.7f, 0.8f}},  // partly off screen
            {0.9f, 1.5f, 3.1f, {1, 1, 1, 1}},              // partly off screen, scaled
        };
        int order = 0;
        for (const auto& s : stones) {
            auto* go = engine::GameObject::Create("stone");
            go->SetPosition({s.x, s.y, 0});
            go->SetLocalScale({s.scale, s.scale, 1});
            auto* r = go->AddComponent<render2d::SpriteRenderer>();
            r->sprite = windowtest::MakeSprite(sheet, {0, 0, 32, 48});
            r->color = s.color;
            r->sortingOrder = ++order;
            sprites.push_back(r);
        }
        // An upright ground: its repeat cells are scaled copies.
        auto* ground = engine::GameObject::Create("ground");
        auto* mesh = ground->AddComponent<render2d::MeshRenderer>();
        auto material = std::make_shared<render2d::Material>("ground");
        material->SetMainTexture(windowtest::MakeSprite(sheet, {32, 0, 32, 48}));
        material->SetFloat("_TilingX", 3.0f);
        material->SetFloat("_TilingY", 2.5f);
        material->color = {0.9f, 0.9f, 1, 1};
        mesh->SetMaterial(material);
        auto shape = std::make_shared<render2d::Mesh>();
        shape->SetVertices({{-1.2f, -1.6f, 0}, {-1.2f, -0.7f, 0}, {1.2f, -1.6f, 0}, {1.2f, -0.7f, 0}});
        shape->SetTriangles({0, 1, 2, 2, 1, 3});
        shape->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        ground->AddComponent<render2d::MeshFilter>()->mesh = shape;
        // Canvas pictures: sliced, tiled, faded, and a scaled one cut by a mask.
        const ui::SpriteBorder border{6, 6, 6, 6};
        auto* sliced = ui::AddImage(screen.Place("sliced", 10, 10, 150, 60), {1, 1, 1, 1});
        sliced->sprite = windowtest::MakeSprite(sheet, {0, 0, 32, 48}, border);
        sliced->type = ui::Image::Type::Sliced;
        auto* tiled = ui::AddImage(screen.Place("tiled", 130, 90, 100, 70), {1, 0.9f, 0.6f, 0.85f});
        tiled->sprite = windowtest::MakeSprite(sheet, {32, 0, 32, 48});
        tiled->type = ui::Image::Type::Tiled;
        auto* mask = screen.Place("mask", 30, 200, 120, 60);
        mask->GetGameObject()->AddComponent<ui::RectMask2D>();
        masked = screen.Place("masked", -20, -15, 170, 100, mask);
        ui::AddImage(masked, {1, 1, 1, 0.7f})->sprite = windowtest::MakeSprite(sheet, {0, 0, 32, 48});
    }
    // Pixels in which the two presenters differ this frame.
    size_t Frame() {
        const auto direct = screen.Frame();
        sdl->Draw();
        pictures::Picture viaSdl;
        sdl->ReadPixels(viaSdl);
        EXPECT_EQ(sdl->LastFrame().directCopies, 0);
        return windowtest::Differing(direct, viaSdl);
    }
};

TEST(DirectCopies, DrawTheSamePixelsAsSdlsCopies) {
    CopyScene scene;
    EXPECT_EQ(scene.Frame(), 0u);
    EXPECT_GT(scene.screen.presenter->LastFrame().directCopies, 20) << "upright pictures copied directly";
    // The stones and the masked picture moved and scaled by fractions, frame by frame.
    for (int step = 1; step < 16; ++step) {
        SCOPED_TRACE(step);
        for (size_t i = 0; i < scene.sprites.size(); ++i) {
            auto* go = scene.sprites[i]->GetGameObject();
            const engine::Vector3 p = go->Position();
            go->SetPosition({p.x + 0.0137f * static_cast<float>(step), p.y - 0.0091f * static_cast<float>(i), 0});
            const float s = 0.4f + 0.173f * static_cast<float>((step + static_cast<int>(i)) % 13);
            go->SetLocalScale({s, s * 1.07f, 1});
        }
        scene.masked->SetSizeDelta({170.0f + 3.7f * static_cast<float>(step), 100.0f - 2.3f * static_cast<float>(step)});
        EXPECT_EQ(scene.Frame(), 0u);
    }
}

// The kept layers' texture is drawn by SDL, what moves over it directly.
TEST(DirectCopies, KeptLayersStayTheSameAsDrawnOnes) {
    CopyScene scene;
    scene.screen.presenter->SetKeepStillLayers(true);
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        scene.sprites.back()->GetGameObject()->SetPosition({0.9f - 0.07f * static_cast<float>(step), 1.5f, 0});
        EXPECT_EQ(scene.Frame(), 0u);
    }
    EXPECT_GT(scene.screen.presenter->LastFrame().worldItemsKept, 0);
}

}  // namespace

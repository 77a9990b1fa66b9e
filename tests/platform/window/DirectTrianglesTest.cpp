#include <gtest/gtest.h>

#include <functional>

#include "platform/render2d/Camera.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::Rgba;

// A 96 x 40 sheet: a see-through gradient stone on the left, a checker with clear holes on the right.
std::shared_ptr<ui::SpritePicture> DirectSheet() {
    return windowtest::MakePicture(96, 40, [](int x, int y) {
        if (x < 40) return Rgba{x * 6, y * 6, 255 - x * 3, (x + y) % 7 == 0 ? 120 : 255};
        if ((x / 5 + y / 5) % 3 == 0) return Rgba{0, 0, 0, 0};
        return (x / 5 + y / 5) % 2 ? Rgba{230, 200, 40, 255} : Rgba{40, 90, 220, 200};
    });
}

// Every way the presenter draws a textured triangle: world sprites turned, scaled, mirrored,
// tinted, faded, partly off screen and big enough to be drawn in pieces, a slanted mesh, and canvas
// pictures turned inside a mask and filled radially; drawn by one presenter straight into its
// surface and by another through SDL's triangles.
struct DirectScene {
    windowtest::Screen screen{240, 320};
    std::unique_ptr<window::Presenter> sdl;
    std::shared_ptr<ui::SpritePicture> sheet = DirectSheet();
    std::vector<render2d::SpriteRenderer*> sprites;
    ui::RectTransform* turned = nullptr;

    DirectScene() {
        sdl = windowtest::MakePresenter(240, 320);
        sdl->SetDirectTriangles(false);
        screen.presenter->SetKeepStillLayers(false);
        sdl->SetKeepStillLayers(false);
        auto* camera = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        camera->SetOrthographicSize(1.6f);
        camera->backgroundColor = {0.2f, 0.1f, 0.05f, 1};
        const struct {
            float x, y, turn, scale;
            bool flipX, flipY;
            engine::Color color;
        } stones[] = {
            {-0.6f, 0.9f, 23, 1.3f, false, false, {1, 1, 1, 1}},
            {0.5f, 0.8f, 131.5f, 0.7f, false, false, {1, 1, 1, 1}},
            {-0.4f, -0.2f, 77, 2.1f, true, false, {1, 1, 1, 1}},
            {0.6f, -0.3f, 200, 1.0f, false, true, {0.8f, 0.4f, 0.2f, 1}},
            {0.0f, 0.3f, 310, 1.6f, false, false, {1, 1, 1, 0.45f}},
            {-1.2f, -1.5f, 45, 1.8f, false, false, {0.5f, 1, 0.7f, 0.8f}},  // partly off screen
            {0.3f, -1.0f, 12, 9.0f, false, false, {1, 1, 1, 1}},             // drawn in pieces
        };
        int order = 0;
        for (const auto& s : stones) {
            auto* go = engine::GameObject::Create("stone");
            go->SetPosition({s.x, s.y, 0});
            go->SetLocalRotationZ(s.turn);
            go->SetLocalScale({s.scale, s.scale, 1});
            auto* r = go->AddComponent<render2d::SpriteRenderer>();
            r->sprite = windowtest::MakeSprite(sheet, {0, 0, 40, 40});
            r->flipX = s.flipX;
            r->flipY = s.flipY;
            r->color = s.color;
            r->sortingOrder = ++order;
            sprites.push_back(r);
        }
        // A ground with a slanted top, its repeats cut by the slant.
        auto* ground = engine::GameObject::Create("ground");
        auto* mesh = ground->AddComponent<render2d::MeshRenderer>();
        auto material = std::make_shared<render2d::Material>("ground");
        material->SetMainTexture(windowtest::MakeSprite(sheet, {40, 0, 56, 40}));
        material->SetFloat("_TilingX", 2.0f);
        material->SetFloat("_TilingY", 1.5f);
        material->color = {0.9f, 0.9f, 1, 1};
        mesh->SetMaterial(material);
        auto shape = std::make_shared<render2d::Mesh>();
        shape->SetVertices({{-1.2f, -1.6f, 0}, {-1.2f, -0.4f, 0}, {1.2f, -1.6f, 0}, {1.2f, -0.9f, 0}});
        shape->SetTriangles({0, 1, 2, 2, 1, 3});
        shape->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        ground->AddComponent<render2d::MeshFilter>()->mesh = shape;
        // Canvas pictures: turned inside a mask, and a radial fill.
        auto* mask = screen.Place("mask", 30, 30, 120, 90);
        mask->GetGameObject()->AddComponent<ui::RectMask2D>();
        turned = screen.Place("turned", 20, 10, 90, 70, mask);
        turned->SetPivot({0.5f, 0.5f});
        turned->GetGameObject()->SetLocalRotationZ(33);
        ui::AddImage(turned, {1, 0.8f, 0.8f, 0.9f})->sprite = windowtest::MakeSprite(sheet, {40, 0, 56, 40});
        auto* radial = screen.Place("radial", 140, 200, 80, 80);
        auto* fill = ui::AddImage(radial);
        fill->sprite = windowtest::MakeSprite(sheet, {0, 0, 40, 40});
        fill->type = ui::Image::Type::Filled;
        fill->fillMethod = ui::Image::FillMethod::Radial360;
        fill->fillAmount = 0.62f;
    }
    // Pixels in which the two presenters differ this frame.
    size_t Frame() {
        const auto direct = screen.Frame();
        sdl->Draw();
        pictures::Picture viaSdl;
        sdl->ReadPixels(viaSdl);
        EXPECT_EQ(sdl->LastFrame().directTriangles, 0);
        return windowtest::Differing(direct, viaSdl);
    }
};

TEST(DirectTriangles, DrawTheSamePixelsAsSdlsTriangles) {
    DirectScene scene;
    EXPECT_EQ(scene.Frame(), 0u);
    EXPECT_GT(scene.screen.presenter->LastFrame().directTriangles, 30) << "every turned picture drawn directly";
    // Every turn of the stones and the canvas picture, frame by frame.
    for (int step = 1; step < 24; ++step) {
        SCOPED_TRACE(step);
        for (size_t i = 0; i < scene.sprites.size(); ++i)
            scene.sprites[i]->GetGameObject()->SetLocalRotationZ(static_cast<float>(step * 15 + static_cast<int>(i) * 7));
        scene.turned->GetGameObject()->SetLocalRotationZ(static_cast<float>(step) * 16.3f);
        EXPECT_EQ(scene.Frame(), 0u);
    }
}

// The world's layers kept under something that moves: the kept texture is drawn by SDL, the frame
// over it directly, and both show what drawing everything shows.
TEST(DirectTriangles, KeptLayersStayTheSameAsDrawnOnes) {
    DirectScene scene;
    scene.screen.presenter->SetKeepStillLayers(true);
    // The top stone moves every frame: the ones below it are kept.
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        scene.sprites.back()->GetGameObject()->SetLocalRotationZ(static_cast<float>(step) * 11.0f);
        EXPECT_EQ(scene.Frame(), 0u);
    }
    EXPECT_GT(scene.screen.presenter->LastFrame().worldItemsKept, 0);
}

}  // namespace

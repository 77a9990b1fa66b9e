/*
 * Draws one small scene with two presenters, one allowed to keep world layers that stand still and
 * one told to draw them anew, and demands the same pixels from both. Mine builds the scene and
 * holds both presenters; its Frame ticks the shared engine once, lets each presenter draw that
 * same state and returns the number of differing pixels, while Kept tells how many world items the
 * first one reused. The tests let a few frames pass until layers are kept, then change something
 * and compare again. Equal pixels alone would also come from keeping nothing, so the counts are
 * checked as well.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render2d/Camera.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::Differing;
using windowtest::Rgba;

// A 64 x 32 sheet: on the left a see-through checker, on the right a gradient with a clear hole.
std::shared_ptr<ui::SpritePicture> Sheet() {
    return windowtest::MakePicture(64, 32, [](int x, int y) {
        // Squares of 4 pixels alternate between opaque and alpha 90, so whatever lies below this
        // half, down to the camera's background colour, shows through and counts in the
        // comparison.
        if (x < 32) return (x / 4 + y / 4) % 2 ? Rgba{200, 120, 40, 255} : Rgba{40, 160, 200, 90};
        if (x > 40 && x < 56 && y > 8 && y < 24) return Rgba{0, 0, 0, 0};
        // For x from 32 to 63 and y up to 31 the channels stay within 128..252, 0..248 and
        // 66..159, so none wraps when it is cut to a byte.
        return Rgba{x * 4, y * 8, 255 - x * 3, 255};
    });
}

// The mine's kinds of bottom layers: a tiled background, a ground mesh on a parent, a turned stone,
// then a sprite that may move on its own; and a second presenter that draws everything every frame.
struct Mine {
    // Declared first, so the engine inside it exists before the constructor body creates any game
    // object.
    windowtest::Screen screen;
    std::unique_ptr<window::Presenter> plain;
    std::shared_ptr<ui::SpritePicture> sheet = Sheet();
    render2d::Camera* camera = nullptr;
    render2d::SpriteRenderer* background = nullptr;
    engine::GameObject* groundParent = nullptr;
    render2d::MeshRenderer* ground = nullptr;
    std::shared_ptr<render2d::Mesh> mesh = std::make_shared<render2d::Mesh>();
    render2d::SpriteRenderer* stone = nullptr;
    render2d::SpriteRenderer* top = nullptr;

    Mine() {
        // The size must equal the default size of `screen`: Differing returns the largest size_t
        // for pictures of unequal size, and every comparison would fail.
        plain = windowtest::MakePresenter(200, 300);
        plain->SetKeepStillLayers(false);
        camera = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        camera->SetOrthographicSize(1.5f);
        camera->backgroundColor = {0.1f, 0.05f, 0.02f, 1};
        background = engine::GameObject::Create("background")->AddComponent<render2d::SpriteRenderer>();
        background->sprite = windowtest::MakeSprite(sheet, {0, 0, 32, 32});
        background->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
        // A little more than the view of 2 x 3 units, so small camera moves do not bare the edge.
        background->size = {2.1f, 3.1f};
        background->sortingLayer = -1;
        groundParent = engine::GameObject::Create("cave");
        auto* go = engine::GameObject::Create("ground", groundParent);
        ground = go->AddComponent<render2d::MeshRenderer>();
        auto material = std::make_shared<render2d::Material>("ground");
        material->SetMainTexture(windowtest::MakeSprite(sheet, {32, 0, 32, 32}));
        material->SetFloat("_TilingX", 2.0f);
        material->SetFloat("_TilingY", 3.0f);
        ground->SetMaterial(material);
        ground->sortingLayer = -1;
        // Above the background, which shares layer -1, and below the stone and the top sprite in
        // layer 0.
        ground->sortingOrder = 10;
        mesh->SetVertices({{-0.9f, -1.5f, 0}, {-0.9f, 0.6f, 0}, {0.9f, -1.5f, 0}, {0.9f, 0.2f, 0}});
        // The two triangles share the edge between corners 1 and 2. Corner 1 is at height 0.6 and
        // corner 3 at 0.2, so the upper edge slopes.
        mesh->SetTriangles({0, 1, 2, 2, 1, 3});
        mesh->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        go->AddComponent<render2d::MeshFilter>()->mesh = mesh;
        stone = Sprite("stone", 0.3f, 0.2f, 0);
        stone->GetGameObject()->SetLocalRotationZ(23.0f);
        stone->GetGameObject()->SetLocalScale({1.3f, 1.3f, 1});
        top = Sprite("top", -0.4f, 0.5f, 5);
    }
    render2d::SpriteRenderer* Sprite(const char* name, float x, float y, int order) {
        auto* go = engine::GameObject::Create(name);
        go->SetPosition({x, y, 0});
        auto* r = go->AddComponent<render2d::SpriteRenderer>();
        r->sprite = windowtest::MakeSprite(sheet, {32, 0, 32, 32});
        r->sortingOrder = order;
        return r;
    }
    // Gives the material itself, so a test changes its values while the renderer still points at
    // the same object; a changed pointer cannot announce the change.
    render2d::Material& Material() { return *ground->sharedMaterial; }
    // One frame by both presenters; the number of pixels in which they differ.
    size_t Frame() {
        const auto kept = screen.Frame();
        // No second tick here: the engine moved on in screen.Frame(), and another step could give
        // this presenter a different scene.
        plain->Draw();
        pictures::Picture drawn;
        plain->ReadPixels(drawn);
        EXPECT_EQ(screen.presenter->LastFrame().images, plain->LastFrame().images) << "images count as drawn";
        return Differing(kept, drawn);
    }
    int Kept() const { return screen.presenter->LastFrame().worldItemsKept; }
};

// Whatever changes in the kept layers, the next frame shows it: the same pixels as drawing
// everything, from the frame of the change on, and the layers are kept again once they stand.
TEST(StillLayers, EveryChangeOfAKeptLayerIsDrawnAtOnce) {
    struct Case {
        const char* what;
        std::function<void(Mine&)> change;
    };
    // Several steps are tiny on purpose: at 100 pixels per unit the camera moves 1.3 pixels and
    // the background only 0.4, and even that has to reach the screen.
    const Case cases[] = {
        {"the camera moves", [](Mine& m) { m.camera->GetGameObject()->Translate({0.013f, 0, 0}); }},
        {"the camera zooms", [](Mine& m) { m.camera->SetOrthographicSize(1.4f); }},
        {"the background colour", [](Mine& m) { m.camera->backgroundColor = {0.3f, 0, 0, 1}; }},
        {"the background scrolls", [](Mine& m) { m.background->GetGameObject()->Translate({0, 0.004f, 0}); }},
        {"the background's size", [](Mine& m) { m.background->size = {2.0f, 3.1f}; }},
        {"the background's tint", [](Mine& m) { m.background->color = {1, 0.5f, 0.5f, 1}; }},
        {"another sprite", [](Mine& m) { m.background->sprite = windowtest::MakeSprite(m.sheet, {4, 0, 24, 32}); }},
        {"the ground's offset", [](Mine& m) { m.Material().offset = 0.07f; }},
        {"the ground's tiling", [](Mine& m) { m.Material().SetFloat("_TilingY", 2.5f); }},
        {"the ground's colour", [](Mine& m) { m.Material().color = {0.6f, 0.6f, 0.6f, 1}; }},
        {"the ground's texture", [](Mine& m) { m.Material().SetMainTexture(windowtest::MakeSprite(m.sheet, {0, 0, 32, 32})); }},
        {"a mesh corner moves in place",
         [](Mine& m) { m.mesh->SetVertices({{-0.9f, -1.5f, 0}, {-0.9f, 0.6f, 0}, {0.9f, -1.5f, 0}, {0.9f, 0.4f, 0}}); }},
        {"the mesh's texture places", [](Mine& m) { m.mesh->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 0.5f}}); }},
        {"the ground's parent moves", [](Mine& m) { m.groundParent->Translate({0.05f, 0, 0}); }},
        {"the ground's parent turns", [](Mine& m) { m.groundParent->SetLocalRotationZ(3.0f); }},
        {"the stone turns", [](Mine& m) { m.stone->GetGameObject()->SetLocalRotationZ(24.0f); }},
        {"the stone is mirrored", [](Mine& m) { m.stone->flipX = true; }},
        {"the stone goes", [](Mine& m) { m.stone->SetEnabled(false); }},
        {"the stone goes below the ground", [](Mine& m) { m.stone->sortingLayer = -1; }},
        {"a sprite comes at the bottom",
         [](Mine& m) { m.Sprite("new", 0, -0.5f, 0)->sortingLayer = -2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, because a change stays in effect and would mix with the next
        // one.
        Mine mine;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(mine.Frame(), 0u);
        ASSERT_EQ(mine.Kept(), 4) << "the four items under nothing that moves are kept";
        c.change(mine);
        EXPECT_EQ(mine.Frame(), 0u) << "the frame of the change";
        EXPECT_EQ(mine.Frame(), 0u);
        EXPECT_EQ(mine.Frame(), 0u);
        // More than zero rather than 4, since some cases alter the number of items: the stone
        // goes, or a new sprite comes in.
        EXPECT_GT(mine.Kept(), 0) << "kept again once it stands";
    }
}

// What moves every frame is drawn every frame, and so is everything above it; below it stays kept.
TEST(StillLayers, OnlyTheLayersBelowWhatMovesAreKept) {
    Mine mine;
    for (int i = 0; i < 6; ++i) {
        // The first step sets the 23 degrees the stone already has; from the second on it turns in
        // each frame. The top sprite never moves, but it lies above the stone and so is not among
        // the kept.
        mine.stone->GetGameObject()->SetLocalRotationZ(23.0f + static_cast<float>(i));
        EXPECT_EQ(mine.Frame(), 0u);
    }
    EXPECT_EQ(mine.Kept(), 2) << "the background and the ground";
    for (int i = 1; i < 5; ++i) {
        mine.Material().offset = 0.01f * static_cast<float>(i);  // the ground scrolls
        EXPECT_EQ(mine.Frame(), 0u);
        // The ground only starts to move in the first round, so there just the pixels are checked;
        // from the second round on the count must have settled.
        if (i > 1) {
            EXPECT_EQ(mine.Kept(), 1) << "the background alone";
        }
    }
}

// Off, nothing is kept; the same presenter switched back on keeps again.
TEST(StillLayers, CanBeSwitchedOff) {
    Mine mine;
    mine.screen.presenter->SetKeepStillLayers(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mine.Frame(), 0u);
    EXPECT_EQ(mine.Kept(), 0);
    // The switch works in the middle of a run: after three more frames all four items are kept,
    // with no new presenter or scene.
    mine.screen.presenter->SetKeepStillLayers(true);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mine.Frame(), 0u);
    EXPECT_EQ(mine.Kept(), 4);
}

}  // namespace

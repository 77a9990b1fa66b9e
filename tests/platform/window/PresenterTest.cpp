/*
 * Draws small scenes of canvas elements, world sprites and meshes, and compares the frame that
 * comes back with colours worked out by hand from the layout. Rectangles and samples are in pixels
 * from the top left; the default screen is 200 x 300, so an orthographic size of 1.5 gives 100
 * pixels per world unit. Pictures are generated texel by texel, which lets an expected colour be
 * traced back to its place on the sheet. Where the presenter has more than one way to draw the
 * same thing, the ways are held to the same result. Other tests read the frame's counters, the log
 * or the creation error instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/Log.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::At;
using windowtest::Ink;
using windowtest::IsFlat;
using windowtest::Near;
using windowtest::Rgba;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{220, 30, 30, 255};
const Rgba kBlue{30, 30, 220, 255};
const Rgba kGreen{30, 200, 60, 255};

// A 40 x 20 picture: a red sprite on the left half; on the right a 20 x 20 sprite with a blue
// 4-pixel frame around a green middle.
std::shared_ptr<ui::SpritePicture> TwoSprites() {
    // The frame is every texel less than 4 from an edge of the right sprite: x = 23 gives lx = 3
    // and is blue, x = 24 is green, and x = 36 gives lx = 16 and is blue again.
    return windowtest::MakePicture(40, 20, [](int x, int y) {
        if (x < 20) return kRed;
        const int lx = x - 20;
        return lx < 4 || lx >= 16 || y < 4 || y >= 16 ? kBlue : kGreen;
    });
}

// One pixel to check; the text is printed on failure to tell which sample of the table went wrong.
struct Sample {
    const char* what;
    int x, y;
    Rgba expected;
};

TEST(Presenter, SpritesStandWhereTheirRectanglesAreForEachImageType) {
    windowtest::Screen screen;
    auto picture = TwoSprites();
    auto red = windowtest::MakeSprite(picture, {0, 0, 20, 20});
    // The borders match the 4-pixel frame, so slicing cuts exactly between blue and green.
    auto framed = windowtest::MakeSprite(picture, {20, 0, 20, 20}, {4, 4, 4, 4});

    ui::AddImage(screen.Place("simple", 10, 10, 60, 30))->sprite = red;
    // Drawn from x = 10 to 130. Plain stretching would make the frame 24 pixels wide (4 x 120 /
    // 20) and turn x = 16 blue; slicing keeps it at 4, so 13 is blue and 16 already green.
    auto* sliced = ui::AddImage(screen.Place("sliced", 10, 60, 120, 50));
    sliced->sprite = framed;
    sliced->type = ui::Image::Type::Sliced;
    auto* filled = ui::AddImage(screen.Place("filled", 10, 130, 100, 20));
    filled->sprite = red;
    filled->type = ui::Image::Type::Filled;
    // Half of 100 pixels is filled from the left, up to x = 60: the sample at 30 is red and the
    // one at 90 is empty.
    filled->fillAmount = 0.5f;
    auto* upward = ui::AddImage(screen.Place("upward", 150, 130, 20, 100));
    upward->sprite = red;
    upward->type = ui::Image::Type::Filled;
    upward->fillMethod = ui::Image::FillMethod::Vertical;
    // A quarter of 100 pixels counted from the bottom fills y = 205 to 230, so 220 is red and 150
    // stays black.
    upward->fillAmount = 0.25f;
    auto* aspect = ui::AddImage(screen.Place("aspect", 10, 170, 100, 40));
    aspect->sprite = framed;
    // A square sprite in a 100 x 40 rectangle shrinks to 40 x 40 and stands at the left, x = 10 to
    // 50. That puts its green middle at (30, 190) and leaves x = 80 empty.
    aspect->preserveAspect = true;
    auto* tinted = ui::AddImage(screen.Place("tinted", 10, 230, 40, 40));
    tinted->sprite = red;
    tinted->color = {0, 1, 1, 1};  // the sprite's colour times cyan
    ui::AddImage(screen.Place("plain", 60, 230, 40, 40), {1, 1, 0, 1});

    const auto shot = screen.Frame();
    windowtest::Keep(shot, "image_types");
    ASSERT_FALSE(IsFlat(shot));
    const Sample samples[] = {
        {"simple inside", 40, 25, kRed},        {"simple outside", 75, 25, kBlack},
        {"sliced corner", 11, 61, kBlue},       {"sliced edge keeps 4 px", 13, 85, kBlue},
        {"sliced middle", 70, 85, kGreen},      {"sliced past the edge", 16, 85, kGreen},
        {"filled half", 30, 140, kRed},         {"unfilled half", 90, 140, kBlack},
        {"filled bottom quarter", 160, 220, kRed}, {"unfilled top", 160, 150, kBlack},
        {"aspect: fitted by the pivot", 30, 190, kGreen}, {"aspect: the rest stays empty", 80, 190, kBlack},
        {"tinted", 30, 250, {0, 30, 30, 255}},            {"no sprite: the colour", 80, 250, {255, 255, 0, 255}},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(At(shot, s.x, s.y), s.expected)) << s.what;
}

TEST(Presenter, TiledImagesRepeatTheirSpriteAtItsSizeInsideTheBorders) {
    windowtest::Screen screen;
    // A 20 x 10 sprite, red then blue; and a 20 x 20 one with a 4-pixel blue frame around a
    // middle of red then green halves.
    auto picture = windowtest::MakePicture(40, 20, [](int x, int y) {
        // The first sprite is only 10 high on a sheet of 20. The black below it would show up in
        // the tiles if a repeat read past the sprite's bottom edge.
        if (x < 20) return y >= 10 ? kBlack : x < 10 ? kRed : kBlue;
        const int lx = x - 20;
        if (lx < 4 || lx >= 16 || y < 4 || y >= 16) return kBlue;
        return lx < 10 ? kRed : kGreen;
    });
    // 50 x 20 holds two and a half tiles across and two down. The third starts at x = 50 and is
    // cut at 60, so only its red half is seen.
    auto* plain = ui::AddImage(screen.Place("plain", 10, 10, 50, 20));
    plain->sprite = windowtest::MakeSprite(picture, {0, 0, 20, 10});
    plain->type = ui::Image::Type::Tiled;
    // Inside the 4-pixel frame lie 24 pixels, x = 14 to 38, room for the 12-pixel middle twice:
    // red from 14, green from 20, red from 26, green from 32, then the right frame up to 42.
    auto* framed = ui::AddImage(screen.Place("framed", 10, 60, 32, 40));
    framed->sprite = windowtest::MakeSprite(picture, {20, 0, 20, 20}, {4, 4, 4, 4});
    framed->type = ui::Image::Type::Tiled;

    const auto shot = screen.Frame();
    const Sample samples[] = {
        {"first tile", 15, 15, kRed},          {"first tile's right half", 25, 15, kBlue},
        {"second tile", 35, 15, kRed},         {"second row", 35, 25, kRed},
        {"last tile cut to its red half", 55, 25, kRed}, {"nothing past the rectangle", 62, 15, kBlack},
        {"frame corner", 11, 61, kBlue},       {"frame edge", 12, 80, kBlue},
        {"first middle tile", 17, 80, kRed},   {"its green half", 23, 80, kGreen},
        {"the middle repeats", 29, 80, kRed},  {"and again", 35, 80, kGreen},
        {"right frame", 40, 80, kBlue},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(At(shot, s.x, s.y), s.expected)) << s.what;
}

TEST(Presenter, TextLeavesInkInsideItsRectangleAndNoneOutside) {
    windowtest::Screen screen;
    auto* text = screen.Place("label", 40, 60, 120, 60)->GetGameObject()->AddComponent<ui::Text>();
    text->text = "A long line of text that wraps and runs past the bottom of its box, more and more";
    text->fontSize = 18;
    // Centred text that is too tall would spill both above and below its box, so both sides are
    // checked.
    text->alignment = ui::TextAnchor::MiddleCenter;
    const auto shot = screen.Frame();
    EXPECT_GT(Ink(shot, 40, 60, 160, 120, kBlack), 200);
    // These four areas, above, below, left and right, cover everything around the box (40, 60) to
    // (160, 120).
    EXPECT_EQ(Ink(shot, 0, 0, 200, 60, kBlack), 0);
    EXPECT_EQ(Ink(shot, 0, 120, 200, 300, kBlack), 0);
    EXPECT_EQ(Ink(shot, 0, 60, 40, 120, kBlack), 0);
    EXPECT_EQ(Ink(shot, 160, 60, 200, 120, kBlack), 0);
}

TEST(Presenter, TextsAreLaidOutOnlyWhenTheyChange) {
    windowtest::Screen screen;
    auto* text = screen.Place("label", 10, 10, 150, 40)->GetGameObject()->AddComponent<ui::Text>();
    text->text = "12 450";
    text->fontSize = 20;
    // Steps run in order on the same label, each starting from the state the last one left;
    // rendered is how many texts that single frame had to lay out.
    struct Step {
        const char* what;
        std::function<void()> change;
        int rendered;
    };
    const Step steps[] = {
        {"first frame", [] {}, 1},
        {"unchanged", [] {}, 0},
        {"colour only", [&] { text->color = {1, 0, 0, 1}; }, 0},
        {"new text", [&] { text->text = "12 451"; }, 1},
        {"new size", [&] { text->fontSize = 24; }, 1},
    };
    for (const auto& step : steps) {
        step.change();
        screen.Frame();
        // Only the text and the font size call for a new layout. A change of colour must reuse the
        // one already made.
        EXPECT_EQ(screen.presenter->LastFrame().textsRendered, step.rendered) << step.what;
    }
}

TEST(Presenter, HalfTransparentCanvasGroupBlendsWithWhatIsBelow) {
    windowtest::Screen screen;
    ui::AddImage(screen.Place("white", 0, 0, 200, 300), {1, 1, 1, 1});
    auto* group = screen.Place("group", 50, 50, 100, 100);
    // The group's alpha has to reach its child, which is itself opaque black: half of white is
    // left, 255 x 0.5, about 128.
    group->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    ui::AddImage(screen.Place("black", 0, 0, 100, 100, group), {0, 0, 0, 1});
    auto* faded = ui::AddImage(screen.Place("faded", 50, 200, 100, 50), {0, 0, 0, 1});
    // With no duration the fade is complete in the one frame drawn. Black at 0.25 over white
    // leaves 255 x 0.75, about 191.
    faded->CrossFadeAlpha(0.25f, 0, true);
    const auto shot = screen.Frame();
    EXPECT_TRUE(Near(At(shot, 100, 100), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(Near(At(shot, 100, 220), {191, 191, 191, 255}, 3));
    EXPECT_TRUE(Near(At(shot, 10, 10), {255, 255, 255, 255}, 0));
}

TEST(Presenter, ScrolledListDrawsNothingOutsideItsMask) {
    windowtest::Screen screen;
    auto view = ui::CreateScrollView("list", screen.root, {100, 100}, {100, 1000});
    // Ten items of 100 fill the content of 1000 from the top down, red and blue in turn, so no
    // black gap lies between them.
    for (int i = 0; i < 10; ++i) {
        auto* item = ui::CreateRect("item", view.content, {100, 100});
        item->SetAnchors({0, 1}, {0, 1});
        item->SetPivot({0, 1});
        item->SetAnchoredPosition({0, -100.0f * i});
        ui::AddImage(item, i % 2 == 0 ? engine::Color{1, 0, 0, 1} : engine::Color{0, 0, 1, 1});
    }
    // The content can scroll by 1000 - 100 = 900; half of that is 450, so the view shows the lower
    // half of item 4 and the upper half of item 5. Both are cut by the mask.
    view.scroll->SetVerticalNormalizedPosition(0.5f);
    const auto shot = screen.Frame();
    // The view is 100 x 100 in the middle of the screen: (50, 100) to (150, 200).
    EXPECT_GT(Ink(shot, 50, 100, 150, 200, kBlack), 9000);
    // Nothing may show in the four bands around the view, although the content reaches far above
    // and below it.
    EXPECT_EQ(Ink(shot, 0, 0, 200, 100, kBlack), 0);
    EXPECT_EQ(Ink(shot, 0, 200, 200, 300, kBlack), 0);
    EXPECT_EQ(Ink(shot, 0, 100, 50, 200, kBlack), 0);
    EXPECT_EQ(Ink(shot, 150, 100, 200, 200, kBlack), 0);
}

TEST(Presenter, WorldIsDrawnThroughTheCameraBySortingLayerAndOrderUnderTheCanvases) {
    windowtest::Screen screen;
    auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
    cam->SetOrthographicSize(1.5f);  // 3 world units high: 100 pixels per unit
    cam->backgroundColor = {0, 0, 1, 1};
    auto picture = TwoSprites();
    auto red = windowtest::MakeSprite(picture, {0, 0, 20, 20});  // 0.2 units at 100 per unit
    auto add = [&](const char* name, float x, int layer, int order, engine::Color color) {
        auto* go = engine::GameObject::Create(name);
        go->SetPosition({x, 0, 0});
        go->SetLocalScale({2, 2, 1});  // 40 pixels
        auto* r = go->AddComponent<render2d::SpriteRenderer>();
        r->sprite = red;
        r->color = color;
        r->sortingLayer = layer;
        r->sortingOrder = order;
        return r;
    };
    // "front" covers x = 80 to 120 and "back" 90 to 130. The back one has the higher order but the
    // lower layer, so red at x = 105 proves that the layer is compared before the order.
    add("front", 0.0f, 1, 0, {1, 1, 1, 1});
    // The green tint multiplies the red sprite, 220, 30, 30 by 0, 1, 0, which leaves the dark 0,
    // 30, 0 seen at x = 125.
    add("back", 0.1f, 0, 5, {0, 1, 0, 1});
    add("right", 0.7f, 0, 0, {1, 1, 1, 1});
    ui::AddImage(screen.Place("hud", 0, 0, 200, 20), {1, 1, 1, 1});
    const auto shot = screen.Frame();
    windowtest::Keep(shot, "world");
    const Sample samples[] = {
        {"background", 5, 250, {0, 0, 255, 255}},
        {"higher layer on top", 105, 150, kRed},
        {"lower layer shows past it", 125, 150, {0, 30, 0, 255}},
        {"at its world place", 170, 150, kRed},
        {"canvas over the world", 100, 10, {255, 255, 255, 255}},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(At(shot, s.x, s.y), s.expected)) << s.what;
}

// A big picture turned to any angle (a spinning wheel on a large screen) is drawn whole and where
// it belongs: the software renderer's triangles fail on spans of many hundred pixels.
TEST(Presenter, ABigTurnedPictureIsDrawnWholeAtEveryAngle) {
    windowtest::Screen screen(1440, 2560);
    // On a bigger sheet, a disc of four quarters: red top-left, blue top-right, green bottom-left,
    // white bottom-right; clear around it.
    auto picture = windowtest::MakePicture(1680, 1360, [](int x, int y) {
        // The sprite starts 40 texels into the sheet. Both the margin around it and the corners
        // outside the circle of radius 640 are clear.
        const int lx = x - 40, ly = y - 40;
        if (lx < 0 || ly < 0 || lx >= 1280 || ly >= 1280) return Rgba{0, 0, 0, 0};
        if ((lx - 640) * (lx - 640) + (ly - 640) * (ly - 640) > 640 * 640) return Rgba{0, 0, 0, 0};
        if (ly < 640) return lx < 640 ? kRed : kBlue;
        return lx < 640 ? kGreen : Rgba{255, 255, 255, 255};
    });
    auto* rect = screen.Place("wheel", 0, 0, 1013, 1013);
    rect->SetPivot({0.5f, 0.5f});
    // With the pivot in the middle, this puts the disc's centre at pixel (720, 1280), the middle
    // of the screen; anchored y is negative going down.
    rect->SetAnchoredPosition({720, -1280});
    auto* image = ui::AddImage(rect);
    image->sprite = windowtest::MakeSprite(picture, {40, 40, 1280, 1280});
    image->preserveAspect = true;
    // Steps of 7.3 degrees give fifty angles, and after the first none of them is a multiple of
    // 90, so the triangles' edges are slanted.
    for (float degrees = 0.0f; degrees < 360.0f; degrees += 7.3f) {
        SCOPED_TRACE(degrees);
        rect->GetGameObject()->SetLocalRotationZ(degrees);
        const auto shot = screen.Frame();
        // A point (-200, 200) from the centre in the red quarter, turned counter-clockwise with the
        // picture; the white one opposite. Screen y grows downwards.
        const float a = degrees * 3.14159265f / 180.0f;
        // The usual rotation of (-200, 200). At 90 degrees it gives (-200, -200), which is pixel
        // (520, 1480): the red quarter has moved from the top left to the bottom left.
        const float tx = -200.0f * std::cos(a) - 200.0f * std::sin(a), ty = -200.0f * std::sin(a) + 200.0f * std::cos(a);
        const int rx = static_cast<int>(std::lround(720 + tx)), ry = static_cast<int>(std::lround(1280 - ty));
        // The opposite point is the same offset with both signs changed.
        const int wx = static_cast<int>(std::lround(720 - tx)), wy = static_cast<int>(std::lround(1280 + ty));
        EXPECT_TRUE(Near(At(shot, rx, ry), kRed)) << rx << ", " << ry;
        EXPECT_TRUE(Near(At(shot, wx, wy), {255, 255, 255, 255})) << wx << ", " << wy;
        EXPECT_TRUE(Near(At(shot, 20, 20), kBlack)) << "nothing drawn outside";
    }
}

// A ground of two strips, the second with a slanted top, its texture repeated twice each way. Drawn
// with shared corners (each strip one quad, its repeats plain copies) or triangle by triangle, it
// shows whole repeats, nothing of the sheet's neighbouring sprite and nothing above the slant.
TEST(Presenter, ATiledMeshShowsWholeRepeatsDrawnAsQuadsOrAsTriangles) {
    windowtest::Screen screen;
    auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
    cam->SetOrthographicSize(1.5f);  // 100 pixels per unit, (0, 0) at pixel (100, 150)
    cam->backgroundColor = {0, 0, 0, 1};
    auto material = std::make_shared<render2d::Material>("ground");
    // The framed sprite shares its sheet with the red one, so any reading past its left edge would
    // bring in red.
    material->SetMainTexture(windowtest::MakeSprite(TwoSprites(), {20, 0, 20, 20}));
    material->SetFloat("_TilingX", 2.0f);
    material->SetFloat("_TilingY", 2.0f);
    auto* go = engine::GameObject::Create("ground");
    go->AddComponent<render2d::MeshRenderer>()->SetMaterial(material);
    auto mesh = std::make_shared<render2d::Mesh>();
    go->AddComponent<render2d::MeshFilter>()->mesh = mesh;
    // The strips cover pixels x = 20 to 100 and 100 to 180, from y = 30 to 270; the second one's
    // top falls from y = 30 to 150. The corners at x = 0 are listed twice, so the strips share a
    // position there but no vertex.
    const std::vector<engine::Vector3> corners = {{-0.8f, -1.2f, 0}, {-0.8f, 1.2f, 0}, {0, -1.2f, 0}, {0, 1.2f, 0},
                                                  {0, -1.2f, 0},     {0, 1.2f, 0},     {0.8f, -1.2f, 0}, {0.8f, 0, 0}};
    const std::vector<int32_t> quads = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    // Texture coordinates follow the position over the full 1.6 x 2.4 area, so the repeats run on
    // across the strips, and the slant cuts them instead of squeezing them.
    auto uvOf = [](const engine::Vector3& p) { return engine::Vector2{(p.x + 0.8f) / 1.6f, (p.y + 1.2f) / 2.4f}; };
    // Refills the mesh with the same shape in one of two forms: 8 corners shared through the
    // indices, or 12 vertices, one for each index.
    auto show = [&](bool shared) {
        std::vector<engine::Vector3> vertices;
        std::vector<int32_t> triangles;
        std::vector<engine::Vector2> uv;
        for (int32_t i : quads) {
            if (shared) {
                triangles.push_back(i);
            } else {  // every triangle its own corners: nothing to join
                // The index is taken before the vertex is added, so it names the one about to be
                // appended.
                triangles.push_back(static_cast<int32_t>(vertices.size()));
                vertices.push_back(corners[static_cast<size_t>(i)]);
                uv.push_back(uvOf(corners[static_cast<size_t>(i)]));
            }
        }
        if (shared) {
            vertices = corners;
            for (const auto& c : corners) uv.push_back(uvOf(c));
        }
        // The mesh object stays the same between the two calls, so the second frame must pick up
        // its new contents rather than anything kept from the first.
        mesh->SetVertices(vertices);
        mesh->SetTriangles(triangles);
        mesh->SetUV(uv);
        return screen.Frame();
    };
    const auto joined = show(true);
    const auto apart = show(false);
    windowtest::Keep(joined, "tiled_mesh");
    const Sample samples[] = {
        {"a repeat's middle", 80, 90, kGreen},     {"its frame", 25, 90, kBlue},
        {"the repeat below", 80, 210, kGreen},     {"the slanted strip", 140, 210, kGreen},
        {"above the slant", 170, 60, kBlack},      {"beside the ground", 10, 150, kBlack},
    };
    for (const auto& s : samples) {
        // Both forms are held to the same samples. At (170, 60), for example, the slanted top is
        // only reached at y = 135, so black is expected.
        EXPECT_TRUE(Near(At(joined, s.x, s.y), s.expected)) << s.what;
        EXPECT_TRUE(Near(At(apart, s.x, s.y), s.expected)) << s.what;
    }
    // The whole frame is searched, with a wide tolerance, because a leak would be a thin line that
    // single samples could miss.
    int red = 0;
    for (int y = 0; y < joined.height; ++y)
        for (int x = 0; x < joined.width; ++x)
            if (Near(At(joined, x, y), kRed, 40)) ++red;
    EXPECT_EQ(red, 0) << "the sheet's other sprite leaked in";
    // A repeat is 80 x 120 pixels: texels of 4 x 6, a frame of 16 and 24, a middle of 48 x 72.
    auto run = [&](bool across, int at, int from, int to, Rgba colour) {
        // Counts matching pixels along row "at" when across is set, otherwise along column "at".
        int n = 0;
        for (int i = from; i < to; ++i)
            if (Near(across ? At(joined, i, at) : At(joined, at, i), colour)) ++n;
        return n;
    };
    // Row 90 crosses one repeat: 12 texels of 4 pixels are green and 8 are blue.
    EXPECT_NEAR(run(true, 90, 20, 100, kGreen), 48, 1);
    EXPECT_NEAR(run(true, 90, 20, 100, kBlue), 32, 1);
    // Column 60 crosses two repeats, each with 72 green pixels, hence 144 and twice the tolerance.
    EXPECT_NEAR(run(false, 60, 30, 270, kGreen), 144, 2);
}

// Repeats at a size of no whole number of pixels (27.3 here, as a screen of 768 points shows the
// ground's tiles) share their edges: no row or column inside the repeated area shows what lies
// below, whichever drawing repeats them.
TEST(Presenter, RepeatsAtAFractionalPixelSizeLeaveNoSeams) {
    // A plain green 10 x 10 sprite.
    auto picture = windowtest::MakePicture(10, 10, [](int, int) { return kGreen; });
    auto sprite = windowtest::MakeSprite(picture, {0, 0, 10, 10});
    // One way of drawing repeats; build fills a fresh screen with it, so the cases share nothing
    // but the sprite.
    struct Case {
        const char* what;
        std::function<void(windowtest::Screen&)> build;
    };
    auto camera = [] {
        auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        cam->SetOrthographicSize(1.5f);  // 100 pixels per unit, (0, 0) at pixel (100, 150)
        cam->backgroundColor = {0, 0, 0, 1};
    };
    const Case cases[] = {
        {"a tiled world sprite",
         [&](windowtest::Screen&) {
             camera();
             auto* go = engine::GameObject::Create("ground");
             go->SetLocalScale({2.73f, 2.73f, 1});  // 0.1-unit tiles of 27.3 pixels
             auto* r = go->AddComponent<render2d::SpriteRenderer>();
             r->sprite = sprite;
             r->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
             // 0.6 x 0.9 units before scaling is 6 x 9 tiles, about 164 x 246 pixels on screen.
             r->size = {0.6f, 0.9f};
         }},
        {"a mesh whose texture repeats",
         [&](windowtest::Screen&) {
             camera();
             auto material = std::make_shared<render2d::Material>("ground");
             material->SetMainTexture(sprite);
             // The mesh is 140 x 220 pixels, so dividing by 27.3 gives the number of repeats,
             // about 5.1 x 8.1, that makes each tile the same size as in the other cases.
             material->SetFloat("_TilingX", 140.0f / 27.3f);
             material->SetFloat("_TilingY", 220.0f / 27.3f);
             auto* go = engine::GameObject::Create("ground");
             go->AddComponent<render2d::MeshRenderer>()->SetMaterial(material);
             auto mesh = std::make_shared<render2d::Mesh>();
             mesh->SetVertices({{-0.7f, -1.1f, 0}, {-0.7f, 1.1f, 0}, {0.7f, -1.1f, 0}, {0.7f, 1.1f, 0}});
             mesh->SetTriangles({0, 1, 2, 2, 1, 3});
             mesh->SetUV({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
             go->AddComponent<render2d::MeshFilter>()->mesh = mesh;
         }},
        {"a tiled canvas image",
         [&](windowtest::Screen& screen) {
             // 6 x 9 tiles of 10 pixels, enlarged by the object's scale rather than by the
             // rectangle, which keeps the tile count whole.
             auto* rect = screen.Place("tiles", 10, 10, 60, 90);
             rect->GetGameObject()->SetLocalScale({2.73f, 2.73f, 1});  // tiles of 27.3 pixels
             auto* image = ui::AddImage(rect);
             image->sprite = sprite;
             image->type = ui::Image::Type::Tiled;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Tiles may be drawn straight to the screen or by way of a kept layer, and a seam could
        // come from either, so each case is run both ways.
        for (const bool kept : {true, false}) {
            SCOPED_TRACE(kept ? "kept layers" : "every item drawn");
            windowtest::Screen screen;
            screen.presenter->SetKeepStillLayers(kept);
            c.build(screen);
            screen.Frame();
            const auto shot = screen.Frame();  // the second frame comes from the kept layer
            windowtest::Keep(shot, "repeats_fractional");
            // The area's bounds, then every pixel one inside them.
            int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width; ++x)
                    if (Near(At(shot, x, y), kGreen)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            ASSERT_GT(x1 - x0, 100);
            ASSERT_GT(y1 - y0, 150);
            int seams = 0;
            // The outermost rows and columns are left out: the area ends at a fraction of a pixel,
            // so its rim need not be fully covered.
            for (int y = y0 + 1; y < y1; ++y)
                for (int x = x0 + 1; x < x1; ++x)
                    if (!Near(At(shot, x, y), kGreen)) {
                        // All seams are counted, but only the first four are reported, since one
                        // missing row would otherwise print over a hundred failures.
                        if (seams++ < 4) ADD_FAILURE() << "not covered at " << x << ", " << y;
                    }
            EXPECT_EQ(seams, 0);
        }
    }
}

// Opaque parts of a picture are copied without blending: what they cover must not matter, while a
// part that shows through and a see-through tint still blend with what lies below.
TEST(Presenter, OpaquePartsCoverAndSeeThroughPartsAndTintsBlend) {
    windowtest::Screen screen;
    // Left half opaque red; right half red at alpha 0 except its left column.
    auto picture = windowtest::MakePicture(20, 10, [](int x, int) {
        // The clear texels keep red in their colour channels, so drawing them without regard to
        // alpha would show red where green is expected.
        return x < 11 ? kRed : Rgba{220, 30, 30, 0};
    });
    ui::AddImage(screen.Place("ground", 0, 0, 200, 300), {kGreen.r / 255.0f, kGreen.g / 255.0f, kGreen.b / 255.0f, 1});
    ui::AddImage(screen.Place("opaque", 10, 10, 40, 40))->sprite = windowtest::MakeSprite(picture, {0, 0, 10, 10});
    // Takes columns 5 to 14, drawn 8 pixels to a texel. Columns 5 to 10 are opaque and end at x =
    // 108, so x = 70 is red and x = 130 shows the ground.
    ui::AddImage(screen.Place("half see-through", 60, 10, 80, 40))->sprite = windowtest::MakeSprite(picture, {5, 0, 10, 10});
    // The picture is opaque here but the tint is not, so it must be blended all the same. Judging
    // by the texels alone would copy it as plain red.
    ui::AddImage(screen.Place("faded", 10, 60, 40, 40), {1, 1, 1, 0.5f})->sprite =
        windowtest::MakeSprite(picture, {0, 0, 10, 10});
    const auto shot = screen.Frame();
    // Half red and half green: (220 + 30) / 2 = 125, (30 + 200) / 2 = 115, (30 + 60) / 2 = 45.
    const Rgba mix{(kRed.r + kGreen.r) / 2, (kRed.g + kGreen.g) / 2, (kRed.b + kGreen.b) / 2, 255};
    const Sample samples[] = {
        {"opaque part", 30, 30, kRed},
        {"opaque side of a mixed part", 70, 30, kRed},
        {"clear side of a mixed part", 130, 30, kGreen},
        {"faded opaque part", 30, 80, mix},
        {"nothing drawn", 170, 200, kGreen},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(At(shot, s.x, s.y), s.expected, 8)) << s.what;
}

TEST(Presenter, DamagedPictureIsReportedAndDrawnAsItsColour) {
    windowtest::Screen screen;
    auto broken = std::make_shared<ui::SpritePicture>();
    broken->name = "broken.png";
    // The data starts like a PNG and then breaks off into plain text, so the failure only comes
    // when the picture is decoded.
    broken->encoded = std::make_shared<const std::string>("\x89PNG\r\n\x1a\n not really");
    ui::AddImage(screen.Place("image", 10, 10, 50, 50), {0, 1, 0, 1})->sprite = windowtest::MakeSprite(broken, {0, 0, 8, 8});
    engine::LogCapture log;
    // Two frames are drawn because a picture that failed once must not be reported again on the
    // next.
    auto shot = screen.Frame();
    shot = screen.Frame();
    EXPECT_TRUE(Near(At(shot, 30, 30), {0, 255, 0, 255}));
    EXPECT_EQ(log.Count("broken.png cannot be shown"), 1u);  // once, not every frame
}

TEST(Presenter, MissingFontIsAClearFailure) {
    engine::Engine engine;
    window::PresenterOptions o;
    o.fontFile = "/nonexistent/font.ttf";
    std::string error;
    // Creation fails with null and a message instead of carrying on without text, and the message
    // has to name the font file that was asked for.
    EXPECT_EQ(window::Presenter::Create(o, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace

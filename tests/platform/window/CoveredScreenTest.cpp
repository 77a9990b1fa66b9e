/*
 * Draws small scenes and checks when the presenter may leave out what lies under a picture that
 * covers the whole screen. A table of background variants is tried over one scene, and both the
 * pixels and the count of images drawn are compared, so that skipping too little and skipping too
 * much each show up. Two more tests deal with a mask that cuts the covering picture and with a
 * text that is hidden for some frames and then returns.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render2d/Camera.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::At;
using windowtest::Rgba;

// Differs from the red, blue, green and white used around it, so an exact match at a probe means
// that the cover alone coloured that pixel.
const Rgba kCoverColour{60, 40, 20, 255};

// A window over the mine: the world (a red sprite on blue), a HUD picture, then the window's
// full-screen background and a button on it. Under a background that paints every pixel whatever
// lies below, the world and the HUD are not drawn at all; any other background lets them show.
TEST(CoveredScreen, WhatAFullScreenOpaquePictureHidesIsNotDrawn) {
    struct Case {
        const char* what;
        std::function<void(ui::Image&, ui::RectTransform&)> make;
        bool hides;
    };
    const auto opaque = windowtest::MakePicture(4, 4, [](int, int) { return kCoverColour; });
    const auto holed = windowtest::MakePicture(4, 4, [](int x, int y) { return x == 2 && y == 1 ? Rgba{0, 0, 0, 0} : kCoverColour; });
    // A sheet see-through along its top and left, opaque elsewhere but for one clear pixel at (4, 5).
    const auto sheet = windowtest::MakePicture(10, 10, [](int x, int y) {
        return x < 2 || y < 2 || (x == 4 && y == 5) ? Rgba{0, 0, 0, 0} : kCoverColour;
    });
    const Case cases[] = {
        {"a plain fill", [](ui::Image&, ui::RectTransform&) {}, true},
        {"an opaque part of a sheet", [&](ui::Image& i, ui::RectTransform&) {
             // Columns 5 to 8 lie right of the clear pixel in column 4 and the clear edges are
             // outside too, so this part is opaque though the sheet is not.
             i.sprite = windowtest::MakeSprite(sheet, {5, 2, 4, 4});
             // White leaves the texels untinted; the image starts with the cover colour, which
             // would darken them and break the exact comparison.
             i.color = {1, 1, 1, 1};
         }, true},
        {"a part of a sheet over its clear pixel", [&](ui::Image& i, ui::RectTransform&) {
             // Columns 2 to 5 and rows 3 to 6 take in the clear pixel at (4, 5).
             i.sprite = windowtest::MakeSprite(sheet, {2, 3, 4, 4});
             i.color = {1, 1, 1, 1};
         }, false},
        {"an opaque picture", [&](ui::Image& i, ui::RectTransform&) {
             i.sprite = windowtest::MakeSprite(opaque, {0, 0, 4, 4});
             i.color = {1, 1, 1, 1};
         }, true},
        {"larger than the screen", [](ui::Image&, ui::RectTransform& r) { r.SetSizeDelta({260, 340}); }, true},
        {"a fill just short of an edge", [](ui::Image&, ui::RectTransform& r) { r.SetSizeDelta({196, 300}); }, false},
        {"a fill one pixel short of the right edge",
         [](ui::Image&, ui::RectTransform& r) {
             // A fill 199 wide and centred on 99.5 spans x 0 to 199 and leaves only the last
             // column, where the probe at (199, 150) looks.
             r.SetSizeDelta({199, 300});
             r.SetAnchoredPosition({-0.5f, 0});
         }, false},
        {"nearly opaque", [](ui::Image& i, ui::RectTransform&) { i.color.a = 0.99f; }, false},
        {"a picture with one clear pixel",
         [&](ui::Image& i, ui::RectTransform&) {
             i.sprite = windowtest::MakeSprite(holed, {0, 0, 4, 4});
             i.color = {1, 1, 1, 1};
         }, false},
        {"turned a little", [](ui::Image&, ui::RectTransform& r) { r.GetGameObject()->SetLocalRotationZ(2.0f); }, false},
        {"faded by its group",
         [](ui::Image&, ui::RectTransform& r) { r.GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0.5f; }, false},
        {"switched off", [](ui::Image& i, ui::RectTransform&) { i.SetEnabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windowtest::Screen screen;
        auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        // Half the view's height: 3 units over 300 pixels, so 100 pixels to a unit.
        cam->SetOrthographicSize(1.5f);
        cam->backgroundColor = {0, 0, 1, 1};
        auto* stone = engine::GameObject::Create("stone")->AddComponent<render2d::SpriteRenderer>();
        stone->sprite = windowtest::MakeSprite(windowtest::MakePicture(4, 4, [](int, int) { return Rgba{220, 30, 30, 255}; }),
                                               {0, 0, 4, 4});
        stone->GetGameObject()->SetLocalScale({10, 10, 1});  // 40 pixels round the centre
        ui::AddImage(screen.Place("hud", 0, 0, 200, 20), {0, 1, 0, 1});
        auto* window = screen.Place("window", 0, 0, 200, 300);
        // Centred, so that a case's new size changes opposite sides alike and its rotation turns
        // about the middle of the screen.
        window->SetPivot({0.5f, 0.5f});
        window->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        window->SetAnchoredPosition({0, 0});
        auto* background = ui::AddImage(window, {kCoverColour.r / 255.0f, kCoverColour.g / 255.0f, kCoverColour.b / 255.0f, 1});
        c.make(*background, *window);
        ui::AddImage(screen.Place("button", 80, 250, 40, 20), {1, 1, 1, 1});
        const auto shot = screen.Frame();
        const int images = screen.presenter->LastFrame().images;
        EXPECT_TRUE(windowtest::Near(At(shot, 100, 260), {255, 255, 255, 255}, 0)) << "the button over it";
        if (c.hides) {
            EXPECT_EQ(images, 2) << "the background and the button alone";
            // The stone would show at the centre and the HUD in the top 20 rows, so these two
            // points would give away either.
            EXPECT_TRUE(windowtest::Near(At(shot, 100, 150), kCoverColour, 0));
            EXPECT_TRUE(windowtest::Near(At(shot, 100, 10), kCoverColour, 0));
        } else {
            // Three rather than four, since the switched-off case draws no background: the stone,
            // the HUD and the button remain.
            EXPECT_GE(images, 3) << "the world and the HUD drawn too";
            // The clear texel of the holed picture lands on about x 100 to 150 and y 75 to 150,
            // caught by (120, 100). The points on the borders catch fills that are too small or
            // turned.
            const int probes[][2] = {{100, 150}, {120, 100}, {0, 150}, {199, 150}, {0, 299}, {199, 0}};
            bool shows = false;
            for (const auto& p : probes) shows = shows || !windowtest::Near(At(shot, p[0], p[1]), kCoverColour, 0);
            EXPECT_TRUE(shows) << "something below shows";
        }
    }
}

// A picture that paints the screen inside a mask hides nothing: the mask may cut it.
TEST(CoveredScreen, APictureInsideAMaskHidesNothing) {
    windowtest::Screen screen;
    ui::AddImage(screen.Place("below", 0, 0, 200, 300), {0, 1, 0, 1});
    auto* masked = screen.Place("masked", 0, 0, 100, 300);
    masked->GetGameObject()->AddComponent<ui::RectMask2D>();
    // The picture has the size of the screen, but only its left 100 columns survive the mask.
    ui::AddImage(screen.Place("fill", 0, 0, 200, 300, masked), {1, 0, 0, 1});
    const auto shot = screen.Frame();
    EXPECT_TRUE(windowtest::Near(At(shot, 50, 150), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(windowtest::Near(At(shot, 150, 150), {0, 255, 0, 255}, 0)) << "what the mask cut off shows what lies below";
}

// A text hidden under a window for a while is not laid out again when the window goes.
TEST(CoveredScreen, TextsUnderAWindowAreKeptForWhenItCloses) {
    windowtest::Screen screen;
    auto* text = screen.Place("count", 10, 10, 100, 20)->GetGameObject()->AddComponent<ui::Text>();
    text->text = "1234";
    text->fontSize = 16;
    // Renders the text once while it is visible; the last frame must reuse that result, which is
    // why textsRendered is 0 there.
    screen.Frame();
    auto* window = ui::AddImage(screen.Place("window", 0, 0, 200, 300), {0.2f, 0.2f, 0.2f, 1});
    for (int i = 0; i < 3; ++i) {
        screen.Frame();
        EXPECT_EQ(screen.presenter->LastFrame().texts, 0) << "hidden";
    }
    window->SetEnabled(false);
    screen.Frame();
    EXPECT_EQ(screen.presenter->LastFrame().texts, 1);
    EXPECT_EQ(screen.presenter->LastFrame().textsRendered, 0);
}

}  // namespace

/*
 * Puts texts, particles and sprites before a camera, draws them offscreen and checks chosen pixels
 * or areas of the picture. World holds the screen, the camera and the helpers that place objects;
 * a point (x, y) in units lands on pixel (100 + 100x, 150 - 100y). Each frame advances the engine
 * by 1/60 second before it draws, so a test reaches a particle's age by counting frames. Areas are
 * judged by the number of pixels that differ from a background, single samples by their colour
 * within a tolerance, leaving alpha out.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/render2d/Camera.h"
#include "platform/render2d/ParticleSystem.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::At;
using windowtest::Ink;
using windowtest::Near;
using windowtest::Rgba;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{220, 30, 30, 255};

// A camera 3 units high over the 200 x 300 screen: 100 pixels per unit, (0, 0) at pixel (100, 150).
struct World {
    // Comes before the sprite and the constructor body, so its engine is there when the camera and
    // the other objects are created.
    windowtest::Screen screen;
    ui::SpritePtr red = windowtest::MakeSprite(windowtest::MakePicture(20, 20, [](int, int) { return kRed; }),
                                               {0, 0, 20, 20});  // 0.2 units

    World() {
        auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        cam->SetOrthographicSize(1.5f);
        cam->backgroundColor = {0, 0, 0, 1};
    }
    engine::GameObject* At(const char* name, float x, float y) {
        auto* go = engine::GameObject::Create(name);
        go->SetPosition({x, y, 0});
        return go;
    }
    void Sprite(float x, float y) {  // 40 pixels square, order 0
        auto* go = At("sprite", x, y);
        // The picture is 20 pixels wide, or 0.2 units; doubled, it covers 40 pixels, 20 to each
        // side of its centre.
        go->SetLocalScale({2, 2, 1});
        go->AddComponent<render2d::SpriteRenderer>()->sprite = red;
    }
    void Text(float x, float y, render2d::TextAnchor anchor, int order) {
        auto* t = At("text", x, y)->AddComponent<render2d::TextMesh>();
        t->text = "88";
        t->fontSize = 3;  // 0.3 units: 30 pixels
        t->anchor = anchor;
        t->sortingOrder = order;
    }
    void Particles(float x, float y, engine::Color color, bool playing) {
        auto* p = At("particles", x, y)->AddComponent<render2d::ParticleSystem>();
        p->startColor = color;
        p->loop = true;
        // Without Play the system exists with its colour and loop set, which lets a test show that
        // a stopped one draws nothing.
        if (playing) p->Play();
    }
};

TEST(WorldDrawing, TextsStandByTheirAnchorAndTakeTheirPlaceAmongTheSprites) {
    World w;
    w.Text(-0.5f, 0.5f, render2d::TextAnchor::UpperLeft, 0);    // box right and below pixel (50, 100)
    w.Text(0.5f, 0.5f, render2d::TextAnchor::LowerRight, 0);    // box left and above pixel (150, 100)
    w.Sprite(-0.5f, -0.5f);                                      // pixels 30..70, 180..220
    w.Text(-0.5f, -0.5f, render2d::TextAnchor::MiddleCenter, -1);  // under it
    w.Sprite(0.5f, -0.5f);                                       // pixels 130..170, 180..220
    w.Text(0.5f, -0.5f, render2d::TextAnchor::MiddleCenter, 1);  // over it
    const auto shot = w.screen.Frame();
    windowtest::Keep(shot, "world_texts");
    // The areas are half-open, so x1 = 49 ends at column 48. Those that must be empty stay a pixel
    // or two away from the anchor, so a soft glyph edge on the border does not count as ink.
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        Rgba background;
        bool inked;
    } cases[] = {
        {"upper left: inside", 50, 100, 100, 135, kBlack, true},
        {"upper left: nothing left of it", 0, 90, 49, 140, kBlack, false},
        {"upper left: nothing above it", 40, 60, 100, 99, kBlack, false},
        {"lower right: inside", 100, 65, 150, 100, kBlack, true},
        {"lower right: nothing right of it", 152, 50, 200, 110, kBlack, false},
        {"lower right: nothing below it", 100, 102, 160, 140, kBlack, false},
        {"lower order: hidden by the sprite", 30, 180, 70, 220, kRed, false},
        {"higher order: over the sprite", 130, 180, 170, 220, kRed, true},
    };
    for (const auto& c : cases) {
        // Over a sprite the background is red, so a text hidden below it gives 0 and one above it
        // gives many. The bound of 40 asks for real glyphs, not a few stray pixels.
        const int ink = Ink(shot, c.x0, c.y0, c.x1, c.y1, c.background);
        if (c.inked) EXPECT_GT(ink, 40) << c.what;
        else EXPECT_EQ(ink, 0) << c.what;
    }
}

TEST(WorldDrawing, PlayingParticlesShowTheirColourAtTheirPlaceOverASpriteOfTheSameOrder) {
    World w;
    w.Particles(0.5f, 0.5f, {0, 1, 0, 1}, true);   // pixel (150, 100), 10 pixels square
    w.Particles(-0.5f, 0.5f, {0, 1, 0, 1}, false);  // stopped: pixel (50, 100)
    w.Sprite(0.0f, -0.5f);                          // pixels 80..120, 180..220
    w.Particles(0.0f, -0.5f, {0, 0, 1, 1}, true);   // drawn after it on the tie
    const auto shot = w.screen.Frame();
    // A 10 pixel quad reaches 5 pixels from its centre: 158 is 8 away from 150 and must be black,
    // and 86 lies left of the blue quad (95..105) but inside the sprite (80..120).
    const struct {
        const char* what;
        int x, y;
        Rgba expected;
    } samples[] = {
        {"playing", 150, 100, {0, 255, 0, 255}},
        {"a small quad", 158, 100, kBlack},
        {"stopped", 50, 100, kBlack},
        {"over the sprite", 100, 200, {0, 0, 255, 255}},
        {"sprite around it", 86, 200, kRed},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(::windowtest::At(shot, s.x, s.y), s.expected)) << s.what;
}

TEST(WorldDrawing, ThrownParticlesFallFadeAndGoTakingTheirSpriteAndOrder) {
    World w;
    const ui::SpritePtr blue = windowtest::MakeSprite(
        windowtest::MakePicture(8, 8, [](int, int) { return Rgba{0, 0, 255, 255}; }), {0, 0, 8, 8});
    // One particle without speed and with equal lower and upper bounds, so nothing is left to
    // chance and its place, size and fade can be worked out by hand.
    auto still = [&w](const char* name, float x, float y, float lifetime, float gravity) {
        auto* p = w.At(name, x, y)->AddComponent<render2d::ParticleSystem>();
        p->burstCount = 1;
        p->startSpeed = {0, 0};
        p->startSize = {0.2f, 0.2f};  // 20 pixels
        p->startLifetime = {lifetime, lifetime};
        p->gravity = gravity;
        p->startColor = {0, 1, 0, 1};
        return p;
    };
    // The fall is 6 * 0.5 * 0.5 / 2 = 0.75 units, from y 0.5 to -0.25. Half of the lifetime has
    // passed, so green over black comes to about 128.
    still("falling", -0.5f, 0.5f, 1, 6)->Play();  // after 0.5 s: half faded at y -0.25, pixel 175
    // White leaves the picture's blue as it is. After 0.5 of 10 seconds 5 percent has faded, which
    // gives roughly 243 instead of 255.
    auto* pictured = still("pictured", 0.5f, 0.5f, 10, 0);
    pictured->sprite = blue;
    pictured->startColor = {1, 1, 1, 1};
    pictured->Play();
    still("short", 0.5f, -0.1f, 0.3f, 0)->Play();
    w.Sprite(0.0f, -0.5f);  // pixels 80..120, 180..220, order 0
    auto* under = still("under", 0.0f, -0.5f, 10, 0);
    under->sortingOrder = -1;
    under->Play();
    pictures::Picture shot;
    // Thirty frames of 1/60 second make 0.5 seconds; each picture replaces the one before, and
    // only the last is examined.
    for (int frame = 0; frame < 30; ++frame) shot = w.screen.Frame();
    windowtest::Keep(shot, "world_particles");
    const struct {
        const char* what;
        int x, y;
        Rgba expected;
    } samples[] = {
        {"fallen, half faded", 50, 175, {0, 128, 0, 255}},
        {"not where it was thrown", 50, 100, kBlack},
        {"the sprite's picture, tinted white", 150, 100, {0, 0, 243, 255}},
        {"a square of the particle's size", 162, 100, kBlack},
        {"gone after its lifetime", 150, 140, kBlack},
        {"a lower order stays under the sprite", 100, 200, kRed},
    };
    for (const auto& s : samples) EXPECT_TRUE(Near(::windowtest::At(shot, s.x, s.y), s.expected, 8)) << s.what;
}

TEST(WorldDrawing, ParticlesWithoutAFinitePlaceOrSizeDrawNothing) {
    World w;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN fails every ordinary comparison and infinity passes many, so both are tried, as a speed
    // and as a size.
    const struct {
        engine::Vector2 speed, size;
    } cases[] = {{{nan, nan}, {0.2f, 0.2f}}, {{inf, inf}, {0.2f, 0.2f}}, {{0, 0}, {inf, inf}}, {{0, 0}, {nan, nan}}};
    for (const auto& c : cases) {
        auto* p = w.At("odd", 0, 0)->AddComponent<render2d::ParticleSystem>();
        p->startSpeed = c.speed;
        p->startSize = c.size;
        p->Play();
    }
    w.screen.Frame();
    // IsFlat compares with the first pixel at tolerance 0, so a single stray pixel from any of the
    // four systems fails the test. The first frame only lets them run one step further.
    EXPECT_TRUE(windowtest::IsFlat(w.screen.Frame()));
}

}  // namespace

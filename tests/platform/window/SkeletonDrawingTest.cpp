#include <gtest/gtest.h>

#include "platform/render2d/Camera.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/SkeletonData.h"
#include "platform/ui/SkeletonPicture.h"
#include "tests/platform/window/TestScreens.h"

namespace {

using windowtest::At;
using windowtest::Ink;
using windowtest::Near;
using windowtest::Rgba;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{220, 30, 30, 255};
const Rgba kBlue{30, 30, 220, 255};
const Rgba kWhite{255, 255, 255, 255};

// A 20 x 10 picture: a red sprite on its left half, a white one on its right.
struct Art {
    std::shared_ptr<ui::SpritePicture> picture =
        windowtest::MakePicture(20, 10, [](int x, int) { return x < 10 ? kRed : kWhite; });
    ui::SpritePtr red = windowtest::MakeSprite(picture, {0, 0, 10, 10});
    ui::SpritePtr white = windowtest::MakeSprite(picture, {10, 0, 10, 10});
};

// A 100 x 50 box: a red body filling its left half, a white lamp (drawn on top, order 1) of 20 x 20
// at (25, 0) that bobs 10 units up and down every 2 s of "Work"; a part without a picture.
void AddData(const Art& art) {
    ui::SkeletonData data;
    data.name = "machine";
    data.size = {100, 50};
    ui::SkeletonPart lamp;
    lamp.sprite = art.white;
    lamp.at = {25, 0};
    lamp.size = {20, 20};
    lamp.order = 1;
    lamp.motions["Work"] = ui::SkeletonMotion{{0, 10}, 0.0f, 2.0f, 0.0f};
    ui::SkeletonPart body;
    body.sprite = art.red;
    body.at = {-25, 0};
    body.size = {50, 50};
    ui::SkeletonPart bare;
    bare.sprite = std::make_shared<ui::Sprite>();
    bare.at = {25, 0};
    bare.size = {50, 50};
    data.parts = {body, bare, lamp};
    ui::SkeletonLibrary::Add({data});
}

struct Sample {
    const char* what;
    int x, y;
    Rgba expected;
};

void Expect(const pictures::Picture& shot, const std::vector<Sample>& samples, const char* when) {
    for (const auto& s : samples)
        EXPECT_TRUE(Near(At(shot, s.x, s.y), s.expected)) << when << ": " << s.what << " at " << s.x << "," << s.y;
}

TEST(SkeletonDrawing, AUiPictureFitsItsBoxIntoItsRectangleTintedAndMoving) {
    windowtest::Screen screen;
    Art art;
    AddData(art);
    // A 200 x 200 rectangle at (0, 50): the 100 x 50 box grows twice, to 200 x 100, centred: y 100..200.
    auto* rect = screen.Place("picture", 0, 50, 200, 200);
    auto* picture = rect->GetGameObject()->AddComponent<ui::SkeletonPicture>();
    picture->skeletonDataName = "machine";
    picture->startingAnimation = "Work";
    picture->Initialize(true);
    picture->color = {1, 1, 1, 1};
    const auto still = screen.Frame();
    windowtest::Keep(still, "skeleton_ui");
    Expect(still,
           {{"body", 50, 150, kRed},
            {"lamp over the part without a picture", 150, 150, kWhite},
            {"nothing where the bare part is", 180, 150, kBlack},
            {"nothing above the box", 50, 95, kBlack},
            {"nothing below the box", 50, 205, kBlack}},
           "at the start");
    EXPECT_EQ(Ink(still, 0, 0, 200, 99, kBlack), 0);

    // Half a second on, the lamp is 10 units (20 pixels) up.
    for (int i = 0; i < 29; ++i) screen.Frame();
    const auto up = screen.Frame();
    Expect(up, {{"lamp moved up", 150, 125, kWhite}, {"lamp left its place", 150, 165, kBlack}}, "half a second on");

    picture->color = {0, 0, 1, 1};  // white tinted blue; red tinted blue is black
    const auto tinted = screen.Frame();
    Expect(tinted, {{"tinted lamp", 150, 125, Rgba{0, 0, 255, 255}}, {"tinted body", 50, 150, Rgba{0, 0, 30, 255}}},
           "tinted");

    // Cleared, or disabled, it shows nothing.
    picture->SetEnabled(false);
    EXPECT_EQ(Ink(screen.Frame(), 0, 0, 200, 300, kBlack), 0);
    picture->SetEnabled(true);
    picture->Clear();
    EXPECT_EQ(Ink(screen.Frame(), 0, 0, 200, 300, kBlack), 0);
}

TEST(SkeletonDrawing, AWorldSkeletonStandsAtItsObjectInTheSpritesDrawOrder) {
    windowtest::Screen screen;
    Art art;
    AddData(art);
    // 100 pixels per unit, (0, 0) at pixel (100, 150).
    auto* cam = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
    cam->SetOrthographicSize(1.5f);
    cam->backgroundColor = {0, 0, 0, 1};
    auto* object = engine::GameObject::Create("machine");
    object->SetPosition({0, 0, 0});
    object->SetLocalScale({0.01f, 0.01f, 1});  // the box is 1 x 0.5 units: pixels 50..150, 125..175
    auto* skeleton = object->AddComponent<render2d::SkeletonAnimation>();
    skeleton->DefineAnimation("Work", 2.0f);
    skeleton->skeletonDataName = "machine";
    skeleton->sortingOrder = 5;
    // A blue sprite over the body's left side, below the skeleton's order, and one over its right, above.
    const ui::SpritePtr blue = windowtest::MakeSprite(windowtest::MakePicture(10, 10, [](int, int) { return kBlue; }), {0, 0, 10, 10});
    // Each 20 pixels square, pixels y 135..155.
    for (auto [x, order] : {std::pair{-0.35f, 4}, std::pair{0.25f, 6}}) {
        auto* go = engine::GameObject::Create("sprite");
        go->SetPosition({x, 0.05f, 0});
        go->SetLocalScale({2, 2, 1});  // 0.2 units square
        auto* r = go->AddComponent<render2d::SpriteRenderer>();
        r->sprite = blue;
        r->sortingOrder = order;
    }
    const auto still = screen.Frame();
    windowtest::Keep(still, "skeleton_world");
    Expect(still,
           {{"body", 75, 165, kRed},
            {"body over the lower sprite", 65, 145, kRed},
            {"upper sprite over the lamp", 125, 145, kBlue},
            {"lamp at rest with no track", 125, 158, kWhite},
            {"nothing where the bare part is", 145, 165, kBlack},
            {"nothing left of the box", 45, 160, kBlack}},
           "no track");

    // With "Work" half a second in, the lamp (pixels y 140..160 at rest) stands 10 pixels higher.
    skeleton->SetAnimation(0, "Work", true);
    for (int i = 0; i < 29; ++i) screen.Frame();
    const auto up = screen.Frame();
    Expect(up, {{"lamp moved up", 125, 132, kWhite}, {"lamp left its lower edge", 125, 158, kBlack}}, "working");

    skeleton->skeleton.SetColor({0, 0, 1, 1});
    Expect(screen.Frame(), {{"tinted lamp", 125, 132, Rgba{0, 0, 255, 255}}, {"tinted body", 75, 165, Rgba{0, 0, 30, 255}}},
           "tinted");

    // Without a name, or disabled, the object draws nothing.
    skeleton->skeleton.SetColor({1, 1, 1, 1});
    skeleton->skeletonDataName.clear();
    EXPECT_TRUE(Near(At(screen.Frame(), 75, 165), kBlack));
    skeleton->skeletonDataName = "machine";
    skeleton->SetEnabled(false);
    EXPECT_TRUE(Near(At(screen.Frame(), 75, 165), kBlack));
}

}  // namespace

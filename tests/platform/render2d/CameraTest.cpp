/*
 * Checks how an orthographic camera maps between screen pixels and world units, and which camera
 * is picked as the main one. The two mapping tests set the static screen size before they ask
 * anything, because the aspect and the view's width come from it. World points then follow from
 * the object's position and the orthographic size.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/render2d/Camera.h"

namespace {

TEST(Camera, ScreenAndWorldPointsRoundTripThroughTheViewRectangle) {
    engine::Engine engine;
    engine::Screen::SetSize(1080, 1920);
    auto* obj = engine::GameObject::Create("cam");
    obj->SetPosition({10.0f, -20.0f, -10.0f});
    auto* cam = obj->AddComponent<render2d::Camera>();
    // The size is half the view's height: 960 gives 1920 units high and 1920 * 0.5625 = 1080 wide,
    // so here one pixel is one unit.
    cam->SetOrthographicSize(960.0f);
    EXPECT_FLOAT_EQ(cam->Aspect(), 0.5625f);
    EXPECT_FLOAT_EQ(cam->ViewSize().x, 1080.0f);
    const auto centre = cam->ScreenToWorldPoint({540.0f, 960.0f, 0.0f});
    EXPECT_FLOAT_EQ(centre.x, 10.0f);
    EXPECT_FLOAT_EQ(centre.y, -20.0f);
    const auto corner = cam->ScreenToWorldPoint({0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(corner.x, 10.0f - 540.0f);
    EXPECT_FLOAT_EQ(corner.y, -20.0f - 960.0f);
    const auto back = cam->WorldToScreenPoint(corner);
    EXPECT_NEAR(back.x, 0.0f, 1e-3f);
    EXPECT_NEAR(back.y, 0.0f, 1e-3f);
}

TEST(Camera, ServesTheOrthographicInterfaceFromWhereItStandsNow) {
    engine::Engine engine;
    engine::Screen::SetSize(1080, 2160);
    auto* obj = engine::GameObject::Create("cam");
    auto* cam = obj->AddComponent<render2d::Camera>();
    cam->SetOrthographicSize(960.0f);
    const render2d::IOrthographicCamera& view = *cam;
    EXPECT_FLOAT_EQ(view.Aspect(), 0.5f);
    EXPECT_FLOAT_EQ(view.OrthographicSize(), 960.0f);
    EXPECT_FLOAT_EQ(view.Forward().z, 1.0f);
    obj->SetPosition({480.0f, 1000.0f, -20.0f});  // a camera that moved keeps mapping from its new place
    // The view is 1920 high and 960 wide, so the top right pixel lies at 480 + 480 and 1000 + 960.
    // The z of 5 passed in does not show in the result.
    const auto top = view.ScreenToWorldPoint({1080.0f, 2160.0f, 5.0f});
    EXPECT_FLOAT_EQ(top.x, 960.0f);
    EXPECT_FLOAT_EQ(top.y, 1960.0f);
    EXPECT_FLOAT_EQ(top.z, 0.0f);
    const auto back = view.WorldToScreenPoint(top);
    EXPECT_NEAR(back.x, 1080.0f, 1e-2f);
    EXPECT_NEAR(back.y, 2160.0f, 1e-2f);
}

TEST(Camera, MainIsTheLowestDepthEnabledCameraAndForgetsDestroyedOnes) {
    engine::Engine engine;
    auto* a = engine::GameObject::Create("a")->AddComponent<render2d::Camera>();
    auto* b = engine::GameObject::Create("b")->AddComponent<render2d::Camera>();
    b->depth = -1;
    EXPECT_EQ(render2d::Camera::Main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(render2d::Camera::Main(), a);
    engine::DestroyImmediate(a->GetGameObject());
    EXPECT_EQ(render2d::Camera::Main(), nullptr);
    // With a screen of 0 by 0 the aspect must come out as 0, not as the NaN that 0 / 0 gives.
    engine::Screen::SetSize(0, 0);
    b->SetEnabled(true);
    EXPECT_FLOAT_EQ(b->Aspect(), 0.0f);
}

}  // namespace

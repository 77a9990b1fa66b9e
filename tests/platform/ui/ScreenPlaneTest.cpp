/*
 * Checks how a screen point becomes a world point on a rectangle's plane: unchanged when no
 * mapping is given, otherwise through the caller's mapping. A null rectangle is refused.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/ScreenPlane.h"
#include "platform/ui/UiFactory.h"

namespace {

TEST(ScreenPointToRectPlane, AnOverlayCanvasMapsTheScreenPointAndACameraItsOwnWay) {
    engine::Engine engine;
    engine::Screen::SetSize(1080, 1920);
    auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
    auto* rect = ui::CreateRect("Panel", canvas, {200, 100}, {50, 40});
    engine.Tick(0.016);

    // Starts at a value no case expects, so a call that returned true without writing the result
    // would be noticed.
    engine::Vector2 world{-1, -1};
    ASSERT_TRUE(ui::ScreenPointToRectPlane(rect, {123, 456}, {}, world));
    EXPECT_EQ(world, (engine::Vector2{123, 456}));
    rect->SetWorldPosition(world);
    EXPECT_NEAR(rect->WorldPosition().x, 123, 1e-3);
    EXPECT_NEAR(rect->WorldPosition().y, 456, 1e-3);

    // A camera's own mapping: half the pixels, shifted.
    const ui::ScreenToWorld camera = [](engine::Vector3 p) { return engine::Vector3{p.x / 2 + 10, p.y / 2 - 10, p.z}; };
    // 100 / 2 + 10 = 60 and 200 / 2 - 10 = 90.
    ASSERT_TRUE(ui::ScreenPointToRectPlane(rect, {100, 200}, camera, world));
    EXPECT_EQ(world, (engine::Vector2{60, 90}));
    EXPECT_FALSE(ui::ScreenPointToRectPlane(nullptr, {1, 1}, {}, world));
}

}  // namespace

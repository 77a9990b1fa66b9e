/*
 * Checks that a material's main colour is one value whether reached by name or through its field,
 * and that another named colour is stored without touching it.
 */
#include <gtest/gtest.h>

#include "platform/render2d/Material.h"

namespace {

TEST(MaterialColor, TheMainColourIsTheTintAndOtherNamesAreKeptApart) {
    render2d::Material material("m");
    EXPECT_EQ(material.GetColor("_Color"), engine::Color::White());
    material.SetColor("_Color", {1.0f, 0.85f, 0.5f, 1.0f});
    EXPECT_EQ(material.color, (engine::Color{1.0f, 0.85f, 0.5f, 1.0f}));
    EXPECT_EQ(material.GetColor(render2d::Material::kMainColor), material.color);
    material.SetColor("_EmissionColor", engine::Color::Black());
    EXPECT_EQ(material.GetColor("_EmissionColor"), engine::Color::Black());
    EXPECT_EQ(material.color, (engine::Color{1.0f, 0.85f, 0.5f, 1.0f}));
    // A copy is independent.
    render2d::Material copy = material;
    // Written after the copy was made, so the original must still hold 0.85 and 0.5.
    copy.SetColor("_Color", engine::Color::White());
    EXPECT_NE(material.color, copy.color);
}

}  // namespace

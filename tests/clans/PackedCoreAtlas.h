#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"
#include "platform/pictures/Png.h"
#include "platform/ui/Graphics.h"
#include "platform/window/Presenter.h"

// The "core" clans sheet as the bundler packs it ("clans.png" at scale 2 in artDir), for the
// offscreen drawings of the clans screens.
namespace clansscreenstest {

inline std::shared_ptr<Korvel::Dodevirur::EditableAtlas> PackedCoreAtlas(const std::string& artDir) {
    using Json = nlohmann::ordered_json;
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    std::ifstream png(artDir + "/clans.png", std::ios::binary);
    if (!png) return nullptr;  // no sheet there: the drawings skip
    std::ostringstream bytes;
    bytes << png.rdbuf();
    const Json sheet = Json::parse(std::ifstream(std::string(DELVMAR_SOURCE_DIR) + "/assets/atlases/core/clans.sprites.json"));
    auto picture = std::make_shared<ui::SpritePicture>();
    picture->name = "clans";
    picture->width = sheet["width"].get<int>() * 2;
    picture->height = sheet["height"].get<int>() * 2;
    picture->encoded = std::make_shared<const std::string>(bytes.str());
    for (const auto& entry : sheet["sprites"]) {
        if (!entry.is_object()) continue;
        auto sprite = std::make_shared<ui::Sprite>();
        sprite->name = entry["name"].get<std::string>();
        const auto& r = entry["rect"];
        sprite->rect = {r[0].get<float>() * 2, r[1].get<float>() * 2, r[2].get<float>() * 2, r[3].get<float>() * 2};
        if (entry.contains("border")) {
            const auto& b = entry["border"];
            sprite->border = {b[0].get<float>() * 2, b[1].get<float>() * 2, b[2].get<float>() * 2, b[3].get<float>() * 2};
        }
        sprite->pixelsPerUnit = 100;
        sprite->picture = picture;
        atlas->AddSprite(sprite);
    }
    return atlas;
}

// A colour the drawing must have at a place given as fractions of its width and height, so the
// check holds at any window size.
struct PixelProbe {
    const char* what;
    float x, y;
    uint32_t rgb;  // 0xRRGGBB
};

// Reads the last drawn frame and checks each probe within a small tolerance per channel (the
// scaled sprites blend their edges).
inline void ExpectPixels(const window::Presenter& presenter, const std::vector<PixelProbe>& probes, int tolerance = 16) {
    pictures::Picture frame;
    ASSERT_TRUE(presenter.ReadPixels(frame));
    ASSERT_GT(frame.width, 0);
    ASSERT_GT(frame.height, 0);
    for (const PixelProbe& probe : probes) {
        const int x = static_cast<int>(std::lround(probe.x * static_cast<float>(frame.width)));
        const int y = static_cast<int>(std::lround(probe.y * static_cast<float>(frame.height)));
        ASSERT_TRUE(x >= 0 && x < frame.width && y >= 0 && y < frame.height) << probe.what;
        const uint8_t* px = frame.At(x, y);
        const int want[3] = {static_cast<int>(probe.rgb >> 16 & 0xFF), static_cast<int>(probe.rgb >> 8 & 0xFF),
                             static_cast<int>(probe.rgb & 0xFF)};
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(px[c] - want[c]) <= tolerance;
        char seen[8];
        std::snprintf(seen, sizeof seen, "%02X%02X%02X", px[0], px[1], px[2]);
        EXPECT_TRUE(close) << probe.what << " at (" << x << ", " << y << ") is " << seen;
    }
}

// A probe at a point of the 540 x 960 drawing the default window makes.
constexpr PixelProbe At540(const char* what, int x, int y, uint32_t rgb) {
    return PixelProbe{what, static_cast<float>(x) / 540.0f, static_cast<float>(y) / 960.0f, rgb};
}

// An environment variable's value; none when unset or empty.
inline const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace clansscreenstest

#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/pictures/Png.h"
#include "platform/ui/UiFactory.h"
#include "platform/window/Presenter.h"

namespace windowtest {

struct Rgba {
    int r, g, b, a;
};

// An atlas picture whose pixel colours come from `paint(x, y)`.
template <class Paint>
std::shared_ptr<ui::SpritePicture> MakePicture(int width, int height, Paint paint) {
    pictures::Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = paint(x, y);
            uint8_t* o = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            o[0] = static_cast<uint8_t>(c.r);
            o[1] = static_cast<uint8_t>(c.g);
            o[2] = static_cast<uint8_t>(c.b);
            o[3] = static_cast<uint8_t>(c.a);
        }
    auto picture = std::make_shared<ui::SpritePicture>();
    picture->name = "test.png";
    picture->width = width;
    picture->height = height;
    std::string png, error;
    pictures::EncodePng(p, png, error);
    picture->encoded = std::make_shared<const std::string>(std::move(png));
    return picture;
}

inline ui::SpritePtr MakeSprite(std::shared_ptr<const ui::SpritePicture> picture, engine::Rect rect,
                                ui::SpriteBorder border = {}) {
    auto s = std::make_shared<ui::Sprite>();
    s->name = "sprite";
    s->rect = rect;
    s->border = border;
    s->picture = std::move(picture);
    return s;
}

// A pixel of a screenshot, from its top-left corner.
inline Rgba At(const pictures::Picture& p, int x, int y) {
    const uint8_t* c = p.At(x, y);
    return {c[0], c[1], c[2], c[3]};
}

inline bool Near(Rgba a, Rgba b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A screen of a single colour shows nothing.
inline bool IsFlat(const pictures::Picture& p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!Near(At(p, x, y), At(p, 0, 0), 0)) return false;
    return true;
}

// Pixels in [x0, x1) x [y0, y1) that differ from `background`.
inline int Ink(const pictures::Picture& p, int x0, int y0, int x1, int y1, Rgba background) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
            if (!Near(At(p, x, y), background, 2)) ++n;
    return n;
}

// Writes a screenshot into <build>/screens/<name>.png for a person to look at.
inline void Keep(const pictures::Picture& p, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(DELVMAR_BINARY_DIR) / "screens";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string png, error;
    if (!pictures::EncodePng(p, png, error)) return;
    std::ofstream(dir / (name + ".png"), std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
}

// Pixels in which two pictures differ; all of them when their sizes differ.
inline size_t Differing(const pictures::Picture& a, const pictures::Picture& b) {
    if (a.width != b.width || a.height != b.height) return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) n += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    return n;
}

// An offscreen presenter of that size (a test cannot go on without it).
inline std::unique_ptr<window::Presenter> MakePresenter(int width, int height) {
    window::PresenterOptions o;
    o.width = width;
    o.height = height;
    std::string error;
    auto presenter = window::Presenter::Create(o, error);
    if (!presenter) std::abort();
    return presenter;
}

// An engine with an offscreen presenter of the given size and a canvas of that size (scale 1).
struct Screen {
    engine::Engine engine;
    std::unique_ptr<window::Presenter> presenter;
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;

    explicit Screen(int width = 200, int height = 300) : presenter(MakePresenter(width, height)) {
        canvas = ui::CreateCanvas("Canvas", {static_cast<float>(width), static_cast<float>(height)});
        root = canvas->GetComponent<ui::RectTransform>();
    }
    // One frame, drawn and read back.
    pictures::Picture Frame() {
        engine.Tick(1.0 / 60.0);
        presenter->Draw();
        pictures::Picture p;
        presenter->ReadPixels(p);
        return p;
    }
    // A rectangle placed by its top-left corner in screen pixels (from the top).
    ui::RectTransform* Place(const std::string& name, int x, int y, int w, int h, ui::RectTransform* parent = nullptr) {
        auto* r = ui::CreateRect(name, parent ? parent : root, {static_cast<float>(w), static_cast<float>(h)});
        r->SetAnchors({0, 1}, {0, 1});
        r->SetPivot({0, 1});
        r->SetAnchoredPosition({static_cast<float>(x), -static_cast<float>(y)});
        return r;
    }
};

}  // namespace windowtest

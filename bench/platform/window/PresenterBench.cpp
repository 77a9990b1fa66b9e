// A screen of 200 images and 50 unchanged texts drawn by the presenter with the software renderer,
// against the floor: a bare loop of the same SDL draw calls on the same textures, timed in the
// same run. The presenter may cost at most 1.5 times the floor (checked in Release builds).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "platform/engine/Engine.h"
#include "platform/pictures/Png.h"
#include "platform/ui/UiFactory.h"
#include "platform/window/Presenter.h"

namespace {

constexpr int kWidth = 540, kHeight = 960, kImages = 200, kTexts = 50;
constexpr double kAllowedRatio = 1.5;

pictures::Picture AtlasPixels() {
    pictures::Picture p;
    p.width = p.height = 256;
    p.rgba.resize(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* o = &p.rgba[(static_cast<size_t>(y) * 256 + x) * 4];
            o[0] = static_cast<uint8_t>(x);
            o[1] = static_cast<uint8_t>(y);
            o[2] = static_cast<uint8_t>(x ^ y);
            o[3] = (x % 64 < 4 || y % 64 < 4) ? 128 : 255;
        }
    return p;
}

std::string TextOf(int i) { return "Item " + std::to_string(i); }

struct PresenterScreen {
    engine::Engine engine;
    std::unique_ptr<window::Presenter> presenter;

    PresenterScreen() {
        window::PresenterOptions o;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        presenter = window::Presenter::Create(o, error);
        auto picture = std::make_shared<ui::SpritePicture>();
        picture->width = picture->height = 256;
        std::string png;
        pictures::EncodePng(AtlasPixels(), png, error);
        picture->encoded = std::make_shared<const std::string>(png);
        auto* root = ui::CreateCanvas("Canvas", {kWidth, kHeight})->GetComponent<ui::RectTransform>();
        for (int i = 0; i < kImages; ++i) {
            auto sprite = std::make_shared<ui::Sprite>();
            sprite->rect = {static_cast<float>(i % 4) * 64, static_cast<float>(i / 4 % 4) * 64, 64, 64};
            sprite->picture = picture;
            auto* rect = ui::CreateRect("image", root, {40, 40});
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            rect->SetAnchoredPosition({static_cast<float>(i % 12) * 44.0f, -static_cast<float>(i / 12) * 44.0f});
            ui::AddImage(rect, {1, 1, 1, 0.9f})->sprite = sprite;
        }
        for (int i = 0; i < kTexts; ++i) {
            auto* rect = ui::CreateRect("text", root, {100, 20});
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            rect->SetAnchoredPosition({static_cast<float>(i % 5) * 108.0f, -760.0f - static_cast<float>(i / 5) * 20.0f});
            auto* text = rect->GetGameObject()->AddComponent<ui::Text>();
            text->text = TextOf(i);
            text->fontSize = 16;
        }
        engine.Tick(1.0 / 60.0);  // the UI pass places everything
        presenter->Draw();        // the texts are laid out once
    }
};

// The same calls with nothing around them: one atlas texture, 200 copies, 50 clipped text copies.
struct BareScreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* atlas = nullptr;
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_FRect> textBoxes;
    pictures::Picture pixels = AtlasPixels();

    BareScreen() {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), 256, 256, 32, 256 * 4, SDL_PIXELFORMAT_RGBA32);
        atlas = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        TTF_Font* font = TTF_OpenFont(window::DefaultFontFile().c_str(), 16);
        for (int i = 0; i < kTexts; ++i) {
            SDL_Surface* t = TTF_RenderUTF8_Blended_Wrapped(font, TextOf(i).c_str(), {255, 255, 255, 255}, 100);
            texts.push_back(SDL_CreateTextureFromSurface(renderer, t));
            textBoxes.push_back({static_cast<float>(i % 5) * 108.0f, 760.0f + static_cast<float>(i / 5) * 20.0f,
                                 static_cast<float>(t->w), static_cast<float>(t->h)});
            SDL_FreeSurface(t);
        }
        TTF_CloseFont(font);
    }
    ~BareScreen() {
        for (auto* t : texts) SDL_DestroyTexture(t);
        SDL_DestroyTexture(atlas);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw() {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_SetTextureColorMod(atlas, 255, 255, 255);
        SDL_SetTextureAlphaMod(atlas, 230);
        for (int i = 0; i < kImages; ++i) {
            const SDL_Rect src{i % 4 * 64, i / 4 % 4 * 64, 64, 64};
            const SDL_FRect dst{static_cast<float>(i % 12) * 44.0f, static_cast<float>(i / 12) * 44.0f, 40, 40};
            SDL_RenderCopyF(renderer, atlas, &src, &dst);
        }
        for (int i = 0; i < kTexts; ++i) {
            const SDL_FRect& box = textBoxes[static_cast<size_t>(i)];
            const SDL_Rect clip{static_cast<int>(box.x), static_cast<int>(box.y), 100, 20};
            SDL_RenderSetClipRect(renderer, &clip);
            SDL_SetTextureColorMod(texts[static_cast<size_t>(i)], 255, 255, 255);
            SDL_SetTextureAlphaMod(texts[static_cast<size_t>(i)], 255);
            SDL_RenderCopyF(renderer, texts[static_cast<size_t>(i)], nullptr, &box);
            SDL_RenderSetClipRect(renderer, nullptr);
        }
    }
};

// Interleaved samples of both sides, their ratio the median of back-to-back pairs: a loaded
// machine slows both sides of a pair alike.
void BM_PresenterAgainstBareLoop(benchmark::State& state) {
    PresenterScreen screen;  // starts SDL and its fonts for the bare screen too
    BareScreen bare;
    for (int i = 0; i < 3; ++i) {  // warm caches for both before anything is timed
        bare.Draw();
        screen.presenter->Draw();
    }
    int rendered = 0;
    benchsupport::CompareToFloor(
        state, kAllowedRatio, [&] { bare.Draw(); },
        [&] {
            screen.presenter->Draw();
            rendered += screen.presenter->LastFrame().textsRendered;
        });
    state.counters["texts_rendered"] = rendered;
    if (rendered != 0) benchsupport::Fail(state, "unchanged texts were laid out again");
}
BENCHMARK(BM_PresenterAgainstBareLoop)->Apply(benchsupport::Comparison);

}  // namespace

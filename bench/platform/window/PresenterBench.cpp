// A screen of 200 images and 50 unchanged texts drawn by the presenter with the software renderer,
// against the floor: a bare loop of the same SDL draw calls on the same textures, timed in the
// same run. The presenter may cost at most 1.5 times the floor (checked in Release builds).
// The game's frame: a tiled background, a tiled ground mesh, turned and scaled stones, sliced
// panels and texts, against bare SDL drawing the same list, standing still (the presenter keeps
// the world's layers; at most half the floor) and scrolling (everything drawn; at most 1.5 times).
// The presenter draws turned pictures straight into its surface and copies opaque parts from a
// texture of the surface's format, which SDL's own calls do not: a second floor does the same
// work that way (the same direct triangles, the same copies), and the presenter may cost at most
// 1.5 times that.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/pictures/Png.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/ui/UiFactory.h"
#include "platform/window/Presenter.h"
#include "platform/window/SoftCopies.h"
#include "platform/window/SoftTriangles.h"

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
// `direct`: the copies drawn straight into the surface, as the presenter does offscreen.
struct BareScreen {
    bool direct = false;
    std::vector<uint32_t> argb;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* atlas = nullptr;
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_FRect> textBoxes;
    pictures::Picture pixels = AtlasPixels();

    explicit BareScreen(bool directly = false) : direct(directly) {
        for (size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
            const uint8_t* c = &pixels.rgba[i];
            argb.push_back((uint32_t{c[3]} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]);
        }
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
        if (direct) SDL_RenderFlush(renderer);
        const window::soft::Target target{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, kWidth, kHeight,
                                          {0, 0, kWidth, kHeight}};
        for (int i = 0; i < kImages; ++i) {
            const SDL_Rect src{i % 4 * 64, i / 4 % 4 * 64, 64, 64};
            const SDL_FRect dst{static_cast<float>(i % 12) * 44.0f, static_cast<float>(i / 12) * 44.0f, 40, 40};
            if (direct) window::soft::BlitCopy(target, {argb.data(), 256, 256}, src, dst, {255, 255, 255, 230}, true);
            else SDL_RenderCopyF(renderer, atlas, &src, &dst);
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

// The same list against the plain code of the presenter's own way (the copies straight into the
// surface): what the presenter itself adds.
void BM_PresenterAgainstDirectLoop(benchmark::State& state) {
    PresenterScreen screen;
    BareScreen bare(true);
    for (int i = 0; i < 3; ++i) {
        bare.Draw();
        screen.presenter->Draw();
    }
    int copies = 0;
    benchsupport::CompareToFloor(
        state, kAllowedRatio, [&] { bare.Draw(); },
        [&] {
            screen.presenter->Draw();
            copies += screen.presenter->LastFrame().directCopies;
        });
    state.counters["direct_copies"] = copies;
    if (copies == 0) benchsupport::Fail(state, "the pictures were not copied straight into the surface");
}
BENCHMARK(BM_PresenterAgainstDirectLoop)->Apply(benchsupport::Comparison);

// The game's frame at 540 x 960, 100 pixels per world unit, (0, 0) at the screen's centre.
constexpr int kStones = 30, kPanels = 6, kGameTexts = 20, kStrips = 6;
constexpr float kStoneScale = 1.3f;
constexpr int kStripHeights[kStrips] = {7, 5, 3, 3, 5, 7};  // ground strips, in 90-pixel repeats
constexpr double kAllowedGameRatio = 1.5;

float StoneX(int i) { return static_cast<float>(i % 6) * 0.9f - 2.25f; }
float StoneY(int i) { return static_cast<float>(i / 6) * 1.5f - 3.0f; }
float StoneTurn(int i) { return static_cast<float>(i) * 17.0f; }

std::shared_ptr<ui::SpritePicture> AtlasPicture() {
    auto picture = std::make_shared<ui::SpritePicture>();
    picture->width = picture->height = 256;
    std::string png, error;
    pictures::EncodePng(AtlasPixels(), png, error);
    picture->encoded = std::make_shared<const std::string>(png);
    return picture;
}

ui::SpritePtr AtlasSprite(const std::shared_ptr<ui::SpritePicture>& picture, float x, ui::SpriteBorder border = {}) {
    auto sprite = std::make_shared<ui::Sprite>();
    sprite->rect = {x, 0, 64, 64};
    sprite->border = border;
    sprite->picture = picture;
    return sprite;
}

struct GameScreen {
    engine::Engine engine;
    std::unique_ptr<window::Presenter> presenter;
    engine::GameObject* background = nullptr;
    render2d::Material* ground = nullptr;
    int step = 0;

    // The mine while the drill digs: the background and the ground's texture scroll every frame,
    // so nothing of the world stands still.
    void Scroll() {
        ++step;
        background->SetPosition({0, static_cast<float>(step % 64) * 0.001f, 0});
        ground->offset = static_cast<float>(step % 90) / 90.0f;
    }

    GameScreen() {
        window::PresenterOptions o;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        presenter = window::Presenter::Create(o, error);
        auto picture = AtlasPicture();
        auto* camera = engine::GameObject::Create("camera")->AddComponent<render2d::Camera>();
        camera->SetOrthographicSize(4.8f);
        // The background: 64-pixel tiles over the screen, the last column cut.
        auto* back = engine::GameObject::Create("background")->AddComponent<render2d::SpriteRenderer>();
        back->sprite = AtlasSprite(picture, 0);
        back->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
        back->size = {5.4f, 9.6f};
        back->sortingOrder = 0;
        background = back->GetGameObject();
        // The ground: upright strips of 90-pixel repeats from the bottom.
        auto material = std::make_shared<render2d::Material>("ground");
        material->SetMainTexture(AtlasSprite(picture, 64));
        material->SetFloat("_TilingX", 6.0f);
        material->SetFloat("_TilingY", 9.6f / 0.9f);
        ground = material.get();
        auto mesh = std::make_shared<render2d::Mesh>();
        std::vector<engine::Vector3> vertices;
        std::vector<int32_t> triangles;
        std::vector<engine::Vector2> uv;
        for (int k = 0; k < kStrips; ++k) {
            const float x0 = -2.7f + static_cast<float>(k) * 0.9f, x1 = x0 + 0.9f;
            const float y0 = -4.8f, y1 = y0 + static_cast<float>(kStripHeights[k]) * 0.9f;
            const auto first = static_cast<int32_t>(vertices.size());
            for (const auto& c : {engine::Vector3{x0, y0, 0}, {x0, y1, 0}, {x1, y0, 0}, {x1, y1, 0}}) {
                vertices.push_back(c);
                uv.push_back({(c.x + 2.7f) / 5.4f, (c.y + 4.8f) / 9.6f});
            }
            for (int32_t i : {0, 1, 2, 2, 1, 3}) triangles.push_back(first + i);
        }
        mesh->SetVertices(vertices);
        mesh->SetTriangles(triangles);
        mesh->SetUV(uv);
        auto* ground = engine::GameObject::Create("ground");
        auto* groundRenderer = ground->AddComponent<render2d::MeshRenderer>();
        groundRenderer->SetMaterial(material);
        groundRenderer->sortingOrder = 10;
        ground->AddComponent<render2d::MeshFilter>()->mesh = mesh;
        // Stones, turned and scaled.
        auto stone = AtlasSprite(picture, 128);
        for (int i = 0; i < kStones; ++i) {
            auto* go = engine::GameObject::Create("stone");
            go->SetPosition({StoneX(i), StoneY(i), 0});
            go->SetLocalScale({kStoneScale, kStoneScale, 1});
            go->SetLocalRotationZ(StoneTurn(i));
            auto* r = go->AddComponent<render2d::SpriteRenderer>();
            r->sprite = stone;
            r->sortingOrder = 20;
        }
        // The HUD: sliced panels and texts.
        auto* root = ui::CreateCanvas("Canvas", {kWidth, kHeight})->GetComponent<ui::RectTransform>();
        auto panel = AtlasSprite(picture, 192, {16, 16, 16, 16});
        for (int i = 0; i < kPanels; ++i) {
            auto* rect = ui::CreateRect("panel", root, {400, 120});
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            rect->SetAnchoredPosition({70, -20.0f - static_cast<float>(i) * 150.0f});
            auto* image = ui::AddImage(rect, {1, 1, 1, 1});
            image->sprite = panel;
            image->type = ui::Image::Type::Sliced;
        }
        for (int i = 0; i < kGameTexts; ++i) {
            auto* rect = ui::CreateRect("text", root, {100, 20});
            rect->SetAnchors({0, 1}, {0, 1});
            rect->SetPivot({0, 1});
            rect->SetAnchoredPosition({static_cast<float>(i % 4) * 108.0f + 60.0f, -60.0f - static_cast<float>(i / 4) * 150.0f});
            auto* text = rect->GetGameObject()->AddComponent<ui::Text>();
            text->text = TextOf(i);
            text->fontSize = 16;
        }
        engine.Tick(1.0 / 60.0);
        presenter->Draw();
    }
};

// The same picture the plainest way: copies of the visible tiles, of the ground's repeats and of
// the panels' nine parts (blended where the picture shows through), two triangles per stone, the
// texts' copies clipped to their boxes.
// `direct`: the stones' triangles and the tiles', repeats' and panels' copies drawn straight into
// the surface (the opaque middles unblended), as the presenter does.
struct BareGameScreen {
    bool direct = false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* atlas = nullptr;
    std::vector<uint32_t> argb;
    std::vector<SDL_Texture*> texts;
    std::vector<SDL_FRect> textBoxes;
    std::vector<SDL_Vertex> stones;  // four corners each
    pictures::Picture pixels = AtlasPixels();

    explicit BareGameScreen(bool directly = false) : direct(directly) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.rgba.data(), 256, 256, 32, 256 * 4, SDL_PIXELFORMAT_RGBA32);
        atlas = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
        for (size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) {
            const uint8_t* c = &pixels.rgba[i];
            argb.push_back((uint32_t{c[3]} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2]);
        }
        TTF_Font* font = TTF_OpenFont(window::DefaultFontFile().c_str(), 16);
        for (int i = 0; i < kGameTexts; ++i) {
            SDL_Surface* t = TTF_RenderUTF8_Blended_Wrapped(font, TextOf(i).c_str(), {255, 255, 255, 255}, 100);
            texts.push_back(SDL_CreateTextureFromSurface(renderer, t));
            textBoxes.push_back({static_cast<float>(i % 4) * 108.0f + 60.0f, 60.0f + static_cast<float>(i / 4) * 150.0f,
                                 static_cast<float>(t->w), static_cast<float>(t->h)});
            SDL_FreeSurface(t);
        }
        TTF_CloseFont(font);
        const float half = 32.0f * kStoneScale;
        for (int i = 0; i < kStones; ++i) {
            const float a = StoneTurn(i) * 3.14159265f / 180.0f, c = std::cos(a), sn = std::sin(a);
            const float cx = 270.0f + StoneX(i) * 100.0f, cy = 480.0f - StoneY(i) * 100.0f;
            const float corners[4][4] = {{-half, -half, 0.5f, 0.25f}, {-half, half, 0.5f, 0.0f},
                                         {half, half, 0.75f, 0.0f}, {half, -half, 0.75f, 0.25f}};
            for (const auto& k : corners)
                stones.push_back({{cx + c * k[0] - sn * k[1], cy - (sn * k[0] + c * k[1])}, {255, 255, 255, 255}, {k[2], k[3]}});
        }
    }
    ~BareGameScreen() {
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
        SDL_SetTextureAlphaMod(atlas, 255);
        const window::soft::Target target{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, kWidth, kHeight,
                                          {0, 0, kWidth, kHeight}};
        const window::soft::Texels texels{argb.data(), 256, 256};
        // The tiles and repeats show through at their edges: blended.
        const auto copy = [&](const SDL_Rect& src, const SDL_Rect& dst, bool blend) {
            const SDL_FRect f{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                              static_cast<float>(dst.h)};
            if (!direct) SDL_RenderCopy(renderer, atlas, &src, &dst);
            else window::soft::BlitCopy(target, texels, src, f, {255, 255, 255, 255}, blend);
        };
        if (direct) SDL_RenderFlush(renderer);
        for (int y = kHeight - 64; y > -64; y -= 64)
            for (int x = 0; x < kWidth; x += 64) {
                const int w = std::min(64, kWidth - x);
                copy({0, 0, w, 64}, {x, y, w, 64}, true);
            }
        for (int k = 0; k < kStrips; ++k)
            for (int j = 0; j < kStripHeights[k]; ++j) copy({64, 0, 64, 64}, {k * 90, kHeight - (j + 1) * 90, 90, 90}, true);
        static const int fan[6] = {0, 1, 2, 0, 2, 3};
        if (direct) {
            for (int i = 0; i < kStones; ++i)
                for (int k = 0; k < 2; ++k) {
                    const SDL_Vertex* v = &stones[static_cast<size_t>(i) * 4];
                    const SDL_FPoint xy[3] = {v[0].position, v[fan[k * 3 + 1]].position, v[fan[k * 3 + 2]].position};
                    const SDL_FPoint uv[3] = {v[0].tex_coord, v[fan[k * 3 + 1]].tex_coord, v[fan[k * 3 + 2]].tex_coord};
                    window::soft::BlitTriangle(target, texels, xy, uv, {255, 255, 255, 255});
                }
        } else {
            for (int i = 0; i < kStones; ++i)
                SDL_RenderGeometry(renderer, atlas, &stones[static_cast<size_t>(i) * 4], 4, fan, 6);
        }
        for (int i = 0; i < kPanels; ++i) {
            const int px = 70, py = 20 + i * 150;
            const int xs[4] = {px, px + 16, px + 400 - 16, px + 400}, ys[4] = {py, py + 16, py + 120 - 16, py + 120};
            const int us[4] = {192, 208, 240, 256}, vs[4] = {0, 16, 48, 64};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    const SDL_Rect src{us[c], vs[r], us[c + 1] - us[c], vs[r + 1] - vs[r]};
                    const SDL_FRect dst{static_cast<float>(xs[c]), static_cast<float>(ys[r]),
                                        static_cast<float>(xs[c + 1] - xs[c]), static_cast<float>(ys[r + 1] - ys[r])};
                    // The middle is opaque: copied unblended, as the presenter may.
                    const bool middle = r == 1 && c == 1;
                    if (direct) {
                        window::soft::BlitCopy(target, texels, src, dst, {255, 255, 255, 255}, !middle);
                        continue;
                    }
                    if (middle) SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_NONE);
                    SDL_RenderCopyF(renderer, atlas, &src, &dst);
                    if (middle) SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
                }
        }
        for (int i = 0; i < kGameTexts; ++i) {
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

// Argument 0: nothing moves, the world's layers are kept and copied; argument 1: the mine digging,
// every layer drawn, as the floor draws them.
constexpr double kAllowedStillRatio = 0.5;

void BM_GameFrameAgainstBareLoop(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    GameScreen screen;
    BareGameScreen bare;
    for (int i = 0; i < 3; ++i) {
        bare.Draw();
        if (scrolling) screen.Scroll();
        screen.presenter->Draw();
    }
    int rendered = 0, kept = 0;
    benchsupport::CompareToFloor(
        state, scrolling ? kAllowedGameRatio : kAllowedStillRatio, [&] { bare.Draw(); },
        [&] {
            if (scrolling) screen.Scroll();
            screen.presenter->Draw();
            rendered += screen.presenter->LastFrame().textsRendered;
            kept += screen.presenter->LastFrame().worldItemsKept;
        });
    state.counters["world_items_kept"] = kept;
    if (rendered != 0) benchsupport::Fail(state, "unchanged texts were laid out again");
    if (scrolling && kept != 0) benchsupport::Fail(state, "a scrolling world was kept");
    if (!scrolling && kept == 0) benchsupport::Fail(state, "a still world was drawn again");
}
BENCHMARK(BM_GameFrameAgainstBareLoop)->Arg(0)->Arg(1)->Apply(benchsupport::Comparison);

// The digging mine against the plain code of the presenter's own way of drawing it: what the
// presenter itself adds (finding, describing, clipping and ordering what it draws).
void BM_GameFrameAgainstDirectLoop(benchmark::State& state) {
    GameScreen screen;
    BareGameScreen bare(true);
    for (int i = 0; i < 3; ++i) {
        bare.Draw();
        screen.Scroll();
        screen.presenter->Draw();
    }
    int direct = 0, copies = 0;
    benchsupport::CompareToFloor(
        state, kAllowedGameRatio, [&] { bare.Draw(); },
        [&] {
            screen.Scroll();
            screen.presenter->Draw();
            direct += screen.presenter->LastFrame().directTriangles;
            copies += screen.presenter->LastFrame().directCopies;
        });
    state.counters["direct_triangles"] = direct;
    state.counters["direct_copies"] = copies;
    if (direct == 0) benchsupport::Fail(state, "the stones were not drawn straight into the surface");
    if (copies == 0) benchsupport::Fail(state, "the tiles and panels were not copied straight into the surface");
}
BENCHMARK(BM_GameFrameAgainstDirectLoop)->Apply(benchsupport::Comparison);

}  // namespace

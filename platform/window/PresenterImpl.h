#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/ParticleSystem.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/render2d/TextMesh.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SkeletonPicture.h"
#include "platform/window/Presenter.h"
#include "platform/window/SoftTriangles.h"

namespace window {

// A quad of a picture: its source rectangle in texture pixels and where it lands in the element's
// local space (y up).
struct Quad {
    float sx0, sy0, sx1, sy1;  // texture, y down
    float lx0, ly0, lx1, ly1;  // local, y up; (lx0, ly0) meets (sx0, sy1)
};

// A mesh corner on its way to the screen: world position and texture position in repeats.
struct MeshCorner {
    float x, y, u, v;
};

// One thing of the 2D world in draw order.
struct WorldItem {
    enum class Kind { Sprite, Skeleton, Mesh, Text, Particles };
    int layer, order;
    Kind kind;
    const void* what;
};

// The world's bottom layers that stood still are drawn once into a texture and copied from it
// while they stay so: the background, the ground and what lies on them. Each item is described by
// the words of everything its pixels depend on; equal words, equal pixels.
struct StillLayers {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::vector<uint64_t> words;  // of the items it holds, the screen's own first
    size_t items = 0;             // entries held, the screen's own included
    int images = 0;               // what drawing them counted
};

// Items' descriptions end to end: entry i is words [ends[i - 1], ends[i]).
struct WorldKey {
    std::vector<uint64_t> words;
    std::vector<size_t> ends;
    void Clear() {
        words.clear();
        ends.clear();
    }
    size_t Begin(size_t i) const { return i == 0 ? 0 : ends[i - 1]; }
    bool SameEntry(const WorldKey& other, size_t i) const;
};

struct Presenter::Impl {
    PresenterOptions options;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen target
    SDL_Renderer* renderer = nullptr;
    std::string fontData;
    std::map<int, TTF_Font*> fonts;  // by pixel size
    int width = 0;
    int height = 0;

    struct PictureEntry {
        std::weak_ptr<const ui::SpritePicture> picture;
        SDL_Texture* texture = nullptr;  // null: could not be decoded (logged once)
        // Pixels that are not fully opaque, counted along each row up to each pixel (one more
        // column): a part is answered with two reads a row.
        std::vector<uint16_t> seeThrough;
        int width = 0, height = 0;
        // For an offscreen target: the picture as a texture of the target's own format, whose
        // unblended copies are plain row copies, and its ARGB words, which the direct triangles
        // and copies read.
        SDL_Texture* sameFormat = nullptr;
        std::vector<uint32_t> argb;
    };
    std::map<const ui::SpritePicture*, PictureEntry> pictures;
    std::unordered_map<const SDL_Texture*, PictureEntry*> pictureOfTexture;
    bool directTriangles = true;
    bool directCopies = true;

    struct TextEntry {
        engine::Ref<engine::Component> owner;  // a canvas text or a world text
        std::string text;
        int pixelSize = 0;
        int wrapWidth = 0;  // 0: lines break only at line feeds
        int column = 0;     // 0 left, 1 centre, 2 right
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t usedFrame = 0;
    };
    std::map<const engine::Component*, TextEntry> texts;
    uint64_t frame = 0;

    std::vector<SDL_FPoint> screenPoints;  // a polygon's corners in pixels, kept between calls
    std::vector<Quad> particleQuad;  // kept between frames: drawing particles takes no memory
    std::vector<Quad> skeletonQuad;  // the same for skeleton parts
    std::vector<ui::SkeletonPose> skeletonPoses;

    std::vector<WorldItem> worldItems;  // kept between frames, as the keys below
    WorldKey worldKey, lastWorldKey;
    StillLayers still;
    bool stillLayersOn = true;

    // The canvas picture that paints the whole screen over everything drawn before it; until it is
    // reached nothing is drawn.
    const ui::Graphic* cover = nullptr;
    bool covered = false;  // this frame had one

    std::vector<SDL_Rect> clips;  // the mask stack, in renderer pixels
    FrameStats stats;

    bool mouseDown = false;
    int mouseX = 0, mouseY = 0;  // the last position the mouse was seen at
    bool focusLost = false;

    SDL_AudioDeviceID audioDevice = 0;  // 0: muted
    int audioRate = 48000;
    std::vector<float> audioBuffer;

    ~Impl();

    // Drawing (Drawing.cpp).
    void DrawFrame();
    void DrawWorld();
    void DrawWorldItem(const WorldItem& item, const ui::Affine2& cameraToPixels);
    // Appends what the item's pixels depend on; false for what moves on its own (skeletons,
    // particles in flight, texts) and so ends the layers that can be kept.
    bool DescribeWorldItem(const WorldItem& item, std::vector<uint64_t>& words) const;
    // How many of this frame's leading entries the kept texture can show, drawing it again first
    // when those entries stood still since the last frame but it holds others.
    size_t ShowStillLayers(const ui::Affine2& cameraToPixels, SDL_Color back);
    void DropStillLayers();
    // The world's tiled sprites and meshes (WorldDrawing.cpp).
    void DrawTiledSprite(const render2d::SpriteRenderer& renderer, const ui::Affine2& objectToPixels);
    void DrawMesh(const render2d::MeshRenderer& renderer, const ui::Affine2& cameraToPixels);
    void DrawSprite(const render2d::SpriteRenderer& renderer, const ui::Affine2& cameraToPixels);
    void DrawTextMesh(const render2d::TextMesh& text, const ui::Affine2& cameraToPixels);
    bool CopyCell(const std::vector<MeshCorner>& cell, float ku, float kv, const ui::Sprite& sprite, SDL_Texture* texture,
                  const ui::Affine2& cameraToPixels, SDL_Color color);
    void DrawParticles(const render2d::ParticleSystem& system, const ui::Affine2& cameraToPixels);
    // Skeleton pictures (SkeletonDrawing.cpp): `toPixels` maps the skeleton's units to pixels.
    void DrawSkeleton(const ui::SkeletonData& data, std::string_view animation, float time, const ui::Affine2& toPixels,
                      engine::Color tint);
    void DrawSkeletonPicture(const ui::SkeletonPicture& picture, const ui::RectTransform& rect);
    void DrawWorldSkeleton(const render2d::SkeletonAnimation& skeleton, const ui::Affine2& cameraToPixels);
    void DrawNode(engine::GameObject* object);
    // The last picture in the canvases' draw order that sets every pixel of the screen whatever
    // lies below it: an opaque upright plain fill or opaque picture part outside any mask.
    const ui::Graphic* FindCover();
    void FindCoverIn(engine::GameObject* object, const ui::Graphic*& found);
    bool Covers(const ui::Image& image, const ui::RectTransform& rect);
    void DrawImage(const ui::Image& image, const ui::RectTransform& rect);
    void DrawText(const ui::Text& text, const ui::RectTransform& rect);
    // The white picture of a text, laid out again only when it changed; null when it cannot be.
    const TextEntry* CachedText(const engine::Component& owner, const std::string& text, int pixelSize, int wrapWidth,
                                int column);
    SDL_Texture* TextureOf(const ui::Sprite& sprite);
    TTF_Font* Font(int pixelSize);
    // Whether every pixel of the texture's part is opaque: a copy of it in full colour then needs
    // no blending, which gives the same pixels for less.
    bool Opaque(SDL_Texture* texture, const SDL_Rect& src);
    // A copy of a picture's part, blended only where it shows through.
    void CopyPart(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color);
    void DrawQuads(SDL_Texture* texture, const std::vector<Quad>& quads, const ui::Affine2& toScreen, SDL_Color color);
    void DrawPolygon(SDL_Texture* texture, const std::vector<SDL_FPoint>& local, const std::vector<SDL_FPoint>& uv,
                     const ui::Affine2& toScreen, SDL_Color color);
    // Draws a textured polygon's fan straight into the offscreen surface, as SDL's triangles
    // would; false where SDL must draw it (another target, a fill, a quad SDL copies upright).
    bool DrawPolygonDirectly(SDL_Texture* texture, const std::vector<SDL_FPoint>& screen,
                             const std::vector<SDL_FPoint>& uv, SDL_Color color);
    // The offscreen surface, the clip in force, after what SDL has queued; false where SDL must draw.
    bool DirectTarget(soft::Target& target);
    // A picture part's copy drawn straight into the offscreen surface as SDL would copy it, with
    // the texture's own modulation; false where SDL must draw it.
    bool CopyPartDirectly(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool blend);
    bool PushClip(const SDL_Rect& rect);
    void PopClip();
    void ApplyClip();
    void ForgetUnused();

    // Sound (Audio.cpp).
    void OpenAudio();
    void CloseAudio();
    void FeedAudio();

    // Input (Presenter.cpp).
    void Handle(const SDL_Event& event);
    engine::Vector2 ToScreen(int x, int y) const;
};

}  // namespace window

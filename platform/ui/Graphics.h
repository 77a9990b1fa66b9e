#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"

namespace ui {

// The encoded picture (PNG) of an atlas, shared by its sprites; only a presenter decodes it.
struct SpritePicture {
    std::string name;
    int width = 0;
    int height = 0;
    std::shared_ptr<const std::string> encoded;
};

// Edge widths of a nine-slice sprite, in pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool IsZero() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

// A named reference into an atlas; no picture is needed to run.
struct Sprite {
    std::string name;
    Rect rect{0, 0, 0, 0};  // in the atlas, pixels from its picture's top-left corner
    Vector2 pivot{0.5f, 0.5f};
    SpriteBorder border;
    float pixelsPerUnit = 100.0f;  // sprite pixels per world unit (and per canvas unit at 100)
    std::shared_ptr<const SpritePicture> picture;  // null: nothing to draw but the colour
};
using SpritePtr = std::shared_ptr<const Sprite>;

enum class RenderMode { ScreenSpaceOverlay };

// Root of a UI tree drawn over the screen. Its rectangle is the screen divided by the scale factor.
class Canvas : public engine::Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher canvases draw on top

    float ScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float value);
    bool IsRootCanvas() const;
    // Fits the root rectangle to the current screen; runs every UI pass and on changes. A change
    // lays the whole canvas out again.
    void UpdateRootRect();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Active root canvases in draw order (bottom first).
    static std::vector<Canvas*> ActiveCanvases();
    // Every enabled canvas, in no particular order (null where one went since).
    static const std::vector<Canvas*>& Registered();

private:
    friend struct LayoutTracking;
    float scaleFactor_ = 1.0f;
    uint64_t order_ = 0;
    // The whole tree is laid out again at the next UI pass when this is set or the hierarchy
    // version of its root moved on since the last time.
    bool layoutStale_ = true;
    uint64_t seenHierarchy_ = 0;
    uint64_t rebuiltInPass_ = 0;
};

// Works out the canvas scale factor from the screen size.
class CanvasScaler : public engine::Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;                      // constant pixel size
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;               // 0 = width, 1 = height

    // The factor for a given screen (pure arithmetic; guards a zero reference).
    float ComputeScaleFactor(Vector2 screenSize) const;
    void Apply();

    void Awake() override { Apply(); }
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
};

// Alpha, interaction and hit testing for a whole subtree; alphas multiply down the tree.
class CanvasGroup : public engine::Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float Alpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
};

namespace CanvasGroupUtility {
// Product of the alphas of the groups on `object` and above (up to one ignoring its parents).
float GroupAlpha(const engine::GameObject* object);
bool AllowsInteraction(const engine::GameObject* object);
bool AllowsRaycasts(const engine::GameObject* object);
}  // namespace CanvasGroupUtility

class Graphic;

// A field of a graphic that the graphic's preferred size depends on. Reads like the value; assigning
// a different value lays the layout around the graphic out again at the next UI pass.
template <class T>
class SizeField {
public:
    // The field keeps its distance to its owner, which a copy of the owner keeps too: a copied
    // field (Instantiate copy-constructs components) reports to the copy.
    explicit SizeField(Graphic* owner, T value = T())
        : ownerOffset_(reinterpret_cast<const char*>(this) - reinterpret_cast<const char*>(owner)),
          value_(std::move(value)) {}
    SizeField(const SizeField&) = default;
    SizeField& operator=(const SizeField& other) { return *this = other.value_; }
    SizeField& operator=(T value);

    const T& Get() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads like the value
    decltype(auto) operator->() const {
        if constexpr (std::is_pointer_v<T> || requires(const T& v) { v.operator->(); }) return (value_);
        else return &value_;
    }
    explicit operator bool() const
        requires std::is_constructible_v<bool, const T&>
    {
        return static_cast<bool>(value_);
    }
    // Read-only members of texts and pointers, for code written against the plain field.
    auto get() const
        requires requires(const T& v) { v.get(); }
    {
        return value_.get();
    }
    bool empty() const
        requires requires(const T& v) { v.empty(); }
    {
        return value_.empty();
    }
    auto size() const
        requires requires(const T& v) { v.size(); }
    {
        return value_.size();
    }
    const char* c_str() const
        requires requires(const T& v) { v.c_str(); }
    {
        return value_.c_str();
    }
    template <class U>
    bool operator==(const U& other) const {
        return value_ == other;
    }

private:
    Graphic* Owner() { return reinterpret_cast<Graphic*>(reinterpret_cast<char*>(this) - ownerOffset_); }
    std::ptrdiff_t ownerOffset_;
    T value_;
};

// Something drawn: a colour, an alpha and a hit-test flag.
class Graphic : public engine::Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // The colour drawn: colour times the cross-fade tint, alpha times the groups above.
    Color DisplayColor() const;
    float EffectiveAlpha() const;
    Color CrossFadeTint() const { return tint_; }

    // Fades the drawn tint to `target` over `duration` (0 = at once).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    RectTransform* GetRectTransform() const;

    // A graphic reporting another preferred size calls SetLayoutDirty (SizeField fields do).
    virtual float PreferredWidth() const { return 0; }
    virtual float PreferredHeight() const { return 0; }
    void SetLayoutDirty();

    void Update() override;

private:
    Color tint_{1, 1, 1, 1};
    Color fadeFrom_{1, 1, 1, 1};
    Color fadeTo_{1, 1, 1, 1};
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    bool fading_ = false;
    bool fadeUnscaled_ = false;
};

// GCC 12 at -O2 and above warns falsely about the string compare below once it is inlined into
// a caller passing a temporary (ui::Text::SetText); the region covers every such inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <class T>
SizeField<T>& SizeField<T>::operator=(T value) {
    if (value == value_) return *this;
    value_ = std::move(value);
    Owner()->SetLayoutDirty();
    return *this;
}

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    // Filled: which way the shown part grows with fillAmount (origin left, bottom, or the top
    // for the radial fill, which turns clockwise).
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    SizeField<SpritePtr> sprite{this};
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    const SpritePtr& GetSprite() const { return sprite.Get(); }
    void SetSprite(SpritePtr s) { sprite = std::move(s); }
    float PreferredWidth() const override { return sprite.Get() ? sprite->rect.width : 0; }
    float PreferredHeight() const override { return sprite.Get() ? sprite->rect.height : 0; }

    // Canvas units per sprite pixel are 100 / the sprite's pixels per unit (1 without a sprite).
    static constexpr float referencePixelsPerUnit = 100.0f;
    float PixelsPerUnit() const;
    // Sizes the rectangle to the sprite's pixels in canvas units; nothing without a sprite.
    void SetNativeSize();
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    SizeField<std::string> text{this};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    SizeField<int> fontSize{this, 14};
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& GetText() const { return text.Get(); }
    void SetText(std::string value) { text = std::move(value); }
    // A simple estimate (no font is loaded headless): half an em per character, 1.2 em per line.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
};

// Clips hit tests (and drawing) of its subtree to its rectangle.
class RectMask2D : public engine::Component {};

}  // namespace ui

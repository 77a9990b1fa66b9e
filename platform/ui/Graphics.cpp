/*
 * Keeps a registry of enabled canvases, fits root canvases to the screen and computes the scale,
 * colour and preferred size of what they show. A canvas takes its order number in Awake and joins
 * the registry in OnEnable, from which ActiveCanvases builds the sorted draw list. CanvasScaler
 * derives a factor from the screen and hands it to the canvas, which refits its root rectangle. A
 * graphic's drawn colour combines its own colour, a tint that Update moves along a fade, and the
 * alphas of the groups above it.
 */
#include "platform/ui/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiInternal.h"

namespace ui {

namespace {
struct CanvasEntry {
    engine::Ref<Canvas> canvas;
    uint64_t order;
};
// The list is a function-local static, so it is built on first use, whatever the order of static
// initialisation.
std::vector<CanvasEntry>& Registry() {
    static std::vector<CanvasEntry> list;
    return list;
}
uint64_t g_canvasOrder = 0;
}  // namespace

void Canvas::Awake() {
    // Needed before UpdateRootRect below, which returns early without a RectTransform.
    if (GetComponent<RectTransform>() == nullptr) GetGameObject()->AddComponent<RectTransform>();
    order_ = ++g_canvasOrder;
    detail::EnsureUiPass();
    UpdateRootRect();
}

void Canvas::OnEnable() {
    layoutStale_ = true;
    auto& reg = Registry();
    // Keeps one entry per canvas when it is enabled again while still listed.
    for (auto& e : reg)
        if (e.canvas.Get() == this) return;
    reg.push_back({engine::Ref<Canvas>(this), order_});
    UpdateRootRect();
}

void Canvas::OnDisable() {
    auto& reg = Registry();
    std::erase_if(reg, [this](const CanvasEntry& e) { return !e.canvas || e.canvas.Get() == this; });
}

void Canvas::OnDestroy() { OnDisable(); }

bool Canvas::IsRootCanvas() const {
    const engine::GameObject* parent = GetGameObject()->Parent();
    return parent == nullptr || parent->GetComponentInParent<Canvas>() == nullptr;
}

void Canvas::SetScaleFactor(float value) {
    // Written as a negated comparison so that NaN is refused too; UpdateRootRect divides by this
    // factor.
    if (!(value > 0.0f) || !std::isfinite(value)) {
        engine::LogWarning("Canvas: ignored scale factor that is not a positive number");
        return;
    }
    scaleFactor_ = value;
    UpdateRootRect();
}

void Canvas::UpdateRootRect() {
    if (!IsRootCanvas()) return;
    auto* rt = GetComponent<RectTransform>();
    if (rt == nullptr) return;
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    const Vector2 size{w / scaleFactor_, h / scaleFactor_};
    // Layout is marked stale only when a value really differs, so repeated calls on an unchanged
    // screen cost no new layout. A 1920x1080 screen at factor 2 gives a size of 960x540.
    if (!(rt->anchorMin_ == Vector2{0, 0}) || !(rt->anchorMax_ == Vector2{0, 0}) ||
        !(rt->pivot_ == Vector2{0.5f, 0.5f}) || !(rt->anchoredPosition_ == Vector2{0, 0}) || !(rt->sizeDelta_ == size)) {
        layoutStale_ = true;
        rt->anchorMin_ = {0, 0};
        rt->anchorMax_ = {0, 0};
        rt->pivot_ = {0.5f, 0.5f};
        rt->anchoredPosition_ = {0, 0};
        rt->sizeDelta_ = size;
    }
    engine::GameObject* go = GetGameObject();
    // Set outside the test above because these can change while the size does not: 1920x1080 at
    // factor 1 and 3840x2160 at factor 2 both give 1920x1080 units. The position is the screen
    // centre to match the centred pivot.
    go->SetLocalPosition({w * 0.5f, h * 0.5f, 0});
    go->SetLocalScale({scaleFactor_, scaleFactor_, 1});
    go->SetLocalRotationZ(0);
}

void Graphic::SetLayoutDirty() {
    if (GetGameObject() == nullptr) return;
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

// At 200 pixels per unit this returns 2, so SetNativeSize makes a 64 pixel wide sprite 32 units
// wide.
float Image::PixelsPerUnit() const {
    const auto& s = sprite.Get();
    if (!s || s->pixelsPerUnit <= 0) return 1.0f;
    return s->pixelsPerUnit / referencePixelsPerUnit;
}

void Image::SetNativeSize() {
    const auto& s = sprite.Get();
    auto* rect = GetRectTransform();
    if (!s || rect == nullptr) return;
    const float ppu = PixelsPerUnit();
    // Like a fixed size: both anchors at one point, then the size.
    rect->SetAnchorMax(rect->AnchorMin());
    rect->SetSizeDelta({s->rect.width / ppu, s->rect.height / ppu});
}

// The returned list is one shared static, refilled by each call, so a caller must not hold it
// across another call.
const std::vector<Canvas*>& Canvas::Registered() {
    static std::vector<Canvas*> list;
    list.clear();
    for (auto& e : Registry()) list.push_back(e.canvas.Get());
    return list;
}

std::vector<Canvas*> Canvas::ActiveCanvases() {
    auto& reg = Registry();
    // Dead entries go first, because the loop and the sort below dereference every canvas.
    std::erase_if(reg, [](const CanvasEntry& e) { return !e.canvas; });
    std::vector<CanvasEntry> sorted;
    for (auto& e : reg)
        if (e.canvas->IsActiveAndEnabled() && e.canvas->IsRootCanvas()) sorted.push_back(e);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Equal sorting orders fall back to the number taken in Awake, so the canvas that awoke
        // later draws on top.
        if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
        return a.order < b.order;
    });
    std::vector<Canvas*> out;
    for (auto& e : sorted) out.push_back(e.canvas.Get());
    return out;
}

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Also keeps zero, negative and NaN sizes away from the divisions and logarithms below.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0))
        return 1.0f;
    const float fw = screen.x / referenceResolution.x;
    const float fh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float m = engine::Mathf::Clamp01(matchWidthOrHeight);
            // Blends the ratios as logarithms so that opposite ratios cancel: fw 2 and fh 0.5 at m
            // 0.5 give 1, where a plain average would give 1.25.
            return std::pow(2.0f, std::log2(fw) * (1 - m) + std::log2(fh) * m);
        }
        case ScreenMatchMode::Expand: return std::min(fw, fh);
        case ScreenMatchMode::Shrink: return std::max(fw, fh);
    }
    return 1.0f;
}

void CanvasScaler::Apply() {
    auto* canvas = GetComponent<Canvas>();
    if (canvas == nullptr) return;
    const Vector2 screen{static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
    const float f = ComputeScaleFactor(screen);
    // Apply runs on every Update, so an unchanged factor is skipped.
    if (f != canvas->ScaleFactor()) canvas->SetScaleFactor(f);
}

namespace CanvasGroupUtility {
namespace {
// Visits enabled groups from the object upwards until visit returns false. A group that ignores
// its parents is still visited itself, then ends the walk.
template <class F>
void Walk(const engine::GameObject* object, F&& visit) {
    for (const engine::GameObject* o = object; o != nullptr; o = o->Parent()) {
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->Enabled()) continue;
            if (!visit(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
}  // namespace
float GroupAlpha(const engine::GameObject* object) {
    float a = 1.0f;
    Walk(object, [&](const CanvasGroup& g) { a *= g.alpha; return true; });
    return a;
}
bool AllowsInteraction(const engine::GameObject* object) {
    bool ok = true;
    // Returning ok stops the walk at the first group that refuses.
    Walk(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; return ok; });
    return ok;
}
bool AllowsRaycasts(const engine::GameObject* object) {
    bool ok = true;
    Walk(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; return ok; });
    return ok;
}
}  // namespace CanvasGroupUtility

Color Graphic::DisplayColor() const {
    Color c{color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
    c.a *= CanvasGroupUtility::GroupAlpha(GetGameObject());
    return c;
}

float Graphic::EffectiveAlpha() const { return DisplayColor().a; }

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    if (!useAlpha) target.a = tint_.a;
    // Finishing at once here also keeps a zero duration out of the division in Update.
    if (duration <= 0.0f) {
        tint_ = target;
        fading_ = false;
        return;
    }
    // Starting from the current tint lets a new fade take over a running one without a jump.
    fadeFrom_ = tint_;
    fadeTo_ = target;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Taking the current tint as target means a colour fade in progress stops at the colour it has
    // reached.
    Color target = tint_;
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale, true);
}

void Graphic::Update() {
    if (!fading_) return;
    fadeElapsed_ += static_cast<float>(fadeUnscaled_ ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime());
    const float t = fadeElapsed_ / fadeDuration_;
    // The small tolerance ends the fade when summed frame times fall just short of the duration;
    // the tint then lands exactly on its target.
    if (t >= 1.0f - 1e-6f) {
        tint_ = fadeTo_;
        fading_ = false;
    } else {
        tint_ = Color::Lerp(fadeFrom_, fadeTo_, t);
    }
}

namespace {
size_t CodePoints(const std::string& s, size_t& lines, size_t& longest) {
    size_t count = 0, line = 0;
    lines = 1;
    longest = 0;
    for (unsigned char ch : s) {
        // Skips UTF-8 continuation bytes, so a two-byte character counts once.
        if ((ch & 0xC0) == 0x80) continue;
        if (ch == '\n') {
            ++lines;
            longest = std::max(longest, line);
            line = 0;
            continue;
        }
        ++count;
        ++line;
    }
    // The last line has no newline to close it, so it is compared here.
    longest = std::max(longest, line);
    return count;
}
}  // namespace

// The widest line decides: "ab\nabcd" at size 14 gives 4 * 14 * 0.5 = 28.
float Text::PreferredWidth() const {
    size_t lines = 0, longest = 0;
    CodePoints(text.Get(), lines, longest);
    return static_cast<float>(longest) * static_cast<float>(fontSize.Get()) * 0.5f;
}

// Empty text still counts as one line, 16.8 high at size 14.
float Text::PreferredHeight() const {
    size_t lines = 0, longest = 0;
    CodePoints(text.Get(), lines, longest);
    return static_cast<float>(lines) * static_cast<float>(fontSize.Get()) * 1.2f;
}

}  // namespace ui

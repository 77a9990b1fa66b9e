/*
 * Shrinks, shifts or pads UI rectangles by the part of the screen outside the safe area. Data
 * objects register under a string key when they start; an element looks its key up, copies area
 * and scale into its own fields, and its UpdatePaddings override then applies insets derived from
 * them. Keys therefore have to be set before the element's lookup. The adjustments add to the
 * current layout, so running one twice moves the rectangle twice.
 */
#include "foundation/ui/SafeArea.h"

#include <cmath>

#include "foundation/core/Logger.h"
#include "foundation/ui/IScaleSelector.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Korvel::Utils::View::SafeArea {

namespace {
constexpr const char* kTag = "SafeArea";

std::map<std::string, engine::Ref<SafeAreaData>>& Registry() {
    static std::map<std::string, engine::Ref<SafeAreaData>> byKey;
    return byKey;
}
float ScreenW() { return static_cast<float>(engine::Screen::Width()); }
float ScreenH() { return static_cast<float>(engine::Screen::Height()); }
// Guards divisors: zero, infinity and NaN are refused, while negative values pass.
bool Usable(float v) { return std::isfinite(v) && v != 0.0f; }
}  // namespace

void SafeAreaDataContainer::Register(SafeAreaData* data) {
    if (data == nullptr) return;
    Registry()[data->Key()] = engine::Ref<SafeAreaData>(data);
}

// The entry goes only if it is dead or still names this object. When a second data object has
// taken over the key, destroying the first leaves the newer registration in place.
void SafeAreaDataContainer::Unregister(SafeAreaData* data) {
    if (data == nullptr) return;
    auto& reg = Registry();
    auto it = reg.find(data->Key());
    if (it != reg.end() && (!it->second || it->second.Get() == data)) reg.erase(it);
}

bool SafeAreaDataContainer::TryGetData(const std::string& key, SafeAreaData*& data) {
    auto& reg = Registry();
    auto it = reg.find(key);
    data = nullptr;
    if (it == reg.end()) return false;
    // A dead handle counts as not found, and its entry is dropped on the way.
    if (!it->second) {
        reg.erase(it);
        return false;
    }
    data = it->second.Get();
    return true;
}

void SafeAreaDataContainer::Clear() { Registry().clear(); }

void SafeAreaData::SetKey(const std::string& key) {
    if (!started_) {
        key_ = key;
        return;
    }
    // Unregister looks the entry up by the current key, so it has to run before key_ changes;
    // otherwise the old key would stay mapped to this object.
    SafeAreaDataContainer::Unregister(this);
    key_ = key;
    SafeAreaDataContainer::Register(this);
}

Rect SafeAreaData::Area() const {
    const Rect raw = engine::Screen::SafeArea();
    const float w = ScreenW();
    // With a 2000 wide screen, x 80 and width 1900, the insets are 80 and 20; m becomes 80 and the
    // resulting width 1840, which keeps the area centred.
    const float m = std::max(raw.x, w - (raw.x + raw.width));
    return {m, raw.y, w - 2 * m, raw.height};
}

// The components are searched on the first call only, so a selector added later is not noticed.
// Without a live selector the scale is 1.
float SafeAreaData::ScaleFactor() {
    if (!selectorLooked_) {
        selectorLooked_ = true;
        for (const auto& c : GetGameObject()->Components()) {
            if (dynamic_cast<Scaling::IScaleSelector*>(c.get()) != nullptr) {
                scaleSelector_ = c.get();
                break;
            }
        }
    }
    if (engine::Component* c = scaleSelector_.Get())
        if (auto* selector = dynamic_cast<Scaling::IScaleSelector*>(c)) return selector->CurrentScale();
    return 1.0f;
}

// Registration waits until here, so an element that looks up earlier, for instance from its Awake,
// takes the raw screen values instead.
void SafeAreaData::Start() {
    started_ = true;
    SafeAreaDataContainer::Register(this);
}

void SafeAreaData::OnDestroy() {
    if (started_) SafeAreaDataContainer::Unregister(this);
}

// Screen y runs upwards, so the top inset is what remains above the area. For height 2000, y 60,
// area height 1840 and scale 2, the top gives 50 and the bottom 30; only the bottom is also
// multiplied by its factor.
float SafeAreaElement::TopOffset() const { return (ScreenH() - (safeArea.y + safeArea.height)) / scaleFactor; }
float SafeAreaElement::BottomOffset() const { return safeArea.y / scaleFactor * bottomSafeAreaFactor; }
float SafeAreaElement::LeftOffset() const { return safeArea.x / scaleFactor; }
float SafeAreaElement::RightOffset() const { return (ScreenW() - (safeArea.x + safeArea.width)) / scaleFactor; }

ui::RectTransform* SafeAreaElement::RectT() {
    if (!rect_) rect_ = GetComponent<ui::RectTransform>();
    return rect_.Get();
}

void SafeAreaElement::Awake() {
    if (inAwake) UpdateSafeArea();
}

void SafeAreaElement::Start() {
    if (!inAwake) UpdateSafeArea();
}

void SafeAreaElement::UpdateSafeArea() {
    SafeAreaData* data = nullptr;
    if (SafeAreaDataContainer::TryGetData(dataKey, data)) {
        safeArea = data->Area();
        scaleFactor = data->ScaleFactor();
        bottomSafeAreaFactor = data->BottomSafeAreaFactor();
    } else {
        // With no data under the key, the unsymmetrical screen area is used in raw pixels.
        safeArea = engine::Screen::SafeArea();
        scaleFactor = 1.0f;
        bottomSafeAreaFactor = 1.0f;
    }
    if (!Usable(scaleFactor)) {
        GameCore::Logger::Warning(kTag, "scale factor is zero; layout left as it was");
        return;
    }
    // The overrides use RectT() without checking it, so this test has to come before
    // UpdatePaddings.
    if (RectT() == nullptr) {
        GameCore::Logger::Warning(kTag, "no rectangle to adjust");
        return;
    }
    UpdatePaddings();
    onPaddingsUpdate.Invoke();
}

void SafeAreaOffset::UpdatePaddings() {
    ui::RectTransform* r = RectT();
    Vector2 mn = r->OffsetMin(), mx = r->OffsetMax();
    const float t = TopOffset(), b = BottomOffset(), l = LeftOffset(), rr = RightOffset();
    if (Has(Top)) mx.y -= t;
    if (Has(Bottom)) mn.y += b;
    if (Has(Left)) mn.x += l;
    if (Has(Right)) mx.x -= rr;
    r->SetOffsetMin(mn);
    r->SetOffsetMax(mx);
}

void SafeAreaNegativeOffset::UpdatePaddings() {
    ui::RectTransform* r = RectT();
    Vector2 mn = r->OffsetMin(), mx = r->OffsetMax();
    if (Has(Top)) mx.y += TopOffset();
    if (Has(Bottom)) mn.y -= BottomOffset();
    if (Has(Left)) mn.x -= LeftOffset();
    if (Has(Right)) mx.x += RightOffset();
    r->SetOffsetMin(mn);
    r->SetOffsetMax(mx);
}

// Moves without resizing. Opposite sides pull against each other: equal left and right insets
// cancel out when both flags are set.
void SafeAreaPos::UpdatePaddings() {
    ui::RectTransform* r = RectT();
    Vector2 p = r->AnchoredPosition();
    if (Has(Top)) p.y -= TopOffset();
    if (Has(Bottom)) p.y += BottomOffset();
    if (Has(Left)) p.x += LeftOffset();
    if (Has(Right)) p.x -= RightOffset();
    r->SetAnchoredPosition(p);
}

void SafeAreaNegativePos::UpdatePaddings() {
    ui::RectTransform* r = RectT();
    Vector2 p = r->AnchoredPosition();
    if (Has(Top)) p.y += TopOffset();
    if (Has(Bottom)) p.y -= BottomOffset();
    if (Has(Left)) p.x -= LeftOffset();
    if (Has(Right)) p.x += RightOffset();
    r->SetAnchoredPosition(p);
}

void SafeAreaSize::UpdatePaddings() {
    ui::RectTransform* r = RectT();
    Vector2 s = r->SizeDelta();
    if (Has(Top)) s.y += TopOffset();
    if (Has(Bottom)) s.y += BottomOffset();
    if (Has(Left)) s.x += LeftOffset();
    if (Has(Right)) s.x += RightOffset();
    r->SetSizeDelta(s);
}

void SafeAreaLayoutGroup::UpdatePaddings() {
    if (!group_) group_ = GetComponent<ui::LayoutGroup>();
    ui::LayoutGroup* g = group_.Get();
    if (g == nullptr) {
        GameCore::Logger::Warning(kTag, "no layout group to pad");
        return;
    }
    ui::RectOffset p = g->padding;
    // Padding is whole units, so fractions are cut towards zero: 33.7 adds 33.
    if (Has(Top)) p.top += static_cast<int>(std::trunc(TopOffset()));
    if (Has(Bottom)) p.bottom += static_cast<int>(std::trunc(BottomOffset()));
    if (Has(Left)) p.left += static_cast<int>(std::trunc(LeftOffset()));
    if (Has(Right)) p.right += static_cast<int>(std::trunc(RightOffset()));
    g->padding = p;
}

void SafeAreaLayoutElementSize::UpdatePaddings() {
    if (!layoutElement_) layoutElement_ = GetComponent<ui::LayoutElement>();
    ui::LayoutElement* e = layoutElement_.Get();
    if (e == nullptr) {
        GameCore::Logger::Warning(kTag, "no layout element to size");
        return;
    }
    float w = e->minWidth, h = e->minHeight;
    if (Has(Top)) h += TopOffset();
    if (Has(Bottom)) h += BottomOffset();
    if (Has(Left)) w += LeftOffset();
    if (Has(Right)) w += RightOffset();
    e->minWidth = w;
    e->minHeight = h;
}

void BottomSafeAreaNegativeOffsetWithScale::UpdatePaddings() {
    const float b = BottomOffset();
    if (b == 0) return;
    ui::RectTransform* r = RectT();
    const float h = r->Height();
    if (!Usable(h - b)) {
        GameCore::Logger::Warning(kTag, "height equals the bottom inset; layout left as it was");
        return;
    }
    Vector2 mn = r->OffsetMin();
    // The inset is enlarged to allow for a scale of (h - b) / h. With h 1000 and b 200 the edge
    // drops 250, which at scale 0.8 covers 200.
    mn.y -= h * b / (h - b);
    r->SetOffsetMin(mn);
}

void BottomSafeAreaNegativePosWithScale::UpdatePaddings() {
    const float b = BottomOffset();
    ui::RectTransform* r = RectT();
    const float h = r->Height();
    if (!Usable(h - b)) {
        GameCore::Logger::Warning(kTag, "height equals the bottom inset; layout left as it was");
        return;
    }
    Vector2 p = r->AnchoredPosition();
    p.y -= h * b / (h - b);
    r->SetAnchoredPosition(p);
}

void BottomSafeAreaOffsetWithScale::LateUpdate() {
    if (changeScale) return;
    // Set before the checks, so a failed attempt is not repeated each frame; UpdatePaddings clears
    // it to request another pass.
    changeScale = true;
    ui::RectTransform* r = RectT();
    if (r == nullptr || !Usable(scaleFactor)) return;
    const float h0 = r->Height();
    const Vector2 before = r->OffsetMin();
    r->SetOffsetMin({before.x, before.y + BottomOffset()});
    // Measured again after raising the edge, since the height change depends on the anchors.
    const float h1 = r->Height();
    if (!Usable(h1) || !Usable(h0)) {
        r->SetOffsetMin(before);
        GameCore::Logger::Warning(kTag, "zero height; layout left as it was");
        return;
    }
    const float w = r->Width();
    // If the height falls from 1000 to 900, k is 1.11: the rectangle is resized to 1000 and scaled
    // by 0.9, so it still covers 900 while its content is laid out at full height.
    const float k = h0 / h1;
    r->SetSizeWithCurrentAnchors(ui::Axis::Horizontal, k * w);
    r->SetSizeWithCurrentAnchors(ui::Axis::Vertical, k * h1);
    const engine::Vector3 s = GetGameObject()->LocalScale();
    GetGameObject()->SetLocalScale({s.x / k, s.y / k, s.z / k});
}

}  // namespace Korvel::Utils::View::SafeArea

namespace Korvel::Utils::Components {

void SafeAreaKey::Awake() {
    using namespace Korvel::Utils::View::SafeArea;
    const std::string key = Key();
    auto elements = GetComponents<SafeAreaElement>();
    // Elements take precedence: when one is present, data on the same object does not receive the
    // key.
    if (!elements.empty()) {
        for (auto* e : elements) e->dataKey = key;
    } else if (auto* data = GetComponent<SafeAreaData>()) {
        data->SetKey(key);
    }
    engine::Destroy(this);
}

}  // namespace Korvel::Utils::Components

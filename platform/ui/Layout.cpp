/*
 * Works out minimum, preferred and flexible sizes for rectangles and places the children of layout
 * groups by them. LayOutTree runs the width axis to its end before the height axis, so heights are
 * computed when widths are already set. On each axis Calc goes from the leaves up and stores every
 * enabled group's totals in total_, then Place goes from the top down, fitting and placing with
 * those totals. Placing an axis therefore relies on its calculation having run first. The
 * components also keep a snapshot of their public settings, which SettingsChanged compares to
 * detect edits.
 */
#include "platform/ui/Layout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace ui {

namespace LayoutUtility {
namespace {
// A disabled component counts as absent here and in Group.
const LayoutElement* Element(const RectTransform* rect) {
    auto* e = rect->GetComponent<LayoutElement>();
    return e && e->Enabled() ? e : nullptr;
}
const LayoutGroup* Group(const RectTransform* rect) {
    auto* g = rect->GetComponent<LayoutGroup>();
    return g && g->Enabled() ? g : nullptr;
}
}  // namespace

float GetMinSize(const RectTransform* rect, int axis) {
    if (rect == nullptr) return 0;
    if (const LayoutElement* e = Element(rect)) {
        const float v = axis == 0 ? e->minWidth : e->minHeight;
        // Only negative values mean "not set": a minimum of 0 is a real answer and hides the
        // group's own minimum.
        if (v >= 0) return v;
    }
    // These are the totals of the group's last calculate step; nothing is computed here, so
    // children must be calculated before their parents.
    if (const LayoutGroup* g = Group(rect)) return axis == 0 ? g->MinWidth() : g->MinHeight();
    return 0;
}

float GetPreferredSize(const RectTransform* rect, int axis) {
    if (rect == nullptr) return 0;
    float pref = -1;
    if (const LayoutElement* e = Element(rect)) pref = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (pref < 0) {
        if (const LayoutGroup* g = Group(rect)) pref = axis == 0 ? g->PreferredWidth() : g->PreferredHeight();
        else {
            pref = 0;
            // Without a set value or a group, the largest preferred size among the enabled
            // graphics counts.
            for (auto* gr : rect->GetComponents<Graphic>())
                if (gr->Enabled()) pref = std::max(pref, axis == 0 ? gr->PreferredWidth() : gr->PreferredHeight());
        }
    }
    // Preferred never drops below minimum: with minimum 50 and preferred 30 the result is 50.
    return std::max(GetMinSize(rect, axis), pref);
}

float GetFlexibleSize(const RectTransform* rect, int axis) {
    if (rect == nullptr) return 0;
    if (const LayoutElement* e = Element(rect)) {
        const float v = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        if (v >= 0) return v;
    }
    if (const LayoutGroup* g = Group(rect)) return axis == 0 ? g->FlexibleWidth() : g->FlexibleHeight();
    return 0;
}
}  // namespace LayoutUtility

namespace {
float AxisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

float Alignment(TextAnchor a, int axis) {
    // The anchor's number is read as a cell in rows of three: 5 is column 2, row 1, giving 1.0
    // horizontally and 0.5 vertically.
    const int i = static_cast<int>(a);
    return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

// Sizes `rt` along one axis to its content, as the fitter's mode for that axis asks.
void FitAlongAxis(const ContentSizeFitter& fitter, RectTransform* rt, int axis) {
    const ContentSizeFitter::FitMode mode = axis == 0 ? fitter.horizontalFit : fitter.verticalFit;
    if (mode == ContentSizeFitter::FitMode::Unconstrained) return;
    const float s = mode == ContentSizeFitter::FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis)
                                                                : LayoutUtility::GetPreferredSize(rt, axis);
    rt->SetSizeWithCurrentAnchors(axis == 0 ? ui::Axis::Horizontal : ui::Axis::Vertical, s);
}

void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size, bool setSize) {
    // All four values are read first, so the other axis is written back as it was.
    Vector2 amin = child->AnchorMin(), amax = child->AnchorMax(), sd = child->SizeDelta(), ap = child->AnchoredPosition();
    const Vector2 pivot = child->Pivot();
    if (axis == 0) {
        amin.x = amax.x = 0;
        if (setSize) sd.x = size;
        const float s = setSize ? size : child->Size().x;
        // The anchored position refers to the pivot: pos 10, size 100 and pivot 0.5 give 60.
        ap.x = pos + s * pivot.x;
    } else {
        amin.y = amax.y = 1;
        if (setSize) sd.y = size;
        const float s = setSize ? size : child->Size().y;
        // Positions count downward from the top edge while y points up, hence the signs: pos 10,
        // size 40 and pivot 0.5 give -30.
        ap.y = -pos - s * (1 - pivot.y);
    }
    child->SetAnchors(amin, amax);
    child->SetSizeDelta(sd);
    child->SetAnchoredPosition(ap);
}
}  // namespace

std::vector<RectTransform*> LayoutGroup::Children() const {
    std::vector<RectTransform*> out;
    for (auto* go : GetGameObject()->Children()) {
        if (!go->ActiveSelf()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (rt == nullptr) continue;
        // An element opts out of the layout only while it is enabled.
        if (auto* e = go->GetComponent<LayoutElement>(); e && e->Enabled() && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    if (reverseArrangement) std::reverse(out.begin(), out.end());
    return out;
}

bool LayoutGroup::ControlsSize(int axis) const { return axis == 0 ? childControlWidth : childControlHeight; }

float LayoutGroup::Padding(int axis) const {
    return static_cast<float>(axis == 0 ? padding.Horizontal() : padding.Vertical());
}

// Both layout steps must see a child's sizes alike, or the totals would not match the placing.
LayoutGroup::Sizes LayoutGroup::ChildSizes(const RectTransform* c, int axis) const {
    Sizes s;
    if (ControlsSize(axis)) {
        s.min = LayoutUtility::GetMinSize(c, axis);
        s.preferred = LayoutUtility::GetPreferredSize(c, axis);
        s.flexible = LayoutUtility::GetFlexibleSize(c, axis);
    } else {
        // A child the group may not resize reports its current size as both minimum and preferred,
        // so it neither shrinks nor grows in the totals.
        s.min = s.preferred = AxisOf(c->Size(), axis);
    }
    // Force-expand raises the weight to at least 1; a child with weight 3 keeps 3.
    if (axis == 0 ? childForceExpandWidth : childForceExpandHeight) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void LayoutGroup::CalcAlongAxis(int axis) {
    const float pad = Padding(axis);
    // True when this axis is the direction the children are lined up in: 1 for a vertical group, 0
    // for a horizontal one.
    const bool main = (axis == 1) == vertical_;
    float tMin = pad, tPref = pad, tFlex = 0;
    const auto kids = Children();
    for (auto* c : kids) {
        const auto [mn, pr, fl] = ChildSizes(c, axis);
        // Along the line sizes add up, across it the largest counts. With padding 20, spacing 5
        // and preferred sizes 50 and 70, the line needs 20 + 55 + 75 - 5 = 145, and the same sizes
        // across it need 90.
        if (main) {
            tMin += mn + spacing;
            tPref += pr + spacing;
            tFlex += fl;
        } else {
            tMin = std::max(tMin, mn + pad);
            tPref = std::max(tPref, pr + pad);
            tFlex = std::max(tFlex, fl);
        }
    }
    // The loop added a spacing after every child, so the last one comes off; an empty group added
    // none.
    if (main && !kids.empty()) {
        tMin -= spacing;
        tPref -= spacing;
    }
    total_[axis] = {tMin, std::max(tMin, tPref), tFlex};
}

void LayoutGroup::SetChildrenAlongAxis(int axis) {
    auto* own = GetComponent<RectTransform>();
    if (own == nullptr) return;
    const float size = AxisOf(own->Size(), axis);
    const bool control = ControlsSize(axis);
    const float pad = Padding(axis);
    const float start = static_cast<float>(axis == 0 ? padding.left : padding.top);
    const float align = Alignment(childAlignment, axis);
    const bool main = (axis == 1) == vertical_;
    const auto kids = Children();
    if (!main) {
        const float inner = size - pad;
        for (auto* c : kids) {
            const auto [mn, pr, fl] = ChildSizes(c, axis);
            // With size 200 and padding 20, a child preferring 60 gets 60, or the full 180 if
            // flexible. A minimum above the inner size wins and overflows. Both upper bounds
            // include the minimum, because std::clamp needs low <= high.
            const float required = std::clamp(inner, mn, fl > 0 ? std::max(mn, size) : std::max(mn, pr));
            const float offset = start + (size - required - pad) * align;
            if (control) SetChildAlongAxis(c, axis, offset, required, true);
            else SetChildAlongAxis(c, axis, start + (size - pad - AxisOf(c->Size(), axis)) * align, 0, false);
        }
        return;
    }
    const Sizes& t = total_[axis];
    float pos = start;
    float flexMultiplier = 0;
    const float surplus = size - t.preferred;
    if (surplus > 0) {
        // With nobody to take the surplus, the whole line shifts by the alignment. Otherwise it is
        // shared by weight: 60 spare over weights 1 and 2 gives 20 and 40.
        if (t.flexible == 0) pos = start + (size - t.preferred) * align;
        else flexMultiplier = surplus / t.flexible;
    }
    float lerp = 0;
    // Between the two totals all children grow in step: minimum 100, preferred 200 and size 150
    // give 0.5, halfway for each. Below the minimum it stays 0 and the children run past the edge.
    // The test avoids dividing by zero.
    if (t.min != t.preferred) lerp = engine::Mathf::Clamp01((size - t.min) / (t.preferred - t.min));
    for (auto* c : kids) {
        const auto [mn, pr, fl] = ChildSizes(c, axis);
        const float childSize = engine::Mathf::LerpUnclamped(mn, pr, lerp) + fl * flexMultiplier;
        if (control) SetChildAlongAxis(c, axis, pos, childSize, true);
        else SetChildAlongAxis(c, axis, pos + (childSize - AxisOf(c->Size(), axis)) * align, 0, false);
        pos += childSize + spacing;
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0); }
void LayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1); }
void LayoutGroup::SetLayoutHorizontal() {
    // Counted on the horizontal step only, so a run over both axes adds one.
    ++placements_;
    SetChildrenAlongAxis(0);
}
void LayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1); }

void LayoutGroup::Rebuild() {
    if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void ContentSizeFitter::Apply() {
    // Uses the group totals as last calculated; it does not run the calculate step itself.
    auto* rt = GetComponent<RectTransform>();
    if (rt == nullptr) return;
    for (int axis = 0; axis < 2; ++axis) FitAlongAxis(*this, rt, axis);
}

// Settings changes are found by the UI pass; turning a component on or off moves the hierarchy
// version, which lays the canvas out again.
void LayoutElement::OnEnable() {
    Watch();
    // Called for its side effect: it records the present values, so the next comparison does not
    // report them as a change.
    SettingsChanged();
}
void LayoutElement::OnDisable() { Unwatch(); }
bool LayoutElement::SettingsChanged() {
    // A new layout field has to be added to Settings and here, or edits to it go unnoticed.
    const Settings now{ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight};
    if (now == seen_) return false;
    seen_ = now;
    return true;
}

void LayoutGroup::OnEnable() {
    Watch();
    SettingsChanged();
}
void LayoutGroup::OnDisable() { Unwatch(); }
bool LayoutGroup::SettingsChanged() {
    // The values must follow the order of the members in Settings; swapped bools would still
    // compile.
    const Settings now{padding,
                       spacing,
                       childAlignment,
                       childControlWidth,
                       childControlHeight,
                       childForceExpandWidth,
                       childForceExpandHeight,
                       reverseArrangement};
    if (now == seen_) return false;
    seen_ = now;
    return true;
}

void ContentSizeFitter::OnEnable() {
    Watch();
    SettingsChanged();
}
void ContentSizeFitter::OnDisable() { Unwatch(); }
bool ContentSizeFitter::SettingsChanged() {
    if (horizontalFit == seenHorizontal_ && verticalFit == seenVertical_) return false;
    seenHorizontal_ = horizontalFit;
    seenVertical_ = verticalFit;
    return true;
}

namespace LayoutRebuilder {
namespace {
void Calc(engine::GameObject* go, int axis) {
    // Children come first because a group's totals are built from those of the groups below it.
    for (auto* child : go->Children())
        if (child->ActiveSelf()) Calc(child, axis);
    for (auto* g : go->GetComponents<LayoutGroup>())
        if (g->Enabled()) axis == 0 ? g->CalculateLayoutInputHorizontal() : g->CalculateLayoutInputVertical();
}
void Place(engine::GameObject* go, int axis) {
    // The fitter goes before the group on the same object, so the group shares out the fitted
    // size. Children follow last, since their own groups divide the size just given to them.
    for (auto* f : go->GetComponents<ContentSizeFitter>()) {
        if (!f->Enabled()) continue;
        if (auto* rt = go->GetComponent<RectTransform>()) FitAlongAxis(*f, rt, axis);
    }
    for (auto* g : go->GetComponents<LayoutGroup>())
        if (g->Enabled()) axis == 0 ? g->SetLayoutHorizontal() : g->SetLayoutVertical();
    for (auto* child : go->Children())
        if (child->ActiveSelf()) Place(child, axis);
}
}  // namespace
}  // namespace LayoutRebuilder

void detail::LayOutTree(RectTransform* rect) {
    engine::GameObject* go = rect->GetGameObject();
    LayoutRebuilder::Calc(go, 0);
    LayoutRebuilder::Place(go, 0);
    LayoutRebuilder::Calc(go, 1);
    LayoutRebuilder::Place(go, 1);
}

namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect == nullptr) return;
    // Outside the UI pass the pass still syncs the transforms below, and checks the result holds.
    if (LayoutTracking::Rebuild(rect, false)) MarkLayoutForRebuild(rect);
}

void MarkLayoutForRebuild(RectTransform* rect) { LayoutTracking::Mark(rect); }
}  // namespace LayoutRebuilder

}  // namespace ui

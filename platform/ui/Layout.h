#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/UiInternal.h"

namespace ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

// Sizes a layout element reports to the group it sits in (-1 = not set).
class LayoutElement : public engine::Component, public detail::WatchedSettings {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    Vector2 MinSize() const { return {minWidth, minHeight}; }
    void SetMinSize(Vector2 v) { minWidth = v.x; minHeight = v.y; }
    void SetMinWidth(float v) { minWidth = v; }
    void SetMinHeight(float v) { minHeight = v; }
    void SetPreferredWidth(float v) { preferredWidth = v; }
    void SetPreferredHeight(float v) { preferredHeight = v; }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Settings {
        bool ignoreLayout;
        float minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight;
        bool operator==(const Settings&) const = default;
    };
    bool SettingsChanged() override;
    engine::Component* Owner() override { return this; }
    Settings seen_{};
};

// Arranges its active children along one axis. Runs in the UI pass when something under it changed,
// and on an immediate rebuild.
class LayoutGroup : public engine::Component, public detail::WatchedSettings {
public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    // The two-step protocol per axis: compute the sizes, then place the children.
    void CalculateLayoutInputHorizontal();
    void CalculateLayoutInputVertical();
    void SetLayoutHorizontal();
    void SetLayoutVertical();

    float MinWidth() const { return total_[0].min; }
    float PreferredWidth() const { return total_[0].preferred; }
    float FlexibleWidth() const { return total_[0].flexible; }
    float MinHeight() const { return total_[1].min; }
    float PreferredHeight() const { return total_[1].preferred; }
    float FlexibleHeight() const { return total_[1].flexible; }

    void Rebuild();
    // How many times it placed its children (SetLayoutHorizontal).
    uint64_t Placements() const { return placements_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}
    LayoutGroup(const LayoutGroup&) = default;

private:
    struct Sizes {
        float min = 0, preferred = 0, flexible = 0;
    };
    std::vector<RectTransform*> Children() const;
    bool ControlsSize(int axis) const;
    float Padding(int axis) const;
    Sizes ChildSizes(const RectTransform* c, int axis) const;
    void CalcAlongAxis(int axis);
    void SetChildrenAlongAxis(int axis);
    struct Settings {
        RectOffset padding;
        float spacing;
        TextAnchor childAlignment;
        bool childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight, reverseArrangement;
        bool operator==(const Settings&) const = default;
    };
    bool SettingsChanged() override;
    engine::Component* Owner() override { return this; }
    bool vertical_;
    Sizes total_[2];
    Settings seen_{};
    uint64_t placements_ = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};
class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

// Sizes its own rectangle from its content's minimum or preferred size.
class ContentSizeFitter : public engine::Component, public detail::WatchedSettings {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void Apply();

    void OnEnable() override;
    void OnDisable() override;

private:
    bool SettingsChanged() override;
    engine::Component* Owner() override { return this; }
    FitMode seenHorizontal_ = FitMode::Unconstrained;
    FitMode seenVertical_ = FitMode::Unconstrained;
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Lays out `rect` and everything below it now (children first, so sizes flow upward).
void ForceRebuildLayoutImmediate(RectTransform* rect);
// Lays out the layout `rect` belongs to (its tree, and the chain of layout groups above it) at the
// next UI pass. Setters of rectangles, texts and sprites call it; so does a change of the active
// flags, children or components under a canvas.
void MarkLayoutForRebuild(RectTransform* rect);
}  // namespace LayoutRebuilder

}  // namespace ui

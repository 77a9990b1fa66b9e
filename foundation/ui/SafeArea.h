#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/ui/Event.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Utils::View::SafeArea {

using engine::Rect;
using engine::Vector2;

enum SafeAreaSide : int32_t { Left = 1, Right = 2, Top = 4, Bottom = 8 };

// Publishes a canvas's safe area and UI scale factor under a key.
class SafeAreaData : public engine::Component {
public:
    float bottomSafeAreaFactor = 1.0f;

    const std::string& Key() const { return key_; }
    // Once registered, moves the registration to the new key.
    void SetKey(const std::string& key);
    // The screen's safe area with equal left and right insets (the larger of the two).
    Rect Area() const;
    float ScaleFactor();
    float BottomSafeAreaFactor() const { return bottomSafeAreaFactor; }
    bool Started() const { return started_; }

    void Start() override;
    void OnDestroy() override;

private:
    std::string key_;
    bool started_ = false;
    engine::Ref<engine::Component> scaleSelector_;
    bool selectorLooked_ = false;
};

// Registry of the published data by key. Holds weak handles only: a destroyed data object is
// never handed out.
class SafeAreaDataContainer {
public:
    static void Register(SafeAreaData* data);
    // Removes the data's key when that key still names this data object.
    static void Unregister(SafeAreaData* data);
    static bool TryGetData(const std::string& key, SafeAreaData*& data);
    static void Clear();
};

// Adjusts its rectangle by the safe-area insets once in its life.
class SafeAreaElement : public engine::Component {
public:
    bool inAwake = false;
    std::string dataKey;
    Rect safeArea;
    float scaleFactor = 1.0f;
    float bottomSafeAreaFactor = 1.0f;
    ui::Event<> onPaddingsUpdate;
    ui::Event<>& OnPaddingsUpdate() { return onPaddingsUpdate; }

    // Insets in canvas units.
    float TopOffset() const;
    float BottomOffset() const;
    float LeftOffset() const;
    float RightOffset() const;

    void UpdateSafeArea();
    virtual void UpdatePaddings() = 0;

    void Awake() override;
    void Start() override;

protected:
    ui::RectTransform* RectT();

private:
    engine::Ref<ui::RectTransform> rect_;
};

class SidedSafeAreaElement : public SafeAreaElement {
public:
    int32_t sides = Top | Bottom | Left | Right;
    bool Has(SafeAreaSide s) const { return (sides & s) != 0; }
};

class SafeAreaOffset : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;
};
class SafeAreaNegativeOffset : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;
};
class SafeAreaPos : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;
};
class SafeAreaNegativePos : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;
};
class SafeAreaSize : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;
};
class SafeAreaLayoutGroup : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;

private:
    engine::Ref<ui::LayoutGroup> group_;
};
class SafeAreaLayoutElementSize : public SidedSafeAreaElement {
public:
    void UpdatePaddings() override;

private:
    engine::Ref<ui::LayoutElement> layoutElement_;
};
class BottomSafeAreaNegativeOffsetWithScale : public SafeAreaElement {
public:
    void UpdatePaddings() override;
};
class BottomSafeAreaNegativePosWithScale : public SafeAreaElement {
public:
    void UpdatePaddings() override;
};
// Raises the bottom edge by the inset and scales the content down to keep its former height.
class BottomSafeAreaOffsetWithScale : public SafeAreaElement {
public:
    bool changeScale = false;
    void UpdatePaddings() override { changeScale = false; }
    void LateUpdate() override;
};

}  // namespace Korvel::Utils::View::SafeArea

namespace Korvel::Utils::Components {

// Writes its key into the safe-area element (or else the data) beside it, then removes itself.
class SafeAreaKey : public engine::Component {
public:
    virtual std::string Key() const = 0;
    void Awake() override;
};
class SafeAreaCoreKey : public SafeAreaKey {
public:
    std::string Key() const override { return "core"; }
};
class SafeAreaGameKey : public SafeAreaKey {
public:
    std::string Key() const override { return "game"; }
};

}  // namespace Korvel::Utils::Components

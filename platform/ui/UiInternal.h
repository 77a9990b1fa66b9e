#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Engine.h"

namespace ui {
class RectTransform;
}

namespace ui::detail {

// Keeps one frame hook per engine instance: when an engine goes away its hooks (and the token
// they hold) go with it, so the next engine gets fresh hooks.
class HookSlot {
public:
    void Ensure(engine::FramePhase phase, std::function<void()> hook) {
        if (!engine::Engine::HasCurrent() || !token_.expired()) return;
        auto token = std::make_shared<int>(0);
        token_ = token;
        engine::Engine::Current().AddFrameHook(phase, [token, hook = std::move(hook)] { hook(); });
    }

private:
    std::weak_ptr<int> token_;
};

// The per-frame UI pass: canvas rectangles, layout, transform sync.
void EnsureUiPass();
void RunUiPass();
// Lays out rect's tree: sizes children first, then places top down, per axis.
void LayOutTree(RectTransform* rect);
// Off: the pass does nothing (to measure a frame without it).
void SetUiPassEnabled(bool enabled);

// Layout components whose public settings the pass compares each frame, as nobody reports
// writes to them: a change lays out the layout around the component again.
class WatchedSettings {
public:
    WatchedSettings() = default;
    WatchedSettings(const WatchedSettings&) {}  // a copy starts off the list
    WatchedSettings& operator=(const WatchedSettings&) { return *this; }
    virtual ~WatchedSettings() { Unwatch(); }

    void Watch();
    void Unwatch();
    // True once per change since the last call (the first call takes the current settings).
    virtual bool SettingsChanged() = 0;
    virtual engine::Component* Owner() = 0;

private:
    size_t slot_ = static_cast<size_t>(-1);
};

}  // namespace ui::detail

namespace ui {
class RectTransform;
class Canvas;

// The UI pass's bookkeeping of what must be laid out again.
struct LayoutTracking {
    static void Mark(RectTransform* rect);
    static void RectChanged(RectTransform* rect);
    static void Pass();
    // Lays out rect's tree (and syncs its transforms when sync); true when that moved a rectangle.
    static bool Rebuild(RectTransform* rect, bool sync);
};
}  // namespace ui

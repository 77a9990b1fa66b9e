#pragma once

#include <functional>
#include <memory>

#include "platform/engine/Engine.h"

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

}  // namespace ui::detail

#include "platform/engine/Input.h"

#include <array>
#include <cstddef>
#include <memory>

#include "platform/engine/Engine.h"

namespace engine {

namespace {
constexpr size_t kKeys = 1;

// Per engine: presses waiting for a frame, and the keys down in the current frame. The hook
// shares the counts, so it never reaches a state that is gone.
class KeyState {
public:
    explicit KeyState(Engine& engine) : keys_(std::make_shared<Keys>()) {
        engine.AddFrameHook(FramePhase::Input, [keys = keys_] {
            for (size_t k = 0; k < kKeys; ++k) {
                keys->down[k] = keys->pending[k] > 0;
                if (keys->down[k]) --keys->pending[k];
            }
        });
    }
    void Press(KeyCode key) { ++keys_->pending[Slot(key)]; }
    bool Down(KeyCode key) const { return keys_->down[Slot(key)]; }

private:
    struct Keys {
        std::array<int, kKeys> pending{};
        std::array<bool, kKeys> down{};
    };
    static size_t Slot(KeyCode key) { return static_cast<size_t>(key); }
    std::shared_ptr<Keys> keys_;
};
}  // namespace

void Input::PressKey(KeyCode key) {
    if (Engine::HasCurrent()) Engine::Current().Service<KeyState>().Press(key);
}

bool Input::GetKeyDown(KeyCode key) {
    return Engine::HasCurrent() && Engine::Current().Service<KeyState>().Down(key);
}

}  // namespace engine

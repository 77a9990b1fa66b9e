/*
 * One endless routine, begun in Start, keeps the image white while _isOn is false and otherwise
 * plays a burst of colour swaps and a pause. FlashWork merely sets the flag, which the routine
 * reads between bursts.
 */
#include "game/world/hud/ProgressFlasher.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

namespace {
constexpr engine::Color kWhite{1, 1, 1, 1};
bool IsWhite(const engine::Color& c) { return c.r == 1 && c.g == 1 && c.b == 1 && c.a == 1; }
}  // namespace

void ProgressFlasher::Start() {
    engine::LogInfo(GetGameObject()->Name());
    StartRoutine(Flash());
}

engine::Routine ProgressFlasher::Flash() {
    for (;;) {
        _flashCount = 0;
        while (!_isOn) {
            if (auto* image = _image.Get(); image != nullptr && !IsWhite(image->GetColor())) image->SetColor(kWhite);
            co_await engine::NextFrame();
        }
        for (int i = 0; i < flashCountBeforeDelay; ++i) {
            if (auto* image = _image.Get()) image->SetColor(flashColor);
            co_await engine::WaitForSeconds(colorSwapDelay);
            if (auto* image = _image.Get()) image->SetColor(kWhite);
            co_await engine::WaitForSeconds(colorSwapDelay);
            ++_flashCount;
        }
        _flashCount = 0;
        // With the defaults a burst lasts 3 * 2 * 0.15 = 0.9 seconds and this pause 1 more, so a
        // switch-off can take up to 1.9 seconds to be noticed.
        co_await engine::WaitForSeconds(fleshDelay);
    }
}

}  // namespace Korvel::Delvmar

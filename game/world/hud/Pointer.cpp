/*
 * Runs the depth bar with a routine that alternates two steps: it sets the slider's range, then
 * copies GameData::deep into the slider frame by frame until the bar is full. A full bar raises
 * redy, takes the next target into pointBeam and returns to the range step. Beam events work
 * beside the routine: a big beam hides the slider, and a crash or the next range step shows it
 * again. The flasher is only switched on and off from here and does its own timing.
 */
#include "game/world/hud/Pointer.h"

#include <limits>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/hud/ProgressFlasher.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

const GameConfigurationManager& Pointer::Config() const {
    return gameConfigurationManager != nullptr ? *gameConfigurationManager : GameConfigurationManager::Instance();
}

// The rows hold kilometres and the bar works in metres, so a startKm of 3 gives 3000. A negative
// index gets the same unreachable target as one past the end.
double Pointer::TargetOf(int32_t index) const {
    const auto& rows = Config().locationData.allLocationArray;
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return kNoNextLocation;
    return rows[static_cast<size_t>(index)].startKm * 1000.0;
}

void Pointer::Start() {
    progressFlasher = GetGameObject()->GetComponent<ProgressFlasher>();
    const auto& rows = Config().locationData.allLocationArray;
    const int32_t n = GameData::locationNumber;
    startDeep = n >= 0 && static_cast<size_t>(n) < rows.size() ? rows[static_cast<size_t>(n)].startKm : 0;
    // Accepting -1 is right here, since n + 1 is then row 0. With no next row the int32 maximum
    // stands for "no target", and Progress turns it into kNoNextLocation instead of multiplying
    // it.
    bigBeamSpawnDeep = n >= -1 && static_cast<size_t>(n + 1) < rows.size() ? rows[static_cast<size_t>(n + 1)].startKm
                                                                          : std::numeric_limits<int32_t>::max();
    auto show = [this](bool shown) {
        if (auto* slider = progressSlider.Get()) slider->GetGameObject()->SetActive(shown);
    };
    EventManager::BeamSpawn.Subscribe(this, [show](bool isBig, bool) {
        if (isBig) show(false);
    });
    EventManager::BeamCrash.Subscribe(this, [show] { show(true); });
    StartRoutine(Progress());
}

engine::Routine Pointer::Progress() {
    pointBeam = bigBeamSpawnDeep == std::numeric_limits<int32_t>::max() ? kNoNextLocation : bigBeamSpawnDeep * 1000.0;
    co_await engine::NextFrame();
    for (;;) {
        // Range step.
        redy = false;
        deep = GameData::deep;
        const double start = TargetOf(GameData::locationNumber);
        startDeep = start == kNoNextLocation ? 0 : static_cast<int32_t>(start / 1000.0);
        auto* slider = progressSlider.Get();
        if (slider != nullptr) {
            if (!slider->GetGameObject()->ActiveSelf()) slider->GetGameObject()->SetActive(true);
            slider->SetMaxValue(static_cast<float>(pointBeam));
            slider->SetMinValue(static_cast<float>(startDeep * 1000.0));
        }
        co_await engine::NextFrame();
        // Track steps until the target is reached.
        for (;;) {
            deep = GameData::deep;
            slider = progressSlider.Get();
            // The wait has to come before the retry: without it this loop would never hand control
            // back while the slider is gone.
            if (slider == nullptr) {
                co_await engine::NextFrame();
                continue;
            }
            slider->SetValue(static_cast<float>(deep));
            // In double and multiplied before the division: a depth exactly at the threshold's share
            // is exactly the threshold, not a rounding step above or below it.
            const double low = slider->MinValue();
            const double span = static_cast<double>(slider->MaxValue()) - low;
            // With a range of 1000 to 2000 and a depth of 1900 this is 900 * 100 / 1000 = 90. The
            // test below is strict, so a threshold of 90 starts flashing only past that depth. An
            // empty range counts as 0.
            const double share = span > 0.0 ? (static_cast<double>(slider->Value()) - low) * 100.0 / span : 0.0;
            auto* flasher = progressFlasher.Get();
            if (flasher != nullptr) flasher->FlashWork(static_cast<double>(flasher->flashStartPercentConfine) < share);
            if (slider->Value() >= slider->MaxValue()) {
                redy = true;
                if (flasher != nullptr) flasher->FlashWork(false);
                // The target follows the location number, not the depth. Until that number moves
                // on, the same target comes back, so the bar stays full and the two steps repeat
                // with redy dropping and rising.
                pointBeam = TargetOf(GameData::locationNumber + 1);
                co_await engine::NextFrame();
                break;
            }
            co_await engine::NextFrame();
        }
    }
}

}  // namespace Korvel::Delvmar

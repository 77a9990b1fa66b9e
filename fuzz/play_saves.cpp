// The garage, boost and roulette readers of stored text: the attribution tokens of the game's
// settings, the lists "G" and "BSK" of the game's entry and the "play" section of main_scene.json.
// Any text ends in values of the promised shape, never in a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/core/attribution/AttributionEvents.h"
#include "game/core/boost/BoostManager.h"
#include "game/core/garage/Garage.h"
#include "game/world/play/PlayScene.h"
#include "platform/engine/JsonReader.h"

using namespace Korvel::Delvmar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PlaySceneSettings play = PlaySceneSettings::Parse(text);
    if (!(play.rotationSpeed >= 1.0f) || !(play.minimumSpeed >= 1.0f) || play.countRoundForStop < 1) std::abort();
    for (float target : play.targets)
        if (!(target >= 0.0f && target < 360.0f)) std::abort();

    auto read = engine::ReadJson(text);
    if (!read) return 0;
    const nlohmann::ordered_json& value = *read.value;
    (void)AttributionTokens::From(value);
    if (value.is_object())
        if (auto it = value.find("attribution"); it != value.end()) (void)AttributionTokens::From(*it);

    float seconds = 0.0f;
    bool first = true;
    Drop::Managers::BoostManager::ReadSaved(value, seconds, first);
    if (!std::isfinite(seconds) || seconds < 0.0f) std::abort();

    const Garage::SavedGarage saved = Garage::ReadSaved(value, 90);
    for (int32_t lvl : saved.levels)
        if (lvl < 1 || lvl > 90) std::abort();
    if (saved.lastUpgrade < 0) std::abort();
    return 0;
}

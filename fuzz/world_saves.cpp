// The game world's readers of stored text: the game's settings ("game" of the settings file),
// the shop's saved list "SHP" and the sound switches of "GC". Any JSON text ends in values of the
// promised shape, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/world/screens/WorldScreens.h"
#include "game/world/settings/GameSettings.h"
#include "game/world/shop/Shop.h"
#include "platform/engine/JsonReader.h"

using namespace Korvel::Delvmar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto read = engine::ReadJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) return 0;
    const nlohmann::ordered_json& value = *read.value;
    const WorldSettings settings = WorldSettings::From(value);
    if (settings.socialPages.size() != 2) std::abort();
    bool fbk = true, upp = false;
    Shop::ReadSavedFlags(value, fbk, upp);
    bool sound = true, music = false;
    GameSettings::ReadSoundSwitches(value, sound, music);
    for (const char* link : {"x", ""}) (void)OurGameElement::IsPackageId(link);
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        const std::string cut = OurGameElement::CutName(text);
        if (cut.size() > text.size()) std::abort();
        const std::string escaped = GameSettings::MyEscapeURL(text);
        if (escaped.find_first_of(" +&?#\n\r") != std::string::npos) std::abort();
    }
    return 0;
}

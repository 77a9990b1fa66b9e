// The game configuration: any text read as the downloaded configuration ends in a playable
// configuration (its own, or the built-in default when it is refused), never in a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "platform/engine/JsonReader.h"

using namespace Korvel::Delvmar;

namespace {
const std::string& Shipped() {
    static const std::string text = [] {
        std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/game_config.json");
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }();
    return text;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameConfigurationManager::ResetForTests();
    LocalizeAndConfigPas::SetConfigurationFile(text);
    LocalizeAndConfigPas::SetDefaultConfigurationFile(Shipped());
    const auto& manager = GameConfigurationManager::Instance();
    auto read = engine::ReadJson(text);
    const bool playable = read && !GameConfigurationManager::Refusal(*read.value);
    // A refused text is replaced by the default; a playable one is kept.
    if (manager.UsesDefault() == playable) std::abort();
    // What the game reads by position is there.
    if (manager.dropData.drop.size() < 4 || manager.shopData.shopContent.size() < 7 ||
        manager.conditionsData.conditions.size() < 2 || manager.rouletteData.golds.size() < 5 ||
        manager.locationData.allLocationArray.empty() || manager.detailData.boer.empty() ||
        manager.detailData.boer.size() != manager.detailData.storage.size())
        std::abort();
    // A deep-change row has at most one count per member of the text it came from.
    const size_t bound = std::max(size, Shipped().size());
    for (const auto& row : manager.resourcesDeepChangeData.resourcesData)
        if (row.resourcesCountArr.size() > bound) std::abort();
    return 0;
}

// The storage's lists of the game save: any JSON text stored as list "S" and list "brrsk" is
// restored into a storage with known kinds and a gem slot, never crashing; afterwards the stored
// total is the sum of the kinds, the amounts and the money are finite and not negative (the money
// within its ceiling), and a save writes the documented shapes again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/UniqRes.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/storage/StorageBrillUnit.h"
#include "game/core/storage/StorageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

using namespace Korvel::Delvmar;
using Json = nlohmann::ordered_json;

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
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Error);
    if (size == 0) return 0;
    auto read = engine::ReadJson(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!read) return 0;
    Managers::EventManager::ResetForTests();
    GameData::ResetForTests();
    Save::SaveCreator::ResetForTests();
    GameConfigurationManager::ResetForTests();
    LocalizeAndConfigPas::SetConfigurationFile(Shipped());
    {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "delvmar-fuzz-storage";
        engine::Engine engine(options);
        auto* storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
        auto* slot = engine::GameObject::Create("Slot")->AddComponent<StorageBrillUnit>();
        auto* gem = engine::GameObject::Create("Gem")->AddComponent<Drop::UniqRes>();
        slot->uniqResLoad = gem;
        storage->createKnownListInStorage = [storage] {
            for (LootType type : {LootType::Stone, LootType::Coal, LootType::Iron}) {
                if (storage->knownRes.size() >= 3) return;
                auto* kind = engine::GameObject::Create("Kind")->AddComponent<Drop::Loot>();
                kind->type = type;
                kind->lootPrice = 1;
                storage->AddKnownRes(kind);
            }
        };
        // The first byte chooses which list the text is, and the offline counts.
        const Json& text = *read.value;
        Json lists = Json::array();
        lists.push_back(Json{{(data[0] & 1) != 0 ? "brrsk" : "S", text}});
        Save::SaveCreator::Load(Json{{"save", lists}});
        OfflineCalcData ocd;
        ocd.deep = static_cast<double>(data[0]) * 100.0;
        if ((data[0] & 2) != 0) ocd.resourcesCount = {1.5, -3, std::nan("")};
        for (int load = 0; load < 2; ++load) {
            Managers::EventManager::LoadGameEvent(ocd);
            GameData::firstStart = false;
        }
        engine.Tick(0.02);
        double sum = 0;
        for (const auto& [kind, amount] : storage->lootDictionary) {
            if (!std::isfinite(amount) || amount < 0) std::abort();
            sum += amount;
        }
        if (storage->resCount != sum) std::abort();
        // Money stays a finite number within the ceiling whatever the list held.
        if (!std::isfinite(storage->money) || storage->money < 0 || storage->money > StorageController::kMoneyCeiling)
            std::abort();
        Managers::EventManager::SaveGameEvent();
        const Json& entry = Save::SaveCreator::save();
        if (!entry.is_object() || !entry["save"].is_array() || entry["save"].size() != 2) std::abort();
        const Json& saved = entry["save"][0]["S"];
        if (!saved.is_array() || saved.size() != 4 || !saved[3]["R"]["R"].is_array()) std::abort();
        if (entry["save"][1] != Json{{"brrsk", Json::array({Json{{"risk", slot->inDaStor}}})}}) std::abort();
    }
    Managers::EventManager::ResetForTests();
    GameData::ResetForTests();
    Save::SaveCreator::ResetForTests();
    GameConfigurationManager::ResetForTests();
    return 0;
}

// The game's save entry: any JSON text stored as the document's "game" record is read back, its
// lists looked up by every key, and saved again, never crashing; a new save of a complete
// collection replaces it with a well-formed entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/core/InvariantNumber.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/SaveKeys.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

using namespace Korvel::Delvmar;
using Json = nlohmann::ordered_json;

namespace {
class Provider : public ISaveProvider {
public:
    bool IsFirstLaunch() const override { return firstLaunch; }
    void SetSaveable(ISaveable*) override {}
    const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>& key) const override {
        return record && key && *key == record->key ? &*record : nullptr;
    }
    void Save(const std::optional<std::string>&, bool) override {}
    bool firstLaunch = false;
    std::optional<Features::Save::SaveData> record;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    Save::SaveCreator::ResetForTests();
    MySaveManager::ResetForTests();
    Managers::EventManager::ResetForTests();
    if (size == 0) return 0;
    auto read = engine::ReadJson(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (!read) return 0;  // the save feature never hands out a refused document
    Provider provider;
    provider.firstLaunch = (data[0] & 1) != 0;
    provider.record = Features::Save::SaveData("game", *read.value);
    MySaveManager manager(&provider);
    manager.ReadSave();
    for (const std::string* key : {&SaveKeys::gameControllerSaveKey, &SaveKeys::drillSaveKey, &SaveKeys::garageSaveKey,
                                   &SaveKeys::storageSaveKey, &SaveKeys::locationSaveKey,
                                   &SaveKeys::spawnTimeControllerSaveKey, &SaveKeys::beamSpawnerSaveKey,
                                   &SaveKeys::boostersSaveKey, &SaveKeys::shopSaveKey, &SaveKeys::brillSaveKey}) {
        const Json list = Save::SaveCreator::GetLoadData(*key);
        if (!list.is_array() && list != Json::object()) std::abort();
        // The lent list is the copied one.
        std::shared_ptr<const Json> holder;
        if (Save::SaveCreator::LoadList(*key, holder) != list) std::abort();
    }
    // Before the scene runs the stored entry goes back as it came.
    if (manager.ToSaveData().data != *read.value) std::abort();
    const auto shared = manager.ToSharedSaveData();
    std::string text;
    InvariantNumber::AppendJson(*shared.data, text);
    if (text != InvariantNumber::DumpJson(manager.ToSaveData().data)) std::abort();
    // One saver: the next save is a fresh, well-formed entry.
    Managers::EventManager::SaveGame.Subscribe([] { Save::SaveCreator::Save("GC", {Save::SaveData("dd", 1.5)}); });
    MySaveManager::SetGameSceneRunning(true);
    const Json entry = manager.ToSaveData().data;
    if (!entry.is_object() || entry.value("version", 0) != 1 || !entry["save"].is_array() || entry["save"].size() != 1)
        std::abort();
    Managers::EventManager::ResetForTests();
    MySaveManager::ResetForTests();
    return 0;
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/GameInterfaces.h"
#include "platform/engine/Component.h"

class SaveFeature;

namespace Korvel::Delvmar::Save {

// One value of a saving component's list: {key: data}.
class SaveData {
public:
    SaveData(std::string key, nlohmann::ordered_json data) : key(std::move(key)), data(std::move(data)) {}
    // A value that is itself a list: data = {key: [each element as {its key: its data}]}.
    SaveData(std::string key, std::vector<SaveData> list);

    nlohmann::ordered_json AsJSONNode() const { return nlohmann::ordered_json{{key, data}}; }

    std::string key;
    nlohmann::ordered_json data;
};

// Collects the saving components' lists during SaveGame and assembles the game's entry
// {"time", "version", "fst", "save"} once every subscriber has handed in its list.
class SaveCreator {
public:
    SaveCreator() = delete;
    static constexpr int32_t kVersion = 1;

    static void Save(const std::string& key, std::vector<SaveData> values);
    // entry: null when there is none.
    static void Load(const nlohmann::ordered_json& entry);
    static void SetFirstStartTime(const ISaveProvider& provider);
    // The list under key in the current entry; an empty object when there is none, and before a
    // load ("Save not found!").
    static nlohmann::ordered_json GetLoadData(const std::string& key);
    // The same in the last entry assembled in this process.
    static nlohmann::ordered_json GetReloadData(const std::string& key);
    // The same two lists lent instead of copied: each stays valid while holder, set here to the
    // entry it is read from, is held.
    static const nlohmann::ordered_json& LoadList(const std::string& key, std::shared_ptr<const nlohmann::ordered_json>& holder);
    static const nlohmann::ordered_json& ReloadList(const std::string& key, std::shared_ptr<const nlohmann::ordered_json>& holder);
    // The empty object that stands for a missing list.
    static const nlohmann::ordered_json& NoList();
    // Starts a new collection: lists of an unfinished one are dropped.
    static void StartCollection();

    static const nlohmann::ordered_json& save() { return *save_; }
    static void setSave(nlohmann::ordered_json entry) { save_ = Share(std::move(entry)); }
    static const nlohmann::ordered_json& resave() { return *resave_; }
    static void setResave(nlohmann::ordered_json entry) { resave_ = Share(std::move(entry)); }
    // The current entry itself: it stays as it is while held, whatever is saved or loaded next.
    static std::shared_ptr<const nlohmann::ordered_json> SharedSave() { return save_; }
    static int64_t FirstStartTime() { return firstStartTime_; }
    static void SetFirstStartTime(int64_t time) { firstStartTime_ = time; }
    static int32_t RedySaveCount() { return redySaveCount_; }
    static int64_t SaveTime() { return saveTime_; }
    static bool DownloadReady() { return downloadReady_; }
    // Entries assembled in this process.
    static uint64_t AssembledCount() { return assembled_; }

    static void ResetForTests();

private:
    static const nlohmann::ordered_json& Find(const nlohmann::ordered_json& entry, const std::string& key);
    static std::shared_ptr<const nlohmann::ordered_json> Share(nlohmann::ordered_json entry) {
        return std::make_shared<const nlohmann::ordered_json>(std::move(entry));
    }

    static inline int32_t redySaveCount_ = 0;
    static inline std::vector<SaveData> dataForSave_;
    static inline int64_t saveTime_ = -1;
    static inline bool downloadReady_ = false;
    // The entry just assembled is both: shared, not copied.
    static inline std::shared_ptr<const nlohmann::ordered_json> save_ = Share(nullptr);
    static inline std::shared_ptr<const nlohmann::ordered_json> resave_ = save_;
    static inline int64_t firstStartTime_ = 0;
    static inline uint64_t assembled_ = 0;
};

}  // namespace Korvel::Delvmar::Save

namespace Korvel::Delvmar {

// The game's saveable: its entry "game" in the save document.
class MySaveManager : public ISaveable {
public:
    static constexpr const char* kKey = "game";

    // Registers with the save feature's provider (when there is one).
    MySaveManager();
    // On a given provider (null: none).
    explicit MySaveManager(ISaveProvider* provider);
    ~MySaveManager() override = default;

    // Reads the game's entry from the loaded document.
    void ReadSave();
    // Until the game scene has run a frame, the entry read at start (null at a first launch);
    // then the entry the saving components assemble, or the previous one when one is missing.
    Features::Save::SaveData ToSaveData() override;
    // The same entry, shared with SaveCreator rather than copied: the document is written from it.
    Features::Save::SharedSaveData ToSharedSaveData() override;

    const nlohmann::ordered_json& GetSave() const { return *getSave_; }

    // The game scene ran its first frame: its saving components are all subscribed.
    static void SetGameSceneRunning(bool running) { gameSceneRunning_ = running; }
    static bool GameSceneRunning() { return gameSceneRunning_; }
    static void ResetForTests() { gameSceneRunning_ = false; }

private:
    SaveFeature* saveFeature_ = nullptr;
    ISaveProvider* saveManager_ = nullptr;
    std::shared_ptr<const nlohmann::ordered_json> getSave_ = std::make_shared<const nlohmann::ordered_json>();
    static inline bool gameSceneRunning_ = false;
};

// In the game scene: tells the save manager after the scene's first frame that its components
// are all in place.
class GameSceneSaveGate : public engine::Component {
public:
    void LateUpdate() override;
    void OnDestroy() override;
};

}  // namespace Korvel::Delvmar

/*
 * Builds the game's save entry from lists handed in one by one, and gives those lists back by key.
 * A save begins in MySaveManager::ToSharedSaveData, which clears the collection and raises the
 * save event; SaveCreator::Save gathers the lists during it and assembles the entry when their
 * number equals the subscriber count. The manager recognises success by the rise of
 * AssembledCount. Entries are immutable and shared by pointer, so a reader holding one is
 * unaffected when a later save replaces it.
 */
#include "game/core/save/GameSave.h"

#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/save/SaveFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/TrustedTime.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar::Save {

using Json = nlohmann::ordered_json;
using Managers::EventManager;

// The key ends up inside data itself: key "a" with the values b = 1 and c = 2 gives {"a": [{"b":
// 1}, {"c": 2}]}. Find relies on this shape when it looks a list up.
SaveData::SaveData(std::string k, std::vector<SaveData> list) : key(std::move(k)) {
    Json array = Json::array();
    array.get_ref<Json::array_t&>().reserve(list.size());
    for (auto& element : list) {
        Json node = Json::object();
        node[std::move(element.key)] = std::move(element.data);
        array.push_back(std::move(node));
    }
    data = Json::object();
    data[key] = std::move(array);
}

void SaveCreator::Save(const std::string& key, std::vector<SaveData> values) {
    // From the first list handed in, LoadList answers with the empty list until Load or ReloadList
    // raises this flag again.
    downloadReady_ = false;
    ++redySaveCount_;
    dataForSave_.emplace_back(key, std::move(values));
    // Calls are counted, not keys, so each subscriber has to call exactly once per collection; a
    // second call under the same key would complete the entry too early.
    if (redySaveCount_ != EventManager::GetSaveSubscribersCount()) return;

    saveTime_ = TrustedTime::ActualTime();
    Json entry = Json::object();
    entry["time"] = std::to_string(saveTime_);
    entry["version"] = kVersion;
    entry["fst"] = firstStartTime_;
    Json lists = Json::array();
    for (auto& list : dataForSave_) lists.push_back(std::move(list.data));
    entry["save"] = std::move(lists);
    save_ = resave_ = Share(std::move(entry));
    // The counters and the new entry are in place before the event goes out, so its handlers see a
    // finished save. The collected lists were moved from and must not be used again.
    redySaveCount_ = 0;
    dataForSave_.clear();
    ++assembled_;
    EventManager::SetNotificationsEvent();
}

// Without this, leftovers would count toward the next save: with seven subscribers, six old lists
// and one new one would pass as a complete entry.
void SaveCreator::StartCollection() {
    redySaveCount_ = 0;
    dataForSave_.clear();
}

// Replaces the current entry only; resave_ keeps the last one assembled. With a null entry the
// first start is taken to be now.
void SaveCreator::Load(const Json& entry) {
    save_ = Share(entry);
    firstStartTime_ = entry.is_null() ? TrustedTime::ActualTime()
                                      : JSONNodeExtension::GetLongOrDefault(entry, "fst", 0);
    downloadReady_ = true;
}

void SaveCreator::SetFirstStartTime(const ISaveProvider& provider) {
    if (provider.IsFirstLaunch()) firstStartTime_ = TrustedTime::ActualTime();
}

// One static object serves all callers, so the reference stays valid without a holder.
const Json& SaveCreator::NoList() {
    static const Json none = Json::object();
    return none;
}

// Returns a reference into entry, valid only while entry lives. The first element containing the
// key decides, and a null entry yields the empty list.
const Json& SaveCreator::Find(const Json& entry, const std::string& key) {
    if (entry.is_object()) {
        auto lists = entry.find("save");
        if (lists != entry.end() && lists->is_array()) {
            for (const auto& element : *lists) {
                if (!element.is_object()) continue;
                auto list = element.find(key);
                // A damaged entry's non-list counts as no list: callers walk arrays only.
                if (list != element.end()) return list->is_array() ? *list : NoList();
            }
        }
    }
    return NoList();
}

Json SaveCreator::GetLoadData(const std::string& key) {
    std::shared_ptr<const Json> holder;
    // The return value is copied out before holder is released.
    return LoadList(key, holder);
}

Json SaveCreator::GetReloadData(const std::string& key) {
    std::shared_ptr<const Json> holder;
    return ReloadList(key, holder);
}

const Json& SaveCreator::LoadList(const std::string& key, std::shared_ptr<const Json>& holder) {
    if (!downloadReady_) {
        engine::LogInfo("Save not found!");
        return NoList();
    }
    holder = save_;
    return Find(*holder, key);
}

// Needs no earlier load: before the first assembly resave_ is null JSON and the result is the
// empty list. Raising the flag also lets LoadList read save_ again.
const Json& SaveCreator::ReloadList(const std::string& key, std::shared_ptr<const Json>& holder) {
    downloadReady_ = true;
    holder = resave_;
    return Find(*holder, key);
}

void SaveCreator::ResetForTests() {
    redySaveCount_ = 0;
    dataForSave_.clear();
    saveTime_ = -1;
    downloadReady_ = false;
    save_ = resave_ = Share(nullptr);
    firstStartTime_ = 0;
    assembled_ = 0;
}

}  // namespace Korvel::Delvmar::Save

namespace Korvel::Delvmar {

using Save::SaveCreator;

MySaveManager::MySaveManager() : MySaveManager(nullptr) {}

MySaveManager::MySaveManager(ISaveProvider* provider) {
    // A null provider is looked up through the save feature; if that gives none either,
    // saveManager_ stays null and ReadSave does nothing.
    if (provider == nullptr) {
        saveFeature_ = FeatureStorageUtils::Get<SaveFeature>();
        provider = saveFeature_ != nullptr ? saveFeature_->SaveManager() : nullptr;
    }
    saveManager_ = provider;
    if (saveManager_ != nullptr) {
        saveManager_->SetSaveable(this);
    } else {
        FeatureStorageUtils::WarnAbsentOnce("MySaveManager", SaveFeature::kName, "the game is not saved");
    }
}

void MySaveManager::ReadSave() {
    if (saveManager_ == nullptr) return;
    // A record from another device reports a first launch and still holds that game: it is loaded.
    const auto* record = saveManager_->GetSaveDataByKey(std::string(kKey));
    // Only a first launch without a record skips Load. A missing record on a later launch goes on
    // as a null entry.
    if (record == nullptr && saveManager_->IsFirstLaunch()) {
        SaveCreator::SetFirstStartTime(*saveManager_);
        return;
    }
    getSave_ = std::make_shared<const nlohmann::ordered_json>(record != nullptr ? record->data : nlohmann::ordered_json());
    SaveCreator::Load(*getSave_);
}

Features::Save::SaveData MySaveManager::ToSaveData() {
    Features::Save::SharedSaveData entry = ToSharedSaveData();
    return {std::move(entry.key), *entry.data};
}

Features::Save::SharedSaveData MySaveManager::ToSharedSaveData() {
    // While the scene is still starting, only some components may have subscribed, and their lists
    // alone would pass as a complete entry; the entry read at start is returned instead.
    if (!gameSceneRunning_) return {kKey, getSave_};
    // Each save counts its lists afresh; one that misses a list keeps the previous entry.
    SaveCreator::StartCollection();
    const uint64_t before = SaveCreator::AssembledCount();
    const auto previous = SaveCreator::SharedSave();
    Managers::EventManager::SaveGameEvent();
    if (SaveCreator::AssembledCount() == before) {
        // Drops the partial lists; having no subscribers at all also ends here, but without the
        // warning.
        SaveCreator::StartCollection();
        if (Managers::EventManager::GetSaveSubscribersCount() > 0)
            GameCore::Logger::Warning("MySaveManager", "A saving component handed in no list; the previous game entry is kept");
        return {kKey, previous};
    }
    return {kKey, SaveCreator::SharedSave()};
}

void GameSceneSaveGate::LateUpdate() {
    MySaveManager::SetGameSceneRunning(true);
    // Disabling itself makes this a one-time step.
    SetEnabled(false);
}

void GameSceneSaveGate::OnDestroy() { MySaveManager::SetGameSceneRunning(false); }

}  // namespace Korvel::Delvmar

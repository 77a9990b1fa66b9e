/*
 * Connects the registered saveables and the entries read at load with SaveFeature, which does the
 * actual saving. The constructor parses the loaded value, and PostInit then opens the gate for
 * ordinary saves and arms the timer. From there Tick leads through TryToSave and Save to the
 * feature. ToJson and AppendJson collect the saveables' data and stamp saveTime, the value
 * TryToSave measures its minimum gap from.
 */
#include "framework/save/SaveManager.h"

#include <algorithm>
#include <utility>

#include "foundation/core/InvariantNumber.h"
#include "framework/save/SaveFeature.h"

namespace Save {

SaveManager::SaveManager(SaveFeature& feature, std::optional<nlohmann::ordered_json> gameSave) : feature_(feature) {
    // The feature's device id must already be set here, since Read compares it with the stored
    // one.
    if (gameSave) state_.Read(std::move(*gameSave), feature_.DeviceId());
}

void SaveManager::SetSaveable(ISaveable* saveable) {
    if (saveable == nullptr) return;
    // A pointer registered twice would put its entry in the document twice. The pointer is kept
    // and called at later saves, so the object has to outlive them.
    if (std::find(state_.saveables.begin(), state_.saveables.end(), saveable) != state_.saveables.end()) return;
    state_.saveables.push_back(saveable);
}

// With duplicate keys the first entry wins. The result points into state_.loaded, so it is valid
// only while that list is unchanged.
const Features::Save::SaveData* SaveManager::GetSaveDataByKey(const std::optional<std::string>& key) const {
    if (!key) return nullptr;
    for (const auto& entry : state_.loaded) {
        if (entry.key == *key) return &entry;
    }
    return nullptr;
}

void SaveManager::Save(const std::optional<std::string>& externalState, bool enableSaveToExternal) {
    // External text may be saved before PostInit, but a blocker stops it too. A refused call is
    // dropped, not queued.
    if ((externalState || state_.initialized) && state_.saveBlockers.empty()) {
        feature_.Save(externalState, enableSaveToExternal);
    }
}

void SaveManager::TryToSave() {
    // With saveTime 1000, an ActualTime of 1059 is skipped and 1060 saves. Any assembled document
    // moves saveTime, not just an autosave.
    if (feature_.ActualTime() - state_.saveTime >= minResaveTime) Save(std::nullopt, true);
}

void SaveManager::Tick(float deltaTime) {
    if (!state_.initialized) return;
    state_.autosaveTimer -= deltaTime;
    if (state_.autosaveTimer < 0) {
        TryToSave();
        // Rearmed in full even when TryToSave declined, so the next attempt is a whole interval
        // away. The overshoot is discarded: 0.25 left minus a 0.5 frame gives -0.25, then 300.
        state_.autosaveTimer = autoSaveTime;
    }
}

void SaveManager::PostInit() {
    state_.initialized = true;
    state_.autosaveTimer = autoSaveTime;
}

nlohmann::ordered_json SaveManager::ToJson() {
    nlohmann::ordered_json save = nlohmann::ordered_json::array();
    save.get_ref<nlohmann::ordered_json::array_t&>().reserve(state_.saveables.size());
    // A saveable may register another while being asked; walk by index over the live list.
    for (size_t i = 0; i < state_.saveables.size(); ++i) {
        // Each entry's data moves into the document: a large entry is never copied on the way.
        Features::Save::SaveData data = state_.saveables[i]->ToSaveData();
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry.get_ref<nlohmann::ordered_json::object_t&>().reserve(2);
        entry["key"] = std::move(data.key);
        entry["data"] = std::move(data.data);
        save.push_back(std::move(entry));
    }
    state_.saveTime = feature_.ActualTime();
    nlohmann::ordered_json gm = nlohmann::ordered_json::object();
    gm.get_ref<nlohmann::ordered_json::object_t&>().reserve(4);
    // Written as a decimal string, for example "3600", which is the form SaveState reads back.
    // Keys keep their insertion order, and AppendJson must use the same order.
    gm["time"] = std::to_string(feature_.PlayedTime());
    gm["version"] = std::to_string(state_.currentVersion);
    gm["deviceId"] = feature_.DeviceId();
    gm["save"] = std::move(save);
    return gm;
}

void SaveManager::AppendJson(std::string& out) {
    // The entries are asked first and the clocks read after, as ToJson does; "time" still comes
    // first in the text, so the entries go to a buffer of their own (kept for the next save).
    std::string save;
    // Taking the buffer out of the member reuses its capacity and keeps this text apart from
    // entriesText_ while saveables run. The swap at the end hands it back.
    save.swap(entriesText_);
    save.clear();
    save.push_back('[');
    for (size_t i = 0; i < state_.saveables.size(); ++i) {
        Features::Save::SharedSaveData data = state_.saveables[i]->ToSharedSaveData();
        if (i != 0) save.push_back(',');
        save += "{\"key\":";
        InvariantNumber::AppendJsonString(data.key, save);
        save += ",\"data\":";
        if (data.data) {
            InvariantNumber::AppendJson(*data.data, save);
        } else {
            // A saveable without data still gets an entry, which keeps the text valid JSON.
            save += "null";
        }
        save.push_back('}');
    }
    save.push_back(']');
    state_.saveTime = feature_.ActualTime();
    out += "{\"time\":";
    InvariantNumber::AppendJsonString(std::to_string(feature_.PlayedTime()), out);
    out += ",\"version\":";
    InvariantNumber::AppendJsonString(std::to_string(state_.currentVersion), out);
    out += ",\"deviceId\":";
    InvariantNumber::AppendJsonString(feature_.DeviceId(), out);
    out += ",\"save\":";
    out += save;
    out.push_back('}');
    entriesText_.swap(save);
}

}  // namespace Save

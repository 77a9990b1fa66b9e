#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/core/GameInterfaces.h"
#include "framework/save/SaveState.h"

class SaveFeature;

namespace Save {

// The game-level save service: registered saveables, the entries read at load, the autosave timer.
class SaveManager : public ISaveProvider {
public:
    static constexpr int64_t minResaveTime = 60;
    static constexpr float autoSaveTime = 300.0f;

    // gameSave: the "gm" value read at load, if any.
    SaveManager(SaveFeature& feature, std::optional<nlohmann::ordered_json> gameSave);

    bool IsFirstLaunch() const override { return state_.prevSessionTime < 0; }
    void SetSaveable(ISaveable* saveable) override;
    const Features::Save::SaveData* GetSaveDataByKey(const std::optional<std::string>& key) const override;
    void Save(const std::optional<std::string>& externalState, bool enableSaveToExternal) override;

    void TryToSave();
    void Tick(float deltaTime);
    void PostInit();
    // The "gm" object; assembling it stamps saveTime.
    nlohmann::ordered_json ToJson();
    // The same object's compact text appended to out, without building it: each saveable's data
    // is written where it is kept.
    void AppendJson(std::string& out);

    // Saving through the manager waits while any blocker is registered.
    void AddSaveBlocker(const void* blocker) { state_.saveBlockers.insert(blocker); }
    void RemoveSaveBlocker(const void* blocker) { state_.saveBlockers.erase(blocker); }

    const SaveState& State() const { return state_; }

private:
    SaveFeature& feature_;
    SaveState state_;
    std::string entriesText_;
};

}  // namespace Save

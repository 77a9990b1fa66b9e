#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/GameInterfaces.h"

namespace Save {

// The game-level part of the save document ("gm").
struct SaveState {
    static constexpr int saveVersion = 1;

    bool initialized = false;
    std::set<const void*> saveBlockers;
    int currentVersion = saveVersion;
    // "time" of the loaded document when this device wrote it, else -1.
    int64_t prevSessionTime = -1;
    // Actual time (Unix seconds) at which the last document was assembled.
    int64_t saveTime = -1;
    float autosaveTimer = 0;
    std::vector<Features::Save::SaveData> loaded;
    std::vector<ISaveable*> saveables;

    // Reads a stored "gm" value. A document of another device (or without "deviceId") counts as a
    // first launch but still hands out its entries.
    void Read(const nlohmann::ordered_json& gameSave, const std::string& deviceId);
    // The same, moving the entries out of gameSave.
    void Read(nlohmann::ordered_json&& gameSave, const std::string& deviceId);
};

}  // namespace Save

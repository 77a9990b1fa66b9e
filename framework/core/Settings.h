#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/core/GCConfig.h"

// The app's settings file: {"framework": the GCConfig members, "app": the app's own options,
// "game": the game's settings}.
struct AppSettings {
    GCConfig framework;
    nlohmann::ordered_json app = nlohmann::ordered_json::object();
    nlohmann::ordered_json game = nlohmann::ordered_json::object();
};

// False with a message for a text that is not a JSON object or a member of the wrong type.
bool ParseSettings(std::string_view text, AppSettings& out, std::string& error);
bool LoadSettingsFile(const std::filesystem::path& file, AppSettings& out, std::string& error);

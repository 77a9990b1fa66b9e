/*
 * Reads the settings text into AppSettings: "framework" goes through GCConfig::FromJson, while
 * "app" and "game" are copied as plain JSON objects. LoadSettingsFile reads the file and hands its
 * text to ParseSettings. On failure both return false with a message and leave `out` unchanged.
 */
#include "framework/core/Settings.h"

#include <utility>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"

bool ParseSettings(std::string_view text, AppSettings& out, std::string& error) {
    auto read = engine::ReadJson(text);
    // Depth is measured only after a failed read, to give too deep nesting its own message.
    if (!read && engine::JsonNestingDepth(text) > engine::kJsonDepthLimit) {
        error = "the settings are " + read.error;
        return false;
    }
    if (!read || !read.value->is_object()) {
        error = "the settings are not a JSON object";
        return false;
    }
    const auto& json = *read.value;
    AppSettings settings;
    auto framework = json.find("framework");
    // Without this member the framework settings stay at their defaults; a null one is an error.
    if (framework != json.end() && !GCConfig::FromJson(*framework, settings.framework, error)) return false;
    for (auto [key, target] : {std::pair<const char*, nlohmann::ordered_json*>{"app", &settings.app},
                               std::pair<const char*, nlohmann::ordered_json*>{"game", &settings.game}}) {
        auto member = json.find(key);
        if (member == json.end()) continue;
        // Null is refused here too, unlike null members inside the framework sections.
        if (!member->is_object()) {
            error = std::string("settings member '") + key + "' must be an object";
            return false;
        }
        *target = *member;
    }
    out = std::move(settings);
    return true;
}

bool LoadSettingsFile(const std::filesystem::path& file, AppSettings& out, std::string& error) {
    auto text = engine::ReadFile(file);
    if (!text) {
        error = "cannot read the settings file " + file.string();
        return false;
    }
    if (!ParseSettings(*text, out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

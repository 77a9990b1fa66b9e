#pragma once

#include <string>
#include <string_view>

namespace engine {

// Stored key-value preferences (string, 32-bit int, float), kept in "prefs.json" in the data
// folder. Each key holds one type; reading it as another type gives the default. Changes are
// written at the end of the frame, on Save(), on pause and at shutdown, always atomically
// (staging file, fsync, rename); a failed frame-end write is retried with a growing delay and
// logged once per distinct error. A file that does not parse, or a link or anything else in its
// place, is set aside as "prefs.json.corrupt" (never followed) and reading starts empty.
struct PlayerPrefs {
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes now if anything changed; false (and an error logged) when writing failed.
    static bool Save();
};

}  // namespace engine

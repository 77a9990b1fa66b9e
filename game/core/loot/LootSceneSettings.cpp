/*
 * Builds the loot settings from one section of a JSON file, on top of the defaults in the struct.
 * Load reads the file and logs the problems; Parse does the work on plain text and can be called
 * without a file. Reader's helpers check presence, type and range, and write to the target after
 * all checks have passed. A rejected entry keeps its default while the remaining ones are still
 * read, except that the four confines are also judged together.
 */
#include "game/core/loot/LootSceneSettings.h"

#include <cmath>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace Korvel::Delvmar {

namespace {
using Json = nlohmann::ordered_json;
// Bound for positions and sizes, wide enough to act as a sanity limit; values of exactly this size
// still pass.
constexpr double kFar = 1e6;

struct Reader {
    std::vector<std::string>* problems;

    void Problem(std::string line) const {
        if (problems != nullptr) problems->push_back(std::move(line));
    }
    // Passes a null parent on as null, so lookups can be nested. A missing key is silent; one of
    // another type is reported.
    const Json* Object(const Json* parent, const char* key) const {
        if (parent == nullptr) return nullptr;
        auto it = parent->find(key);
        if (it == parent->end()) return nullptr;
        if (!it->is_object()) {
            Problem(std::string(key) + " is not an object");
            return nullptr;
        }
        return &*it;
    }
    // Returns true when a value was stored. On false, out is untouched, whether the key was
    // missing or its value was refused.
    bool Number(const Json* parent, const char* key, double low, double high, double& out) const {
        if (parent == nullptr) return false;
        auto it = parent->find(key);
        if (it == parent->end()) return false;
        const double value = it->is_number() ? it->get<double>() : NAN;
        if (!std::isfinite(value) || value < low || value > high) {
            Problem(std::string(key) + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
            return false;
        }
        out = value;
        return true;
    }
    // Converts to the target's own type after the check. The call inside passes a double, for
    // which the non-template overload wins, so this does not call itself.
    template <class T>
    void Number(const Json* parent, const char* key, double low, double high, T& target) const {
        double value = 0.0;
        if (Number(parent, key, low, high, value)) target = static_cast<T>(value);
    }
    // Both numbers are checked before the target is written, so a pair such as [40, -1] changes
    // neither width nor height.
    void Size(const Json* parent, const char* key, engine::Vector2& target) const {
        if (parent == nullptr) return;
        auto it = parent->find(key);
        if (it == parent->end()) return;
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
            Problem(std::string(key) + " is not a [width, height] pair");
            return;
        }
        const double w = (*it)[0].get<double>(), h = (*it)[1].get<double>();
        if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || w > kFar || h > kFar) {
            Problem(std::string(key) + " is out of range");
            return;
        }
        target = {static_cast<float>(w), static_cast<float>(h)};
    }
};
}  // namespace

// An unknown clip name gives a length of 0 rather than an error, so callers cannot tell it from a
// clip set to 0.
float LootSceneSettings::Clip(std::string_view name) const {
    for (const auto& [clip, length] : clips)
        if (clip == name) return length;
    return 0.0f;
}

LootSceneSettings LootSceneSettings::Parse(std::string_view text, std::vector<std::string>* problems) {
    LootSceneSettings s;
    Reader r{problems};
    const auto read = engine::ReadJson(text);
    if (!read.value || !read.value->is_object()) {
        r.Problem(read.value ? "not a JSON object" : "not JSON: " + read.error);
        return s;
    }
    // A section that is present but not an object adds two problems: one from Object and the one
    // below.
    const Json* section = r.Object(&*read.value, kSection);
    if (section == nullptr) {
        r.Problem(std::string("no \"") + kSection + "\" section");
        return s;
    }
    if (const Json* c = r.Object(section, "confines")) {
        // Works on a copy because the limits depend on each other. A file giving yMin 10 and yMax
        // 3 discards all four new limits, and a file giving one limit is tested against the
        // defaults of the others. Equal limits are accepted.
        Confines next = s.confines;
        r.Number(c, "yMin", -kFar, kFar, next.yMin);
        r.Number(c, "yMax", -kFar, kFar, next.yMax);
        r.Number(c, "xMin", -kFar, kFar, next.xMin);
        r.Number(c, "xMax", -kFar, kFar, next.xMax);
        if (next.yMax < next.yMin || next.xMax < next.xMin) r.Problem("confines: a maximum is below its minimum");
        else s.confines = next;
    }
    r.Number(section, "yDestroyLootPosition", -kFar, kFar, s.yDestroyLootPosition);
    if (const Json* taps = r.Object(section, "tapArea")) {
        r.Size(taps, "withoutClickBoost", s.tapAreaWithoutClickBoost);
        r.Size(taps, "withClickBoost", s.tapAreaWithClickBoost);
    }
    r.Number(section, "boxHealth", 1, 1000, s.boxHealth);
    r.Number(section, "spriteScale", 0.01, 1000, s.spriteScale);
    if (const Json* clips = r.Object(section, "clips")) {
        // Goes through the clip names already in the defaults, so the file can change their
        // lengths but not add clips; other names in it are ignored without a report.
        for (auto& [name, length] : s.clips) r.Number(clips, name.c_str(), 0, 60, length);
    }
    return s;
}

LootSceneSettings LootSceneSettings::Load() {
    const auto path = engine::Paths::AssetsDir() / "settings" / kFileName;
    const auto text = engine::ReadFile(path);
    // An unreadable file is not fatal: the caller gets the defaults and the log a warning.
    if (!text) {
        engine::LogWarning("Loot: " + path.string() + " cannot be read; the defaults are used");
        return {};
    }
    std::vector<std::string> problems;
    LootSceneSettings s = Parse(*text, &problems);
    for (const auto& p : problems) engine::LogWarning(std::string("Loot: ") + kFileName + ": " + p);
    return s;
}

}  // namespace Korvel::Delvmar

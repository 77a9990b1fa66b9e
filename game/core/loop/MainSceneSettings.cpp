/*
 * Turns JSON text into the scene's settings, starting from the struct's defaults and overwriting
 * one field at a time. Read parses the text, picks out its sections and passes each field with its
 * bounds to Reader, which either stores the value or adds a line to the problem list.
 * ReadMainSceneSettings wraps this for a file and logs each collected problem as a warning. A bad
 * value therefore costs its own field and leaves the others alone.
 */
#include "game/core/loop/MainSceneSettings.h"

#include <cmath>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

namespace {
using Json = nlohmann::ordered_json;

struct Reader {
    std::vector<std::string>* problems;

    void Problem(std::string line) const {
        if (problems != nullptr) problems->push_back(std::move(line));
    }
    // Null means absent, which is silent, or not an object, which is reported. Number accepts that
    // null, so Read can chain the calls without testing each section.
    const Json* Section(const Json& root, const char* name) const {
        auto it = root.find(name);
        if (it == root.end()) return nullptr;
        if (!it->is_object()) {
            Problem(std::string("\"") + name + "\" is not an object");
            return nullptr;
        }
        return &*it;
    }
    // A finite number within [low, high] into target.
    template <class T>
    void Number(const Json* section, const char* sectionName, const char* key, double low, double high, T& target) const {
        if (section == nullptr) return;
        auto it = section->find(key);
        if (it == section->end()) return;
        // A value of the wrong type becomes NAN, so it fails the finite test below and gets the
        // same message as one out of range.
        const double value = it->is_number() ? it->get<double>() : NAN;
        if (!std::isfinite(value) || value < low || value > high) {
            Problem(std::string(sectionName) + "." + key + " must be a number from " + std::to_string(low) + " to " +
                    std::to_string(high));
            return;
        }
        // The range was tested on the double, so the cast fits the target. An int target drops the
        // fraction: digitCells 4.7 becomes 4, while 20 is refused above and leaves the default 4.
        target = static_cast<T>(value);
    }
};
}  // namespace

MainSceneSettings MainSceneSettings::Read(std::string_view text, std::vector<std::string>* problems) {
    MainSceneSettings s;
    Reader r{problems};
    const auto read = engine::ReadJson(text);
    if (!read.value || !read.value->is_object()) {
        r.Problem(read.value ? "not a JSON object" : "not JSON: " + read.error);
        return s;
    }
    const Json& root = *read.value;
    const Json* depth = r.Section(root, "deepController");
    r.Number(depth, "deepController", "digitCells", 1, 19, s.digitCells);
    r.Number(depth, "deepController", "newUnitPos", -10000, 10000, s.newUnitPos);
    r.Number(depth, "deepController", "fakeUnitPos", -10000, 10000, s.fakeUnitPos);
    const Json* power = r.Section(root, "powerController");
    r.Number(power, "powerController", "chargePerTapMultiplier", 0.001, 1000, s.chargePerTapMultiplier);
    const Json* clips = r.Section(root, "clips");
    r.Number(clips, "clips", "SlideDown", 0, 60, s.slideDownClip);
    r.Number(clips, "clips", "ChargeBatteryWhenStorageIsFull", 0, 60, s.chargeBatteryClip);
    return s;
}

MainSceneSettings ReadMainSceneSettings(const std::filesystem::path& file) {
    const auto text = engine::ReadFile(file);
    if (!text) {
        engine::LogWarning(file.string() + " cannot be read; the scene's built-in values apply");
        return {};
    }
    std::vector<std::string> problems;
    MainSceneSettings settings = MainSceneSettings::Read(*text, &problems);
    for (const auto& problem : problems) engine::LogWarning(file.string() + ": " + problem + "; its default applies");
    return settings;
}

}  // namespace Korvel::Delvmar

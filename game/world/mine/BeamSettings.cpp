/*
 * Reads the beams' tuning from JSON, starting from the struct's defaults and overwriting one field
 * at a time, so a bad value costs only itself. FromAssets loads the file and logs in one line
 * whatever FromText gathered; FromText itself logs nothing. Absent keys, an absent section and a
 * root that isn't an object keep the defaults silently.
 */
#include "game/world/mine/BeamSettings.h"

#include <cmath>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"

namespace Korvel::Delvmar {

namespace {
using Json = nlohmann::ordered_json;

// Appends, so several bad values share one string: "beamThickness is not a positive number;
// bigBeamSpawnPos is not a point [x, y, z]". A null warning drops the notes.
void Note(std::string* warning, const std::string& what) {
    if (warning == nullptr) return;
    if (!warning->empty()) *warning += "; ";
    *warning += what;
}
// Distances and speeds: finite and positive, below a bound far past any screen.
void ReadPositive(const Json& section, const char* key, float& into, std::string* warning) {
    const auto it = section.find(key);
    if (it == section.end()) return;
    if (it->is_number()) {
        const double v = it->get<double>();
        // Both limits are exclusive: 0 and 1000000 are refused, 0.5 is taken. A refused number
        // falls through to the same note as a value of the wrong type.
        if (std::isfinite(v) && v > 0.0 && v < 1e6) {
            into = static_cast<float>(v);
            return;
        }
    }
    Note(warning, std::string(key) + " is not a positive number");
}
void ReadPoint(const Json& section, const char* key, engine::Vector3& into, std::string* warning) {
    const auto it = section.find(key);
    if (it == section.end()) return;
    if (it->is_array() && it->size() == 3) {
        float v[3];
        bool ok = true;
        for (size_t i = 0; i < 3; ++i) {
            const auto& e = (*it)[i];
            // The type test must come first, since get<double>() throws on a string. Once ok is
            // false, the remaining elements are no longer read.
            ok = ok && e.is_number() && std::isfinite(e.get<double>()) && std::fabs(e.get<double>()) < 1e6;
            if (ok) v[i] = static_cast<float>(e.get<double>());
        }
        if (ok) {
            // Written only when all three elements pass, so [0, "x", 5] leaves the default point
            // whole instead of mixing old and new coordinates.
            into = {v[0], v[1], v[2]};
            return;
        }
    }
    Note(warning, std::string(key) + " is not a point [x, y, z]");
}
}  // namespace

BeamSettings BeamSettings::FromText(std::string_view text, std::string* warning) {
    BeamSettings settings;
    const auto read = engine::ReadJson(text);
    if (!read) {
        Note(warning, "not JSON: " + read.error);
        return settings;
    }
    const Json& root = *read.value;
    if (!root.is_object()) return settings;
    const auto section = root.find("beams");
    if (section == root.end()) return settings;
    if (!section->is_object()) {
        Note(warning, "beams is not an object");
        return settings;
    }
    ReadPositive(*section, "beamThickness", settings.beamThickness, warning);
    ReadPositive(*section, "digAfterBeamCrash", settings.digAfterBeamCrash, warning);
    ReadPositive(*section, "advBeamEndSpeed", settings.advBeamEndSpeed, warning);
    ReadPositive(*section, "smallBeamSpeedAfterCrush", settings.smallBeamSpeedAfterCrush, warning);
    ReadPositive(*section, "depthFlasherThreshold", settings.depthFlasherThreshold, warning);
    ReadPoint(*section, "bigBeamSpawnPos", settings.bigBeamSpawnPos, warning);
    ReadPoint(*section, "smallBeamSpawnPos", settings.smallBeamSpawnPos, warning);
    return settings;
}

BeamSettings BeamSettings::FromAssets() {
    const auto text = engine::ReadFile(engine::Paths::AssetsDir() / "settings" / "main_scene.json");
    if (!text) return {};
    std::string warning;
    BeamSettings settings = FromText(*text, &warning);
    if (!warning.empty()) engine::LogWarning("main_scene.json: " + warning);
    return settings;
}

}  // namespace Korvel::Delvmar

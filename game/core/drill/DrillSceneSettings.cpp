/*
 * Reads the "drill" section of a JSON text into the drill's scene settings. Read starts from the
 * built-in defaults and lets Reader overwrite a field only when its value is present and valid, so
 * a bad entry costs just that one value. Complaints are gathered as lines in the caller's list,
 * which may be null, and settings are returned in every case. Name later turns the picture
 * patterns read here into names for each band.
 */
#include "game/core/drill/DrillSceneSettings.h"

#include <cmath>

#include "platform/engine/JsonReader.h"

namespace Korvel::Delvmar::Drill {

namespace {
using Json = nlohmann::ordered_json;

// Each reading method follows one rule: a missing key is silently accepted, a bad value adds a
// problem, and in both cases the target keeps what it had.
struct Reader {
    const Json* section;
    std::vector<std::string>* problems;

    void Problem(std::string line) const {
        if (problems != nullptr) problems->push_back(std::move(line));
    }
    // Accepts a null section and finds nothing in it, so Read can pass on an absent "clips" or
    // "picture" without checks. The result points into the parsed document and is valid only as
    // long as that document.
    const Json* Find(const Json* in, const char* key) const {
        if (in == nullptr) return nullptr;
        auto it = in->find(key);
        return it == in->end() ? nullptr : &*it;
    }
    void Number(const Json* in, const std::string& where, const char* key, double low, double high, float& target) const {
        const Json* v = Find(in, key);
        if (v == nullptr) return;
        // Anything that is not a number becomes NAN and fails the isfinite test below. That test
        // is needed because comparisons with NAN are false and the range check alone would let it
        // through.
        const double value = v->is_number() ? v->get<double>() : NAN;
        // Both limits are allowed: for tapScale 0.01 passes, while 0 is refused and the default
        // stays.
        if (!std::isfinite(value) || value < low || value > high) {
            Problem(where + key + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
            return;
        }
        target = static_cast<float>(value);
    }
    void Text(const Json* in, const std::string& where, const char* key, std::string& target) const {
        const Json* v = Find(in, key);
        if (v == nullptr) return;
        if (!v->is_string() || v->get_ref<const std::string&>().empty() || v->get_ref<const std::string&>().size() > 128) {
            Problem(where + key + " must be a text of 1 to 128 characters");
            return;
        }
        target = v->get<std::string>();
    }
    void Colour(const Json* in, const std::string& where, const char* key, engine::Color& target) const {
        const Json* v = Find(in, key);
        if (v == nullptr) return;
        float parts[4] = {0, 0, 0, 0};
        // The loop stops at the first bad part, and the target is written only after all four have
        // passed, so a colour is never half replaced.
        bool ok = v->is_array() && v->size() == 4;
        for (size_t i = 0; ok && i < 4; ++i) {
            const Json& p = (*v)[i];
            const double value = p.is_number() ? p.get<double>() : NAN;
            ok = std::isfinite(value) && value >= 0.0 && value <= 1.0;
            parts[i] = static_cast<float>(value);
        }
        if (!ok) {
            Problem(where + key + " must be four numbers from 0 to 1");
            return;
        }
        target = {parts[0], parts[1], parts[2], parts[3]};
    }
};
}  // namespace

DrillSceneSettings DrillSceneSettings::Read(std::string_view text, std::vector<std::string>* problems) {
    DrillSceneSettings s;
    const auto read = engine::ReadJson(text);
    if (!read.value || !read.value->is_object()) {
        // Tells a valid JSON text of the wrong kind, such as an array, from a text that could not
        // be parsed, which also carries the parser's error.
        if (problems != nullptr) problems->push_back(read.value ? "not a JSON object" : "not JSON: " + read.error);
        return s;
    }
    Reader r{nullptr, problems};
    const Json* drill = r.Find(&*read.value, "drill");
    // The whole section is optional: without it the defaults are returned and no problem is noted.
    if (drill == nullptr) return s;
    if (!drill->is_object()) {
        r.Problem("\"drill\" is not an object");
        return s;
    }
    const std::string at = "drill.";
    r.Number(drill, at, "tapScale", 0.01, 100, s.tapScale);
    r.Colour(drill, at, "tapColor", s.tapColor);
    r.Number(drill, at, "tapTime", 0, 60, s.tapTime);
    r.Number(drill, at, "powerAnimationScale", 0, 100, s.powerAnimationScale);
    r.Number(drill, at, "usualAnimationScale", 0, 100, s.usualAnimationScale);
    const Json* clips = r.Find(drill, "clips");
    if (clips != nullptr && !clips->is_object()) {
        r.Problem("drill.clips is not an object");
        // With the pointer cleared, the reads below find nothing and the clip defaults stay, so
        // the wrong type is reported once.
        clips = nullptr;
    }
    const std::string atClips = "drill.clips.";
    r.Number(clips, atClips, "HullMakeOut", 0, 60, s.makeOutClip);
    r.Number(clips, atClips, "HullSet", 0, 60, s.setClip);
    r.Number(clips, atClips, "HullSetEffect", 0, 60, s.setEffectTime);
    r.Number(clips, atClips, "Tremor", 0, 60, s.tremorClip);
    r.Number(clips, atClips, "SetUpDownDrillLocation", 0, 60, s.upDownClip);
    r.Number(clips, atClips, "StartWithoutLoad", 0, 60, s.startWithoutLoadClip);
    r.Number(clips, atClips, "ShowLabel", 0, 60, s.labelClip);
    // Checked after both values are read, since either may come from the text or from the
    // defaults. With HullSet 0.5 and HullSetEffect 0.8 the effect is moved to 0.5, the clip's end.
    if (s.setEffectTime > s.setClip) {
        r.Problem("drill.clips.HullSetEffect must not come after the end of HullSet");
        s.setEffectTime = s.setClip;
    }
    const Json* picture = r.Find(drill, "picture");
    if (picture != nullptr && !picture->is_object()) {
        r.Problem("drill.picture is not an object");
        picture = nullptr;
    }
    const std::string atPicture = "drill.picture.";
    r.Text(picture, atPicture, "boerSprite", s.boerSprite);
    r.Text(picture, atPicture, "storageSprite", s.storageSprite);
    r.Text(picture, atPicture, "hullMidSprite", s.hullMidSprite);
    r.Text(picture, atPicture, "hullBotSprite", s.hullBotSprite);
    r.Text(picture, atPicture, "ladlesPicture", s.ladlesPicture);
    r.Text(picture, atPicture, "engineSkeleton", s.engineSkeleton);
    r.Text(picture, atPicture, "batterySkeleton", s.batterySkeleton);
    r.Text(picture, atPicture, "hullTopSkeleton", s.hullTopSkeleton);
    return s;
}

// Replaces the first "{}" with the band, or appends the band if there is none: "hull_{}_mid" with
// 2 gives "hull_2_mid", and "hull" with 2 gives "hull2". A second "{}" stays as it is.
std::string DrillSceneSettings::Name(const std::string& pattern, int band) {
    const auto at = pattern.find("{}");
    if (at == std::string::npos) return pattern + std::to_string(band);
    return pattern.substr(0, at) + std::to_string(band) + pattern.substr(at + 2);
}

}  // namespace Korvel::Delvmar::Drill

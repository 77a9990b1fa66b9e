/*
 * Turns a JSON text into a CaveSettings, starting from the struct's defaults and overwriting just
 * the values that are present and of the right kind. ReadCaveSettings walks the "cave" object
 * through Member, which passes a missing node on as null, so the readers need no checks between
 * levels. Numbers are clamped to a range before they are stored.
 */
#include "game/world/cave/CaveSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/JsonReader.h"

namespace Korvel::Delvmar {

namespace {

using Json = nlohmann::ordered_json;

// Null in gives null out, so lookups can be nested: if "cave" is missing, every read below it does
// nothing.
const Json* Member(const Json* node, const char* key) {
    if (node == nullptr || !node->is_object()) return nullptr;
    auto it = node->find(key);
    return it == node->end() ? nullptr : &*it;
}

void ReadFloat(const Json* node, const char* key, float& out, float lo = -1e6f, float hi = 1e6f) {
    if (const Json* v = Member(node, key); v != nullptr && v->is_number())
        out = static_cast<float>(std::clamp(v->get<double>(), static_cast<double>(lo), static_cast<double>(hi)));
}

void ReadInt(const Json* node, const char* key, int& out, int lo, int hi) {
    // Floor rounds downward, so 2.9 becomes 2 and -0.5 becomes -1. The clamp is done as a double
    // because converting a number too large for int is undefined.
    if (const Json* v = Member(node, key); v != nullptr && v->is_number())
        out = static_cast<int>(std::clamp(std::floor(v->get<double>()), static_cast<double>(lo), static_cast<double>(hi)));
}

void ReadRange(const Json* node, const char* key, engine::Vector2& out) {
    const Json* v = Member(node, key);
    // Both ends must be numbers or the whole range keeps its default; a half-read pair could mix a
    // new end with an old one. The order of the two ends is not checked.
    if (v == nullptr || !v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) return;
    out = {static_cast<float>(std::clamp((*v)[0].get<double>(), -1e6, 1e6)),
           static_cast<float>(std::clamp((*v)[1].get<double>(), -1e6, 1e6))};
}

void ReadColumn(const Json* node, CaveSettings::Column& column) {
    ReadFloat(node, "scrollSpeedModifier", column.scrollSpeedModifier);
    ReadInt(node, "alignment", column.alignment, -10, 10);
    ReadFloat(node, "minHeightOrigin", column.minHeightOrigin, -100.0f, 100.0f);
    ReadInt(node, "orderInLayer", column.orderInLayer, -1000, 1000);
}

}  // namespace

CaveSettings ReadCaveSettings(std::string_view text, std::string* error) {
    CaveSettings out;
    auto read = engine::ReadJson(text);
    if (!read || !read.value->is_object()) {
        // `error` is written only on this path, so a caller's string keeps its content after a
        // successful read.
        if (error != nullptr) *error = read ? "not a JSON object" : read.error;
        return out;
    }
    const Json* cave = Member(&*read.value, "cave");
    ReadFloat(Member(cave, "background"), "scrollSpeedModifier", out.backgroundParallax);
    if (const Json* strips = Member(cave, "strips"); strips != nullptr && strips->is_array()) {
        // Entries go by position: the first is strip 1, the second strip 2, and further ones are
        // ignored. The columns work likewise, left before right.
        if (strips->size() > 0) ReadFloat(&(*strips)[0], "scrollSpeedModifier", out.strip1Modifier);
        if (strips->size() > 1) ReadFloat(&(*strips)[1], "scrollSpeedModifier", out.strip2Modifier);
    }
    if (const Json* columns = Member(cave, "columns"); columns != nullptr && columns->is_array()) {
        if (columns->size() > 0) ReadColumn(&(*columns)[0], out.left);
        if (columns->size() > 1) ReadColumn(&(*columns)[1], out.right);
    }
    const Json* emitter = Member(cave, "stoneEmitter");
    ReadInt(emitter, "curves", out.curves, 0, 16);
    ReadRange(emitter, "speedRange", out.speedRange);
    ReadRange(emitter, "emitIntervalRange", out.emitIntervalRange);
    ReadRange(emitter, "scaleRange", out.scaleRange);
    ReadRange(emitter, "rotationSpeedRange", out.rotationSpeedRange);
    ReadRange(emitter, "shakeAmplitude", out.shakeAmplitude);
    ReadRange(emitter, "shakePeriod", out.shakePeriod);
    // Stones are made in advance; a bound keeps a setting from filling the memory.
    ReadInt(emitter, "stoneCount", out.stoneCount, 0, 200);
    return out;
}

}  // namespace Korvel::Delvmar

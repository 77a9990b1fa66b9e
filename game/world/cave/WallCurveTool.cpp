/*
 * Turns an authored ground outline in JSON into the two texts of a level. The text is checked
 * completely first, so a refusal leaves no objects in the scene. Then a temporary object with a
 * curve and a MeshGenerator is built, run once, read out and destroyed.
 */
#include "game/world/cave/WallCurveTool.h"

#include <algorithm>
#include <cfloat>

#include "game/world/cave/CaveTexts.h"
#include "game/world/cave/MeshGenerator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"

namespace Korvel::Delvmar {

namespace {

using Json = nlohmann::ordered_json;

// Callers that do not want the reason may pass null.
std::optional<LevelTexts> Refuse(std::string* error, std::string why) {
    if (error != nullptr) *error = std::move(why);
    return std::nullopt;
}

// A missing or non-numeric entry counts as 0, so [5, 7] gets z = 0. Clamping comes before the cast
// because a double beyond float's range, such as 1e300, has no defined conversion.
float Coordinate(const Json& p, size_t i) {
    if (i >= p.size() || !p[i].is_number()) return 0.0f;
    return static_cast<float>(std::clamp(p[i].get<double>(), -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

std::optional<LevelTexts> MakeLevelTexts(std::string_view anchorsText, std::string* error) {
    auto read = engine::ReadJson(anchorsText);
    if (!read) return Refuse(error, "the anchors do not read: " + read.error);
    const Json& doc = *read.value;
    const auto anchors = doc.is_object() ? doc.find("anchors") : doc.end();
    if (!doc.is_object() || anchors == doc.end() || !anchors->is_array())
        return Refuse(error, "the anchors file needs an array \"anchors\"");
    if (anchors->size() < 2)
        return Refuse(error, "a ground curve needs at least two anchors, it has " + std::to_string(anchors->size()));
    // Gives -1 for a key that is missing, not an integer or out of range; with three anchors 0 to
    // 2 pass, while 3 and 1.0 do not.
    auto index = [&](const char* key) -> long long {
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_number_integer()) return -1;
        const long long i = it->get<long long>();
        return i >= 0 && static_cast<size_t>(i) < anchors->size() ? i : -1;
    };
    const long long left = index("leftStart"), right = index("rightStart");
    if (left < 0 || right < 0) return Refuse(error, "\"leftStart\" and \"rightStart\" must be indices of anchors");
    for (const auto& p : *anchors)
        if (!p.is_array() || p.size() < 2 || p.size() > 3)
            return Refuse(error, "every anchor is an array [x, y] or [x, y, z]");

    auto* holder = engine::GameObject::Create("WallCurveTool");
    auto* curve = engine::GameObject::Create("Curve", holder)->AddComponent<render2d::BezierCurve>();
    // Kept in the order of the anchors, so the checked start indices apply to it directly.
    std::vector<render2d::BezierPoint*> made;
    for (const auto& p : *anchors)
        made.push_back(curve->AddPointAt({Coordinate(p, 0), Coordinate(p, 1), Coordinate(p, 2)}));
    auto* generator = holder->AddComponent<MeshGenerator>();
    holder->AddComponent<render2d::MeshFilter>();
    generator->curve = curve;
    generator->leftStartPoint = made[static_cast<size_t>(left)];
    generator->rightStartPoint = made[static_cast<size_t>(right)];
    // Called directly rather than left to Start, since the results are read on the next line.
    generator->Generate();
    // Both texts are taken before the holder goes, as the generator lives on it; GenerateJSON
    // needs the points that Generate collected.
    LevelTexts out{WriteMeshText(*generator->mesh), generator->GenerateJSON()};
    engine::DestroyImmediate(holder);
    return out;
}

}  // namespace Korvel::Delvmar

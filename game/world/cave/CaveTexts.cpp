/*
 * Reads and writes the cave's JSON texts: the stone palette, the wall curves and the ground
 * meshes. Each parser goes through ReadObject, which reports a text that is no JSON object, and
 * takes its numbers through NumberAt, where a missing one counts as 0. The writers produce the
 * shape that the matching parser reads, with floats in their shortest exact form. SplitWalls then
 * turns a parsed curve into the two point lists of the walls.
 */
#include "game/world/cave/CaveTexts.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdlib>

#include "platform/engine/JsonReader.h"

namespace Korvel::Delvmar {

namespace {

using Json = nlohmann::ordered_json;

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

float NumberAt(const Json& array, size_t i) {
    if (!array.is_array() || i >= array.size() || !array[i].is_number()) return 0.0f;
    // Out of a float's range is clamped rather than converted.
    const double v = array[i].get<double>();
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

engine::Vector3 VectorOf(const Json& array) { return {NumberAt(array, 0), NumberAt(array, 1), NumberAt(array, 2)}; }

// The shortest text of the float, read back as the JSON number: the written text is readable
// and reads back as exactly the same float.
Json FloatNumber(float v) {
    // The shortest text of a float is far below 32 characters, so there is always room for the
    // terminator that to_chars does not write.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    *result.ptr = '\0';
    // Widening 0.1f straight to double would be written as 0.10000000149011612; going through the
    // text "0.1" gives the double 0.1.
    return Json(std::strtod(buffer, nullptr));
}

Json VectorJson(engine::Vector3 v) { return Json::array({FloatNumber(v.x), FloatNumber(v.y), FloatNumber(v.z)}); }

std::optional<Json> ReadObject(std::string_view text, std::string* error) {
    auto read = engine::ReadJson(text);
    if (!read) {
        SetError(error, read.error);
        return std::nullopt;
    }
    if (!read.value->is_object()) {
        SetError(error, "not a JSON object");
        return std::nullopt;
    }
    return std::move(*read.value);
}

}  // namespace

std::vector<engine::Color> ParseStonePalette(std::string_view text, std::string* error) {
    std::vector<engine::Color> palette;
    auto doc = ReadObject(text, error);
    if (!doc) return palette;
    auto it = doc->find("Colors");
    if (it == doc->end() || !it->is_array()) return palette;
    for (size_t i = 0; i < it->size(); ++i) {
        const Json& element = (*it)[i];
        // Stays null when the element or its key is missing, and NumberAt then reads 0 three
        // times. The black entry keeps the later colours at their own indices.
        Json rgb;
        if (element.is_object()) {
            // Keys count from 1 while the array counts from 0: element 2 is read under "3".
            auto entry = element.find(std::to_string(i + 1));
            if (entry != element.end()) rgb = *entry;
        }
        palette.push_back({NumberAt(rgb, 0), NumberAt(rgb, 1), NumberAt(rgb, 2), 1.0f});
    }
    return palette;
}

std::optional<WallCurveText> ParseWallCurveText(std::string_view text, std::string* error) {
    auto doc = ReadObject(text, error);
    if (!doc) return std::nullopt;
    WallCurveText out;
    if (auto it = doc->find("LeftStartPoint"); it != doc->end()) out.leftStart = VectorOf(*it);
    if (auto it = doc->find("RightStartPoint"); it != doc->end()) out.rightStart = VectorOf(*it);
    const size_t keys = doc->size();
    // Three named keys plus ten anchors make 13 keys, so k runs from 0 to 9. Adding 4 on the left,
    // rather than subtracting it from the unsigned count, gives no anchors for fewer than four
    // keys.
    for (size_t k = 0; k + 4 <= keys; ++k)
        if (auto it = doc->find(std::to_string(k)); it != doc->end()) out.anchors.push_back(VectorOf(*it));
    return out;
}

std::string WriteWallCurveText(engine::Vector3 leftStart, engine::Vector3 rightStart,
                               const std::vector<engine::Vector3>& anchors) {
    Json doc = Json::object();
    // This key counts among the three that ParseWallCurveText allows for. Without it ten anchors
    // would make 12 keys, and the last anchor would not be read.
    doc["time"] = 1488;
    doc["LeftStartPoint"] = VectorJson(leftStart);
    doc["RightStartPoint"] = VectorJson(rightStart);
    for (size_t k = 0; k < anchors.size(); ++k) doc[std::to_string(k)] = VectorJson(anchors[k]);
    return doc.dump();
}

void SplitWalls(const WallCurveText& text, float groundY, std::vector<engine::Vector3>& left,
                std::vector<engine::Vector3>& right) {
    left.clear();
    right.clear();
    const auto& a = text.anchors;
    bool started = false;
    // Walks backward; the test comes before the decrement, so the unsigned k ends cleanly after
    // anchor 0. With six anchors, leftStart equal to anchor 2 and rightStart to anchor 3, left
    // becomes 2, 1, 0 and right 3, 4, 5.
    for (size_t k = a.size(); k-- > 0;) {
        // The start is compared with the anchor as read, before groundY is added.
        if (!started && a[k] == text.leftStart) started = true;
        if (started) left.push_back({a[k].x, a[k].y + groundY, a[k].z});
    }
    started = false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (!started && a[k] == text.rightStart) started = true;
        if (started) right.push_back({a[k].x, a[k].y + groundY, a[k].z});
    }
}

render2d::MeshPtr ParseMeshText(std::string_view text, std::string* error) {
    auto doc = ReadObject(text, error);
    if (!doc) return nullptr;
    const auto vertices = doc->find("vertices");
    const auto triangles = doc->find("triangles");
    const auto uv = doc->find("uv");
    if (vertices == doc->end() || triangles == doc->end() || uv == doc->end() || !vertices->is_array() ||
        !triangles->is_array() || !uv->is_array()) {
        SetError(error, "a mesh needs the arrays \"vertices\", \"triangles\" and \"uv\"");
        return nullptr;
    }
    // One texture coordinate belongs to each vertex, and three indices make a triangle.
    if (uv->size() != vertices->size() || triangles->size() % 3 != 0) {
        SetError(error, "the texture coordinates or the triangle indices do not fit the vertices");
        return nullptr;
    }
    std::vector<engine::Vector3> v;
    std::vector<engine::Vector2> t;
    std::vector<int32_t> indices;
    for (const auto& p : *vertices) v.push_back(VectorOf(p));
    for (const auto& p : *uv) t.push_back({NumberAt(p, 0), NumberAt(p, 1)});
    for (const auto& i : *triangles) {
        // The range is checked in 64 bits before the index is narrowed, and against v, so the
        // vertices have to be filled by now.
        if (!i.is_number_integer() || i.get<int64_t>() < 0 || i.get<int64_t>() >= static_cast<int64_t>(v.size())) {
            SetError(error, "a triangle index names no vertex");
            return nullptr;
        }
        indices.push_back(static_cast<int32_t>(i.get<int64_t>()));
    }
    auto mesh = std::make_shared<render2d::Mesh>();
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(indices));
    mesh->SetUV(std::move(t));
    // Normals and bounds follow from the vertices and triangles, so they are worked out after
    // those are set; the text holds neither.
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::string WriteMeshText(const render2d::Mesh& mesh) {
    Json doc = Json::object();
    Json vertices = Json::array(), triangles = Json::array(), uv = Json::array();
    for (const auto& p : mesh.vertices()) vertices.push_back(VectorJson(p));
    for (int32_t i : mesh.triangles()) triangles.push_back(i);
    for (const auto& p : mesh.uv()) uv.push_back(Json::array({FloatNumber(p.x), FloatNumber(p.y)}));
    doc["vertices"] = std::move(vertices);
    doc["triangles"] = std::move(triangles);
    doc["uv"] = std::move(uv);
    return doc.dump();
}

}  // namespace Korvel::Delvmar

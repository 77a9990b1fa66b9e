/*
 * Turns the anchors of a curve into a strip of quads standing on y = 0 and hands it to the
 * object's mesh filter. Generate runs the steps in their needed order: GenerateMesh reads the
 * anchors and fills the vertex and index lists, then CreateMesh loads them into the mesh.
 * GenerateJSON reads the unscaled anchors kept by the same run, so it has points to write after
 * Generate.
 */
#include "game/world/cave/MeshGenerator.h"

#include "game/world/cave/CaveTexts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

void MeshGenerator::InitVar() {
    triangles.clear();
    meshVertices.clear();
}

void MeshGenerator::Generate() {
    GenerateMesh();
    CreateMesh();
}

void MeshGenerator::GetPoints() {
    points.clear();
    pointsForJSON.clear();
    if (const auto* c = curve.Get())
        for (const auto* anchor : c->GetAnchorPoints()) {
            points.push_back(anchor->position());
            pointsForJSON.push_back(anchor->position());
        }
}

void MeshGenerator::GenerateMesh() {
    GetPoints();
    mesh = std::make_shared<render2d::Mesh>();
    mesh->name = meshName;
    meshVertices.clear();
    triangles.clear();
    const size_t n = points.size();
    // The last anchor's quad reaches back to the one before it, so a single anchor has nothing to
    // stand on.
    if (n < 2) {
        engine::LogError("MeshGenerator: a ground curve needs at least two anchors, it has " + std::to_string(n));
        return;
    }
    // Each anchor adds four vertices and six indices. Anchors (0, 160) and (320, 320) give a first
    // quad of (0,0), (0,1), (1,0), (1,2) after scaling.
    for (size_t i = 0; i < n; ++i) {
        const engine::Vector3 a = points[i];
        if (i + 1 < n) {
            const engine::Vector3 b = points[i + 1];
            meshVertices.insert(meshVertices.end(), {{a.x, 0, 0}, {a.x, a.y, 0}, {b.x, 0, 0}, {b.x, b.y, 0}});
        } else {
            // The last anchor has no successor, so it looks back; the repeated base corner makes
            // its second triangle empty.
            const engine::Vector3 p = points[i - 1];
            meshVertices.insert(meshVertices.end(), {{a.x, 0, 0}, {a.x, a.y, 0}, {p.x, 0, 0}, {p.x, 0, 0}});
        }
    }
    for (auto& v : meshVertices) v = {v.x / 320.0f, v.y / 160.0f, 0.0f};
    for (size_t j = 0; j < n; ++j) {
        // Index of the quad's fourth vertex. The last quad runs leftwards, so its order is swapped
        // to keep the same winding.
        const auto a = static_cast<int32_t>(4 * j + 3);
        if (j + 1 < n)
            triangles.insert(triangles.end(), {a - 3, a - 2, a - 1, a - 1, a - 2, a});
        else
            triangles.insert(triangles.end(), {a - 2, a - 3, a - 1, a - 1, a - 3, a});
    }
}

void MeshGenerator::CreateMesh() {
    if (!mesh) mesh = std::make_shared<render2d::Mesh>();
    mesh->Clear();
    mesh->SetVertices(meshVertices);
    mesh->SetTriangles(triangles);
    std::vector<engine::Vector2> uv;
    uv.reserve(meshVertices.size());
    for (const auto& v : meshVertices) uv.push_back({v.x, v.y});
    mesh->SetUV(std::move(uv));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    if (auto* filter = GetGameObject()->GetComponent<render2d::MeshFilter>()) filter->mesh = mesh;
}

std::string MeshGenerator::GenerateJSON() const {
    const engine::Vector3 left = leftStartPoint ? leftStartPoint->position() : engine::Vector3{};
    const engine::Vector3 right = rightStartPoint ? rightStartPoint->position() : engine::Vector3{};
    return WriteWallCurveText(left, right, pointsForJSON);
}

}  // namespace Korvel::Delvmar

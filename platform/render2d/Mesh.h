#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/Material.h"

namespace render2d {

// Axis-aligned box: centre and half extents.
struct Bounds {
    engine::Vector3 center;
    engine::Vector3 extents;
    engine::Vector3 Min() const { return center - extents; }
    engine::Vector3 Max() const { return center + extents; }
    engine::Vector3 Size() const { return extents * 2.0f; }
};

// Triangles in the object's local space: vertices, three indices per triangle, one texture
// coordinate per vertex. Normals and bounds are recomputed on request.
class Mesh {
public:
    std::string name;

    const std::vector<engine::Vector3>& vertices() const { return vertices_; }
    const std::vector<int32_t>& triangles() const { return triangles_; }
    const std::vector<engine::Vector2>& uv() const { return uv_; }
    const std::vector<engine::Vector3>& normals() const { return normals_; }
    const Bounds& bounds() const { return bounds_; }

    void SetVertices(std::vector<engine::Vector3> vertices) { vertices_ = std::move(vertices); }
    void SetTriangles(std::vector<int32_t> triangles) { triangles_ = std::move(triangles); }
    void SetUV(std::vector<engine::Vector2> uv) { uv_ = std::move(uv); }
    void Clear();
    // Per vertex: the normalised sum of the faces it belongs to (+z for a flat or lone vertex).
    void RecalculateNormals();
    void RecalculateBounds();
    // Triangles whose three indices name vertices; a drawer skips the others.
    bool TriangleValid(size_t first) const;

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<int32_t> triangles_;
    std::vector<engine::Vector2> uv_;
    std::vector<engine::Vector3> normals_;
    Bounds bounds_;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Holds the mesh its object shows.
class MeshFilter : public engine::Component {
public:
    MeshPtr mesh;
};

// Draws its object's MeshFilter with a material through the main camera, sorted among the sprite
// renderers by layer and order.
class MeshRenderer : public engine::Component {
public:
    MaterialPtr sharedMaterial;
    int sortingLayer = 0;
    int sortingOrder = 0;

    const MaterialPtr& material() const { return sharedMaterial; }
    void SetMaterial(MaterialPtr m) { sharedMaterial = std::move(m); }

    // The enabled renderers on active objects of the current engine, in draw order.
    static std::vector<MeshRenderer*> InDrawOrder();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace render2d

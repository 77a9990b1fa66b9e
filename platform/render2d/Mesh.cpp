/*
 * Computes a mesh's normals and bounds and lists the enabled mesh renderers in drawing order. The
 * mesh's setters leave normals and bounds as they were, so a caller that changes the vertices must
 * recalculate both, in either order; changed triangles affect the normals alone. Renderers join
 * and leave EnabledRegistry as they are enabled, disabled or destroyed, and InDrawOrder sorts a
 * fresh list at each call.
 */
#include "platform/render2d/Mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/EnabledRegistry.h"

namespace render2d {

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    uv_.clear();
    normals_.clear();
    bounds_ = {};
}

// Takes a position in the index list, not a triangle number: the second triangle starts at 3. An
// incomplete group at the end is invalid.
bool Mesh::TriangleValid(size_t first) const {
    if (first + 2 >= triangles_.size()) return false;
    // A signed 64-bit count lets negative indices be compared without turning into huge unsigned
    // values.
    const auto n = static_cast<int64_t>(vertices_.size());
    for (size_t k = first; k < first + 3; ++k)
        if (triangles_[k] < 0 || triangles_[k] >= n) return false;
    return true;
}

void Mesh::RecalculateNormals() {
    normals_.assign(vertices_.size(), engine::Vector3{});
    for (size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        if (!TriangleValid(t)) continue;
        const auto& a = vertices_[static_cast<size_t>(triangles_[t])];
        const auto& b = vertices_[static_cast<size_t>(triangles_[t + 1])];
        const auto& c = vertices_[static_cast<size_t>(triangles_[t + 2])];
        const engine::Vector3 u = b - a, v = c - a;
        // The cross product's length is twice the triangle's area, so larger faces weigh more in
        // the sum. Its direction follows the winding: (0,0,0), (1,0,0), (0,1,0) gives +z, and
        // swapping the last two gives -z.
        const engine::Vector3 face{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        for (size_t k = t; k < t + 3; ++k) normals_[static_cast<size_t>(triangles_[k])] += face;
    }
    for (auto& n : normals_) {
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The sum is zero for a vertex in no valid triangle, or when its faces have no area or
        // cancel out; +z then avoids dividing by zero.
        n = length > 0 ? n / length : engine::Vector3{0, 0, 1};
    }
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    engine::Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const auto& v : vertices_) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    bounds_ = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

std::vector<MeshRenderer*> MeshRenderer::InDrawOrder() {
    std::vector<MeshRenderer*> out = EnabledRegistry<MeshRenderer>::Enabled();
    // The layer outranks the order: layer 0 with order 9 still comes before layer 1 with order 0.
    // The stable sort keeps full ties in enabling order.
    std::stable_sort(out.begin(), out.end(), [](const MeshRenderer* a, const MeshRenderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void MeshRenderer::OnEnable() { EnabledRegistry<MeshRenderer>::Add(this); }
void MeshRenderer::OnDisable() { EnabledRegistry<MeshRenderer>::Remove(this); }
void MeshRenderer::OnDestroy() { EnabledRegistry<MeshRenderer>::Remove(this); }

}  // namespace render2d

#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/BezierCurve.h"
#include "platform/render2d/Mesh.h"

namespace Korvel::Delvmar {

// Builds the ground mesh of one drill-bit level from a curve's anchors (the area between the
// base line y = 0 and the polyline through them, x over 320 and y over 160) and its wall-curve
// text.
class MeshGenerator : public engine::Component {
public:
    engine::Ref<render2d::BezierCurve> curve;
    engine::Ref<render2d::BezierPoint> leftStartPoint;
    engine::Ref<render2d::BezierPoint> rightStartPoint;
    std::string meshName;
    std::vector<engine::Vector3> points;
    std::vector<engine::Vector3> pointsForJSON;
    std::vector<engine::Vector3> meshVertices;
    std::vector<int32_t> triangles;
    render2d::MeshPtr mesh;

    void Awake() override { InitVar(); }
    void Start() override { Generate(); }

    void InitVar();
    void Generate();
    void GetPoints();
    // Fewer than two anchors give an empty mesh and an error in the log.
    void GenerateMesh();
    void CreateMesh();
    std::string GenerateJSON() const;
};

}  // namespace Korvel::Delvmar

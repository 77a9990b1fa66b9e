#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render2d/Mesh.h"

namespace Korvel::Delvmar {

// The stone colour palette: {"Colors": [{"1": [r, g, b]}, {"2": [...]}, ...]}; element i is read
// under the key i + 1, a missing key or number reads as 0, alpha is 1. A text that is no JSON
// object gives an empty palette and the reason in `error`.
std::vector<engine::Color> ParseStonePalette(std::string_view text, std::string* error = nullptr);

// A wall-curve text: "time", "LeftStartPoint", "RightStartPoint", then the anchors "0" .. "N-1".
struct WallCurveText {
    engine::Vector3 leftStart;
    engine::Vector3 rightStart;
    // Anchor k read under the key k for k from 0 to (key count - 4); absent keys are skipped.
    std::vector<engine::Vector3> anchors;
};
std::optional<WallCurveText> ParseWallCurveText(std::string_view text, std::string* error = nullptr);
// Compact JSON in the key order above, "time" = 1488.
std::string WriteWallCurveText(engine::Vector3 leftStart, engine::Vector3 rightStart,
                               const std::vector<engine::Vector3>& anchors);

// The walls of a curve text: left from the last anchor equal to its start point down to anchor 0,
// right from the first anchor equal to its start point up to the last; `groundY` added to y.
// A wall whose start point matches no anchor is empty.
void SplitWalls(const WallCurveText& text, float groundY, std::vector<engine::Vector3>& left,
                std::vector<engine::Vector3>& right);

// A ground mesh: {"vertices": [[x, y, z], ...], "triangles": [i, ...], "uv": [[u, v], ...]}.
// Refused (null, the reason in `error`) when it is not of that shape, the counts disagree or an
// index names no vertex.
render2d::MeshPtr ParseMeshText(std::string_view text, std::string* error = nullptr);
std::string WriteMeshText(const render2d::Mesh& mesh);

}  // namespace Korvel::Delvmar

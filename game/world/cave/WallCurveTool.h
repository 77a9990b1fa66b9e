#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Korvel::Delvmar {

// One drill-bit level's authored ground outline:
// {"anchors": [[x, y(, z)], ...], "leftStart": i, "rightStart": j}, the start points given as
// indices of anchors.
struct LevelTexts {
    std::string mesh;   // {"vertices", "triangles", "uv"}
    std::string curve;  // the wall-curve text
};

// Builds the level's mesh and wall-curve texts through MeshGenerator (in the current engine).
// Refused with the reason in `error`: a text that does not read, fewer than two anchors, a start
// index that names no anchor.
std::optional<LevelTexts> MakeLevelTexts(std::string_view anchorsText, std::string* error);

}  // namespace Korvel::Delvmar

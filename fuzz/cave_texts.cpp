// The cave's texts: the stone palette, a wall-curve text, a ground mesh, the cave's settings and a
// level tool outline. Any text reads into something usable (or is refused) and never crashes; what
// is written back reads again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/world/cave/CaveSettings.h"
#include "game/world/cave/CaveTexts.h"
#include "game/world/cave/WallCurveTool.h"
#include "platform/engine/Engine.h"

using namespace Korvel::Delvmar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the whole process, so later inputs reuse one engine
    // and one data folder.
    static std::unique_ptr<engine::Engine> engine = [] {
        engine::EngineOptions options;
        options.dataDir = std::filesystem::temp_directory_path() / "delvmar-fuzz-cave";
        return std::make_unique<engine::Engine>(options);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto palette = ParseStonePalette(text);
    // Whatever the text says, each palette colour must come out fully opaque.
    for (const auto& c : palette)
        if (c.a != 1.0f) std::abort();

    if (auto curve = ParseWallCurveText(text)) {
        std::vector<engine::Vector3> left, right;
        SplitWalls(*curve, 1.0f, left, right);
        // A side may hold at most as many points as there are anchors, so splitting must not
        // invent any.
        if (left.size() > curve->anchors.size() || right.size() > curve->anchors.size()) std::abort();
        // Writing the parsed curve and parsing it again must give equal anchors and an equal left
        // start.
        auto again = ParseWallCurveText(WriteWallCurveText(curve->leftStart, curve->rightStart, curve->anchors));
        if (!again || again->anchors != curve->anchors || !(again->leftStart == curve->leftStart)) std::abort();
    }

    if (auto mesh = ParseMeshText(text)) {
        // Indices come in threes, so t is the first index of a triangle: 0, 3, 6 and so on.
        for (size_t t = 0; t < mesh->triangles().size(); t += 3)
            if (!mesh->TriangleValid(t)) std::abort();
        auto again = ParseMeshText(WriteMeshText(*mesh));
        if (!again || again->vertices() != mesh->vertices() || again->triangles() != mesh->triangles()) std::abort();
    }

    const CaveSettings settings = ReadCaveSettings(text);
    // The reader must keep stoneCount within 0 to 200 and curves within 0 to 16, even for text
    // that names other numbers.
    if (settings.stoneCount < 0 || settings.stoneCount > 200 || settings.curves < 0 || settings.curves > 16) std::abort();

    std::string error;
    if (auto level = MakeLevelTexts(text, &error)) {
        // Success promises that both produced texts can be read back by their own parsers; a
        // refusal must instead explain itself with a non-empty error.
        if (!ParseMeshText(level->mesh) || !ParseWallCurveText(level->curve)) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}

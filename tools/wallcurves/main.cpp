// Makes the cave's per-level ground meshes and wall-curve texts from the authored outlines:
//   delvmar_wallcurves --anchors DIR --meshes DIR --curves DIR [--check]
// Every DIR/boer_N.json of the anchors folder gives meshes/boer_N.json and curves/boer_N.json.
// With --check nothing is written and the program fails when a written file differs.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/world/cave/WallCurveTool.h"
#include "platform/engine/Engine.h"

namespace fs = std::filesystem;

namespace {

// Makes one mesh text and one curve text from each level outline, and either writes them or
// compares them with the files already there. main gathers the matching inputs, reads each with
// ReadAll, has MakeLevelTexts produce both texts and hands them to Put under the input's own file
// name. A level that fails is reported and counted, and the run goes on, so one run covers all the
// inputs.
bool ReadAll(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

// False means the file could not be written or, with `check`, that it is missing or differs.
bool Put(const fs::path& path, const std::string& text, bool check) {
    if (check) {
        std::string current;
        // The newline matches the one added on writing; without it no written file would compare
        // equal.
        if (!ReadAll(path, current) || current != text + "\n") {
            std::cerr << path.string() << " is not what the tool makes; run delvmar_wallcurves\n";
            return false;
        }
        return true;
    }
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << "\n";
    if (!out) {
        std::cerr << "cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path anchors, meshes, curves;
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--check") {
            check = true;
        } else if (i + 1 < argc && (arg == "--anchors" || arg == "--meshes" || arg == "--curves")) {
            (arg == "--anchors" ? anchors : arg == "--meshes" ? meshes : curves) = argv[++i];
        } else {
            std::cerr << "usage: delvmar_wallcurves --anchors DIR --meshes DIR --curves DIR [--check]\n";
            return 2;
        }
    }
    if (anchors.empty() || meshes.empty() || curves.empty()) {
        std::cerr << "usage: delvmar_wallcurves --anchors DIR --meshes DIR --curves DIR [--check]\n";
        return 2;
    }
    std::vector<fs::path> inputs;
    std::error_code ec;
    // The whole file name must match, so "boer_12.json" is taken and "boer_a.json" is passed over.
    for (const auto& entry : fs::directory_iterator(anchors, ec))
        if (std::regex_match(entry.path().filename().string(), std::regex(R"(boer_[0-9]+\.json)"))) inputs.push_back(entry.path());
    // Finding no input is an error, so --check cannot succeed on a wrong folder.
    if (ec || inputs.empty()) {
        std::cerr << "no boer_N.json in " << anchors.string() << "\n";
        return 1;
    }
    engine::EngineOptions options;
    // The engine's data folder is set under the system's temporary folder, apart from the three
    // given on the command line.
    options.dataDir = fs::temp_directory_path() / "delvmar_wallcurves";
    engine::Engine engine(options);
    int failures = 0;
    for (const auto& input : inputs) {
        std::string text, error;
        if (!ReadAll(input, text)) {
            std::cerr << input.string() << ": cannot be read\n";
            ++failures;
            continue;
        }
        auto made = Korvel::Delvmar::MakeLevelTexts(text, &error);
        if (!made) {
            std::cerr << input.string() << ": " << error << "\n";
            ++failures;
            continue;
        }
        const fs::path name = input.filename();
        // A level counts as one failure at most: when its mesh fails, its curve is not tried.
        if (!Put(meshes / name, made->mesh, check) || !Put(curves / name, made->curve, check)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

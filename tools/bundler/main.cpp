// delvmar_bundler: packs a folder into a bundle file (a zip archive with "manifest.json").
//
//   delvmar_bundler --input DIR --output FILE [--name NAME] [--prefix P] [--scale N] [--art DIR]
//                   [--unsafe-names] [--link ENTRY TARGET]
//
// Every regular file under DIR becomes one asset named by its relative path (after "P/").
// "*.sprites.json" files are sprite sheets: {"sprites": ["name" | {"name", "rect": [x, y, w, h],
// "border": [left, bottom, right, top]}], "width", "height"}, written with every number multiplied
// by N. Other files are text assets. With --art, each sheet also gets its picture "<sheet>.png":
// every sprite drawn from "<art>/<sprite>.svg" (or ".png") at N times its size, or a placeholder
// (the build prints the sprites that got one).
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/pictures/Png.h"
#include "tools/bundler/Pictures.h"

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// Turns a folder into one zip archive with a JSON manifest. Collect walks the folder and fills a
// list of entries held in memory; sheet sources pass through ConvertSheet, which checks and scales
// them, and with an art folder also through AddPicture, which draws their atlas. Only when that
// list is complete does Write build the manifest from it and fill an archive beside the output, so
// a bad input stops the run before the output is touched. Errors are printed through Fail, and the
// false result travels up to main, which picks the exit code.
constexpr const char* kManifestName = "manifest.json";
constexpr int kFormat = 1;
constexpr const char* kSheetSuffix = ".sprites.json";
constexpr time_t kFixedTime = 315532800;  // 1980-01-01: reproducible archives

// Filled by ParseArgs and only read afterwards. An empty input or output means the option was not
// given; without an art folder, sheets get no picture.
struct Options {
    fs::path input;
    fs::path output;
    std::string name;
    std::string prefix;
    int scale = 1;
    std::optional<fs::path> art;
    bool unsafeNames = false;
    // The entry name first, then the path the link points to.
    std::optional<std::pair<std::string, std::string>> link;
};

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Same rule as the loader: relative, no "..", no backslash, no NUL.
bool IsSafeName(const std::string& name) {
    // The empty test has to come first, because front() needs at least one character.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Names are compared part by part, so "a/../b" is refused while "a..b.txt" passes.
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

// The result is false in every case, so a caller can report and give up in one statement.
bool Fail(const std::string& message) {
    std::cerr << "delvmar_bundler: " << message << "\n";
    return false;
}

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    // An empty file counts as read: copying no characters sets the fail bit on `buffer`, not on
    // `in`, which is the stream tested here.
    return static_cast<bool>(in) || in.eof();
}

// Validates a sheet source and writes it with the scale applied.
bool WholeNumbers(const json& v, size_t count) {
    // A number written as 4.0 is parsed as floating point, so it is refused just like 4.5 instead
    // of being rounded.
    return v.is_array() && v.size() == count &&
           std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number_integer(); });
}

// All checks use the numbers as written in the source; the scale is applied only to what goes into
// `sheet` and `slots`. `slots` is appended to, so the caller passes it empty, and after a failure
// both may be partly filled.
bool ConvertSheet(const std::string& text, int scale, const std::string& where, json& sheet,
                  std::vector<bundler::SpriteSlot>& slots) {
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    json source = json::parse(text, nullptr, false);
    if (source.is_discarded() || !source.is_object() || !source.contains("sprites") ||
        !source["sprites"].is_array())
        return Fail(where + ": a sprite sheet needs an object with a \"sprites\" array");
    for (const char* size : {"width", "height"})
        if (source.contains(size) && !source[size].is_number_integer())
            return Fail(where + ": \"" + size + "\" must be a whole number");
    sheet = json::object();
    // A sheet without a size is written with 0 here.
    sheet["width"] = source.value("width", 0) * scale;
    sheet["height"] = source.value("height", 0) * scale;
    json sprites = json::array();
    std::vector<std::string> seen;
    for (const auto& item : source["sprites"]) {
        json sprite = json::object();
        // A sprite given only by name, or without "rect", keeps this zero rectangle.
        std::vector<int> rect{0, 0, 0, 0};
        if (item.is_string()) {
            sprite["name"] = item.get<std::string>();
        } else if (item.is_object() && item.contains("name") && item["name"].is_string()) {
            sprite["name"] = item["name"].get<std::string>();
            if (item.contains("rect")) {
                const auto& r = item["rect"];
                if (!WholeNumbers(r, 4)) return Fail(where + ": \"rect\" must be four whole numbers");
                for (size_t i = 0; i < 4; ++i) rect[i] = r[i].get<int>();
                // A sheet that gives its size has every rectangle inside it.
                const bool sized = source.contains("width") && source.contains("height");
                const int width = source.value("width", 0), height = source.value("height", 0);
                // In a sheet 16 wide and 16 high, [10, 0, 8, 8] fails because 10 + 8 is 18. If
                // either size is missing, only negative numbers are refused.
                if (rect[0] < 0 || rect[1] < 0 || rect[2] < 0 || rect[3] < 0 ||
                    (sized && (rect[0] + rect[2] > width || rect[1] + rect[3] > height)))
                    return Fail(where + ": the rectangle of \"" + item["name"].get<std::string>() +
                                "\" is not inside the sheet");
            }
            if (item.contains("border")) {
                const auto& b = item["border"];
                // The count is checked before anything is indexed. Left plus right must fit the
                // width, and bottom plus top the height: [4, 4, 4, 4] fits a 16 by 16 rectangle,
                // and at scale 2 is written as [8, 8, 8, 8]. Without a "rect" only an all-zero
                // border passes.
                if (!WholeNumbers(b, 4) || std::any_of(b.begin(), b.end(), [](const json& v) { return v.get<int>() < 0; }) ||
                    b[0].get<int>() + b[2].get<int>() > rect[2] || b[1].get<int>() + b[3].get<int>() > rect[3])
                    return Fail(where + ": \"border\" must be four whole numbers within the rectangle");
                sprite["border"] = json::array({b[0].get<int>() * scale, b[1].get<int>() * scale,
                                                b[2].get<int>() * scale, b[3].get<int>() * scale});
            }
        } else {
            return Fail(where + ": each sprite is a name or an object with a \"name\"");
        }
        const std::string spriteName = sprite["name"].get<std::string>();
        if (spriteName.empty()) return Fail(where + ": empty sprite name");
        if (std::find(seen.begin(), seen.end(), spriteName) != seen.end())
            return Fail(where + ": sprite \"" + spriteName + "\" is listed twice");
        seen.push_back(spriteName);
        sprite["rect"] = json::array({rect[0] * scale, rect[1] * scale, rect[2] * scale, rect[3] * scale});
        // The slot repeats the scaled rectangle of the JSON, so the drawn atlas and the sheet
        // agree on where each sprite is.
        slots.push_back({spriteName, rect[0] * scale, rect[1] * scale, rect[2] * scale, rect[3] * scale});
        sprites.push_back(std::move(sprite));
    }
    sheet["sprites"] = std::move(sprites);
    return true;
}

// One archive member in the making. The type goes into the manifest, and "picture" also makes
// Write store the data without compressing it.
struct Entry {
    std::string name;
    std::string type;
    std::string data;
};

// The sheet's picture, drawn from the art folder; its name goes into the sheet.
bool AddPicture(const Options& options, const std::string& sheetName, json& sheet,
                const std::vector<bundler::SpriteSlot>& slots, std::vector<Entry>& entries,
                std::vector<std::string>& placeholders) {
    bundler::Picture picture;
    std::string error;
    std::vector<std::string> missing;
    // The sizes in `sheet` are already scaled, as the slots are. `options.art` must hold a value
    // here; Collect tests it before calling.
    if (!bundler::PackAtlas(*options.art, sheet["width"].get<int>(), sheet["height"].get<int>(), slots, picture,
                            missing, error))
        return Fail(sheetName + ": " + error);
    std::string png;
    if (!pictures::EncodePng(picture, png, error)) return Fail(sheetName + ": " + error);
    // "ui/icons.sprites.json" becomes "ui/icons.png". This relies on the name ending in the sheet
    // suffix, which Collect has checked.
    const std::string name = sheetName.substr(0, sheetName.size() - std::string(kSheetSuffix).size()) + ".png";
    sheet["picture"] = name;
    entries.push_back({name, "picture", std::move(png)});
    for (auto& m : missing) placeholders.push_back(std::move(m));
    return true;
}

// Stops at the first problem, leaving `entries` partly filled. Sprites without art are no failure:
// their names are gathered over all sheets and printed once at the end.
bool Collect(const Options& options, std::vector<Entry>& entries) {
    std::error_code ec;
    if (!fs::is_directory(options.input, ec)) return Fail("no input folder " + options.input.string());
    std::vector<fs::path> files;
    // The walk uses increment(ec) because the plain ++ of a range loop would throw. An error ends
    // the loop and is reported after it.
    for (auto it = fs::recursive_directory_iterator(options.input, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // Links are tested first, since is_regular_file() follows a link and would accept one that
        // leads to a file.
        if (it->is_symlink()) return Fail("links are not bundled: " + it->path().string());
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) return Fail("cannot read " + options.input.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());  // stable archive order
    std::vector<std::string> placeholders;
    for (const auto& file : files) {
        std::string relative = fs::relative(file, options.input).generic_string();
        std::string name = options.prefix.empty() ? relative : options.prefix + "/" + relative;
        // The prefix is already part of the name, so it has to pass the same rule.
        if (!options.unsafeNames && !IsSafeName(name)) return Fail("unsafe asset name " + name);
        std::string data;
        if (!ReadFile(file, data)) return Fail("cannot read " + file.string());
        if (EndsWith(relative, kSheetSuffix)) {
            json sheet;
            std::vector<bundler::SpriteSlot> slots;
            if (!ConvertSheet(data, options.scale, file.string(), sheet, slots)) return false;
            // The picture waits in its own list because AddPicture must run before the sheet is
            // dumped, to add the "picture" key, yet its entry should follow the sheet's.
            std::vector<Entry> picture;
            if (options.art && !AddPicture(options, name, sheet, slots, picture, placeholders)) return false;
            entries.push_back({name, "sprites", sheet.dump()});
            for (auto& p : picture) entries.push_back(std::move(p));
        } else {
            entries.push_back({name, "text", std::move(data)});
        }
    }
    if (!placeholders.empty()) {
        std::string list;
        for (const auto& p : placeholders) list += (list.empty() ? "" : ", ") + p;
        std::cout << "delvmar_bundler: " << options.output.filename().string() << ": placeholder pictures for "
                  << list << "\n";
    }
    return true;
}

// `store` keeps an entry as it is: a picture is already deflated inside its PNG, and deflating
// it again only costs an inflate at every load.
bool AddBuffer(zip_t* archive, const std::string& name, const std::string& data, bool store = false) {
    // The final 0 leaves the bytes with the caller. libzip reads them only in zip_close, so `data`
    // must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source) return false;
    zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it still
        // has to be freed here.
        zip_source_free(source);
        return false;
    }
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTime, 0);
    if (store && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) return false;
    return true;
}

bool Write(const Options& options, const std::vector<Entry>& entries) {
    json manifest = json::object();
    manifest["format"] = kFormat;
    // Without --name, an output of "out/ui.zip" gives the name "ui".
    manifest["name"] = options.name.empty() ? options.output.stem().string() : options.name;
    json assets = json::array();
    for (const auto& entry : entries) assets.push_back(json{{"name", entry.name}, {"type", entry.type}});
    manifest["assets"] = std::move(assets);
    const std::string manifestText = manifest.dump(1);

    std::error_code ec;
    if (options.output.has_parent_path()) fs::create_directories(options.output.parent_path(), ec);
    // The archive is built in the output's own folder and renamed at the end, so an existing
    // output is replaced only after zip_close has succeeded.
    const fs::path staging = options.output.string() + ".tmp";
    fs::remove(staging, ec);
    int error = 0;
    zip_t* archive = zip_open(staging.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return Fail("cannot create " + staging.string());
    bool ok = AddBuffer(archive, kManifestName, manifestText);
    // After the first failure, `ok` keeps the remaining entries from being added.
    for (const auto& entry : entries) ok = ok && AddBuffer(archive, entry.name, entry.data, entry.type == "picture");
    if (ok && options.link) {
        const auto& [entryName, target] = *options.link;
        ok = AddBuffer(archive, entryName, target);
        // AddBuffer does not hand back the index, so the new entry is looked up by name.
        zip_int64_t index = zip_name_locate(archive, entryName.c_str(), 0);
        // A link is an entry whose data is its target and whose Unix mode says so. The mode sits
        // in the upper 16 bits: octal 120777 is 0xA1FF, giving 0xA1FF0000. The cast keeps the
        // shift unsigned.
        ok = ok && index >= 0 &&
             zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                              static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16) == 0;
    }
    if (!ok) {
        zip_discard(archive);
        return Fail("cannot add entries to " + staging.string());
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so the message is read first and the archive
        // is discarded after it.
        std::string message = zip_strerror(archive);
        zip_discard(archive);
        return Fail("cannot write " + staging.string() + ": " + message);
    }
    fs::rename(staging, options.output, ec);
    if (ec) return Fail("cannot move " + staging.string() + " to " + options.output.string());
    return true;
}

bool ParseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves `i` on only when a value follows. Otherwise the condition is false and the option
        // falls through to the "incomplete" message.
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string value;
        if (arg == "--input" && next(value)) {
            options.input = value;
        } else if (arg == "--output" && next(value)) {
            options.output = value;
        } else if (arg == "--name" && next(value)) {
            options.name = value;
        } else if (arg == "--prefix" && next(value)) {
            while (!value.empty() && value.back() == '/') value.pop_back();
            // Collect adds the "/" itself, so "ui/" and "ui" give the same names.
            options.prefix = value;
        } else if (arg == "--scale" && next(value)) {
            try {
                options.scale = std::stoi(value);
            } catch (...) {
                return Fail("--scale takes a whole number");
            }
            if (options.scale < 1) return Fail("--scale must be 1 or more");
        } else if (arg == "--art" && next(value)) {
            options.art = fs::path(value);
        } else if (arg == "--unsafe-names") {
            options.unsafeNames = true;
        } else if (arg == "--link" && i + 2 < argc) {
            options.link = std::make_pair(std::string(argv[i + 1]), std::string(argv[i + 2]));
            i += 2;
        } else {
            return Fail("unknown or incomplete option " + arg);
        }
    }
    if (options.input.empty() || options.output.empty()) return Fail("--input and --output are required");
    return true;
}

}  // namespace

// Letters in the art go through the system's font library, which keeps its font lists until the
// process ends; a sanitized build of this tool must not count them as its own leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libpango\nleak:libharfbuzz\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// Exits with 2 for bad arguments and 1 when collecting or writing fails.
int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) return 2;
    std::vector<Entry> entries;
    if (!Collect(options, entries)) return 1;
    return Write(options, entries) ? 0 : 1;
}

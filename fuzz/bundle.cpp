// A bundle file: the zip archive, its manifest and its sprite sheets, opened and every asset
// loaded. The first byte says what the rest is: a whole archive; a manifest (zipped with a sheet
// and a text it may name); or a sprite sheet (zipped under a manifest that names it).
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/bundles/AssetBundle.h"
#include "platform/bundles/Scheduler.h"

namespace {

const std::filesystem::path& File() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("delvmar-fuzz-bundle-" + std::to_string(::getpid()) + ".bundle");
    return file;
}

bool WriteZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(File().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) return false;
    for (const auto& [name, data] : entries) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

constexpr const char* kSheet = R"({"width": 4, "height": 4, "sprites": [{"name": "s", "rect": [0, 0, 2, 2]}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    bool written = false;
    switch (data[0] % 3) {
        case 0: {
            std::ofstream(File(), std::ios::binary | std::ios::trunc) << rest;
            written = true;
            break;
        }
        case 1: written = WriteZip({{"manifest.json", rest}, {"a.sprites", kSheet}, {"t.txt", "text"}}); break;
        default:
            written = WriteZip(
                {{"manifest.json", R"({"format": 1, "assets": [{"name": "a.sprites", "type": "sprites"}]})"},
                 {"a.sprites", rest}});
            break;
    }
    if (!written) return 0;
    std::string error;
    auto bundle = bundles::AssetBundle::Open(File().string(), error);
    if (!bundle) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::vector<std::shared_ptr<bundles::AssetRequest>> requests;
    for (const auto& name : bundle->GetAllAssetNames()) {
        requests.push_back(bundle->LoadAssetAsync(name));
        requests.push_back(bundle->LoadAssetWithSubAssetsAsync(name));
    }
    bundles::Scheduler::Main().Pump();
    bundle->Unload(true);
    return 0;
}

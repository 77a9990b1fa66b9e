// The stored key of a bundle's version, read at every start. The first byte chooses: the bytes as
// the key file; or a sound key with the bytes laid over it from a place the second byte picks (so
// the fuzzer reaches the fields behind the magic and the check). Whatever the key file holds, the
// version is the bundle's content hash: a damaged key is never taken for a sound one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/BundleVersions.h"

namespace {

namespace fs = std::filesystem;

struct Place {
    fs::path root, file, keys, key;
    uint32_t hash = 0;
    std::string sound;
    Place() {
        root = fs::temp_directory_path() / ("delvmar_fuzz_bundle_key_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        file = root / "game_x3.bundle";
        keys = root / "keys";
        std::ofstream(file, std::ios::binary) << "bundle bytes for the key";
        hash = app::BundleContentHash(file);
        app::BundleVersion(file, keys, std::chrono::nanoseconds(0));
        key = fs::directory_iterator(keys)->path();
        std::ifstream in(key, std::ios::binary);
        sound.assign(std::istreambuf_iterator<char>(in), {});
    }
    ~Place() { fs::remove_all(root); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Place place;
    if (size < 2) return 0;
    std::string bytes;
    if (data[0] % 2 == 0) {
        bytes.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        bytes = place.sound;
        const size_t at = data[1] % (bytes.size() + 1);
        const std::string over(reinterpret_cast<const char*>(data + 2), size - 2);
        bytes.replace(at, std::min(over.size(), bytes.size() - at), over);
        if (bytes == place.sound) return 0;  // the sound key itself
    }
    std::ofstream(place.key, std::ios::binary | std::ios::trunc) << bytes;
    if (app::BundleVersion(place.file, place.keys, std::chrono::nanoseconds(0)) != place.hash) std::abort();
    return 0;
}

// The backend SDK's configuration files. The first byte says what the rest is: an archive,
// unpacked with the files kept encoded as an install does (nothing may land outside the
// destination, no link may appear); or a file's text, which is encoded and must decode back,
// and is also decoded as it is (a damaged or short text decodes to none, never a crash).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "backend/ovra/Files.h"

namespace fs = std::filesystem;
using Korvel::OVRA::Modules::Files::FilesModule;

namespace {
const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / ("delvmar-fuzz-ovra-files-" + std::to_string(::getpid()));
    return root;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 1) {
        if (FilesModule::DecodeFile(FilesModule::EncodedForm(rest)) != rest) std::abort();
        (void)FilesModule::DecodeFile(rest);
        return 0;
    }
    std::error_code ec;
    fs::remove_all(Root(), ec);
    fs::create_directories(Root() / "out", ec);
    const fs::path archive = Root() / "archive.zip";
    std::ofstream(archive, std::ios::binary).write(rest.data(), static_cast<std::streamsize>(rest.size()));
    const std::vector<std::string> extensions{".json"};
    Korvel::OVRA::Utils::Unzipper::UnzipArchive(
        archive.string(), (Root() / "out").string(), "",
        [&](const std::string& entry) { return FilesModule::KeptEncoded(entry, extensions); }, nullptr, nullptr);
    for (auto it = fs::recursive_directory_iterator(Root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (it->is_symlink()) std::abort();
        if (path != archive && path != Root() / "out" && path.string().rfind((Root() / "out").string() + "/", 0) != 0)
            std::abort();
    }
    fs::remove_all(Root(), ec);
    return 0;
}

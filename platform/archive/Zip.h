#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// One entry of a zip archive, in the archive's order.
struct ZipEntry {
    uint64_t index = 0;
    std::string name;  // as stored, path separators kept
    bool isDirectory = false;
    bool isSymlink = false;  // a Unix symbolic link entry
    uint64_t size = 0;       // uncompressed bytes as the archive states them
};

// Reads a zip archive (PKWARE .ZIP). The archive file stays open until the reader goes.
class ZipReader {
public:
    static constexpr size_t kBufferSize = 4096;

    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // None, with the reason in `error`, when the file is missing or not a readable archive. A
    // non-empty password is applied to every entry read.
    static std::unique_ptr<ZipReader> Open(const std::string& path, const std::string& password, std::string& error);

    const std::vector<ZipEntry>& Entries() const { return entries_; }

    // Streams the entry's data through a buffer of kBufferSize bytes; `sink` returns false to
    // stop. False, with the reason in `error`, when the data cannot be read, is longer than
    // `maxBytes`, or the sink stopped.
    bool Read(const ZipEntry& entry, uint64_t maxBytes, const std::function<bool(const char*, size_t)>& sink,
              std::string& error) const;

private:
    struct Archive;
    explicit ZipReader(std::unique_ptr<Archive> archive);
    std::unique_ptr<Archive> archive_;
    std::vector<ZipEntry> entries_;
};

// Writes a zip archive; for tests, benchmarks and tools that need crafted archives.
class ZipWriter {
public:
    struct File {
        std::string name;
        std::string data;
        bool symlink = false;  // stored as a Unix symbolic link whose target is `data`
        bool store = false;    // no compression
    };
    // False, with the reason in `error`, when the archive cannot be written.
    static bool Write(const std::string& path, const std::vector<File>& files, std::string& error);
};

}  // namespace archive

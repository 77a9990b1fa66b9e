#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

// An append-only file of one compact JSON object per line, the desktop stand-in for services
// that send records away. Each record is written with one append, so a crash never leaves half a
// line behind another record. A file grown past its limit moves to "<name>.1" (replacing an older
// one) and a new file starts. Write failures are logged once and never thrown.
class JsonLinesFile {
public:
    explicit JsonLinesFile(std::filesystem::path path, size_t maxBytes = 8 * 1024 * 1024);

    bool Append(const nlohmann::ordered_json& record);
    const std::filesystem::path& Path() const { return path_; }

    // Compact text; invalid UTF-8 is replaced rather than thrown on.
    static std::string Line(const nlohmann::ordered_json& record);

private:
    std::filesystem::path path_;
    size_t maxBytes_;
    bool warned_ = false;
};

}  // namespace sdk

/*
 * Turns each record into one line and appends it to a file, first moving a full file aside.
 */
#include "platform/sdk/crash/JsonLinesFile.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace sdk {

JsonLinesFile::JsonLinesFile(std::filesystem::path path, size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

std::string JsonLinesFile::Line(const nlohmann::ordered_json& record) {
    return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool JsonLinesFile::Append(const nlohmann::ordered_json& record) {
    const std::string line = Line(record);
    std::error_code ignored;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ignored);

    struct stat info {};
    // With a limit of 100, 90 bytes plus a 20-byte line moves the file, while 80 plus 20 still
    // fits. An empty file is never moved, so a record longer than the limit is still written.
    if (lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<size_t>(info.st_size) + line.size() > maxBytes_ && info.st_size > 0) {
        std::filesystem::rename(path_, path_.string() + ".1", ignored);
    }

    std::string error;
    const bool ok = engine::AppendToDataFile(path_, line, error);
    // Later failures show only in the return value.
    if (!ok && !warned_) {
        warned_ = true;
        engine::LogWarning("Could not append: " + error);
    }
    return ok;
}

}  // namespace sdk

#include "platform/sdk/crash/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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
    if (stat(path_.c_str(), &info) == 0 && static_cast<size_t>(info.st_size) + line.size() > maxBytes_ &&
        info.st_size > 0) {
        std::filesystem::rename(path_, path_.string() + ".1", ignored);
    }

    const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    int error = ok ? 0 : errno;
    if (ok) {
        const ssize_t written = write(fd, line.data(), line.size());
        if (written != static_cast<ssize_t>(line.size())) {
            ok = false;
            error = written < 0 ? errno : ENOSPC;
        }
        close(fd);
    }
    if (!ok && !warned_) {
        warned_ = true;
        engine::LogWarning("Could not append to " + path_.string() + ": " + std::strerror(error));
    }
    return ok;
}

}  // namespace sdk

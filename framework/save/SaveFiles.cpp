#include "framework/save/SaveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

namespace Save {
namespace {
std::string Reason(const char* step) { return fmt::format("{} failed: {}", step, std::strerror(errno)); }
}  // namespace

SaveFiles::SaveFiles(std::string directory)
    : directory_(std::move(directory)),
      mainPath_(fmt::format("{0}/{1}", directory_, kMainName)),
      stagingPath_(fmt::format("{0}/{1}", directory_, kStagingName)),
      damagedPath_(fmt::format("{0}/{1}", directory_, kDamagedName)) {}

bool SaveFiles::MainExists() const {
    struct stat info {};
    return ::stat(mainPath_.c_str(), &info) == 0;
}

std::optional<std::string> SaveFiles::ReadMain(std::string& error) const {
    // Non-blocking open and a regular-file check: a FIFO or device in its place would hang or
    // never end the read, and the start-up with it.
    int fd = ::open(mainPath_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = Reason("open");
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Reason("read");
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

bool SaveFiles::EnsureDirectory(std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(directory_, ec)) return true;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        error = "create directory failed: " + ec.message();
        return false;
    }
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
    return true;
}

bool SaveFiles::WriteDurably(const std::string& path, const std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = Reason("open staging");
        return false;
    }
    // An existing file keeps its old mode on truncation; the document holds the player's key.
    if (::fchmod(fd, 0600) != 0) {
        error = Reason("chmod staging");
        ::close(fd);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Reason("write staging");
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        error = Reason("fsync staging");
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = Reason("close staging");
        return false;
    }
    return true;
}

void SaveFiles::SyncDirectory() {
    int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool SaveFiles::Write(const std::string& fileText, std::string& error) {
    if (!EnsureDirectory(error)) return false;
    if (!WriteDurably(stagingPath_, fileText, error)) return false;
    if (::rename(stagingPath_.c_str(), mainPath_.c_str()) != 0) {
        error = Reason("replace");
        return false;
    }
    SyncDirectory();
    return true;
}

bool SaveFiles::KeepMainAsDamaged(const std::optional<std::string>& fallbackText, std::string& error) {
    std::string linkPath = damagedPath_ + ".tmp";
    ::unlink(linkPath.c_str());
    // A hard link keeps the damaged bytes without a moment in which "main.state" is missing.
    bool kept = ::link(mainPath_.c_str(), linkPath.c_str()) == 0;
    if (!kept && fallbackText) kept = WriteDurably(linkPath, *fallbackText, error);
    if (!kept) {
        if (error.empty()) error = Reason("keep damaged");
        ::unlink(linkPath.c_str());
        return false;
    }
    ::chmod(linkPath.c_str(), 0600);
    if (::rename(linkPath.c_str(), damagedPath_.c_str()) != 0) {
        error = Reason("keep damaged");
        ::unlink(linkPath.c_str());
        return false;
    }
    SyncDirectory();
    return true;
}

void SaveFiles::Delete(bool withStaging) {
    ::unlink(mainPath_.c_str());
    if (withStaging) ::unlink(stagingPath_.c_str());
    SyncDirectory();
}

}  // namespace Save

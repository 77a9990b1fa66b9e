#include "platform/engine/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace engine {

namespace {
constexpr const char* kDamagedSuffix = ".damaged";
std::atomic<uint64_t> g_fsyncs{0};

int Fsync(int fd) {
    ++g_fsyncs;
    return ::fsync(fd);
}

std::string Reason(const char* step, const std::filesystem::path& path) {
    return fmt::format("{} {} failed: {}", step, path.string(), std::strerror(errno));
}

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A new owner-only file; whatever stood there (a stale staging file or a planted link) is removed
// first, and O_EXCL with O_NOFOLLOW makes sure nothing is written through a link made meanwhile.
int CreateFresh(const std::filesystem::path& path) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The umask may have taken more away; never less than owner read and write.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}
}  // namespace

void SyncDirectory(const std::filesystem::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    Fsync(dfd);
    ::close(dfd);
}

bool EnsurePrivateDirectory(const std::filesystem::path& dir, std::string& error) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        if (!MoveAside(dir, kDamagedSuffix)) {
            error = Reason("moving aside", dir);
            return false;
        }
        LogWarning(fmt::format("{} was not a folder; moved aside", dir.string()));
    }
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = Reason("creating", dir);
        return false;
    }
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = Reason("opening", dir);
        return false;
    }
    bool ok = ::fchmod(fd, 0700) == 0;
    if (!ok) error = Reason("setting the mode of", dir);
    ::close(fd);
    return ok;
}

uint64_t FsyncCount() { return g_fsyncs.load(); }

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, const std::filesystem::path& staging,
                     std::string& error, FileSync sync) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    int fd = CreateFresh(staging);
    if (fd < 0) {
        error = Reason("creating", staging);
        return false;
    }
    bool ok = WriteAll(fd, data) && (sync == FileSync::Unsynced || Fsync(fd) == 0);
    if (!ok) error = Reason("writing", staging);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Reason("closing", staging);
    }
    // rename replaces a link in path's place by the file; it never writes through it.
    if (ok && ::rename(staging.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Reason("replacing", path);
    }
    if (!ok) {
        // A full disk must not stay full of half a file.
        ::unlink(staging.c_str());
        return false;
    }
    if (sync == FileSync::Durable) SyncDirectory(FolderOf(path));
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data) {
    std::filesystem::path staging = path;
    staging += ".tmp";
    std::string error;
    if (WriteFileAtomic(path, data, staging, error)) return true;
    LogError("WriteFileAtomic: " + error);
    return false;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

DataFileRead ReadDataFile(const std::filesystem::path& path) {
    DataFileRead result;
    // Non-blocking: a pipe in the file's place must not hang the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return result;
        result.status = errno == ELOOP ? DataFileStatus::NotAFile : DataFileStatus::Unreadable;
        result.error = errno == ELOOP ? "a link, not a file" : Reason("opening", path);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = DataFileStatus::NotAFile;
        result.error = "not a regular file";
        return result;
    }
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = DataFileStatus::Unreadable;
            result.error = Reason("reading", path);
            result.text.clear();
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        result.text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    result.status = DataFileStatus::Ok;
    return result;
}

bool MoveAside(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path aside = path;
    aside += std::string(suffix);
    std::error_code ec;
    // A folder left at the aside name would make the rename fail.
    std::filesystem::remove_all(aside, ec);
    return ::rename(path.c_str(), aside.c_str()) == 0;
}

bool AppendToDataFile(const std::filesystem::path& path, std::string_view data, std::string& error) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0600);
    if (fd < 0 && errno == ELOOP && MoveAside(path, kDamagedSuffix)) {
        LogWarning(fmt::format("{} was a link; moved aside", path.string()));
        fd = ::open(path.c_str(), kFlags, 0600);
    }
    if (fd < 0) {
        error = Reason("opening", path);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path.string() + " is not a regular file";
        return false;
    }
    const ssize_t written = ::write(fd, data.data(), data.size());
    bool ok = written == static_cast<ssize_t>(data.size());
    if (!ok) {
        if (written >= 0) errno = ENOSPC;
        error = Reason("appending to", path);
    }
    ::close(fd);
    return ok;
}

}  // namespace engine

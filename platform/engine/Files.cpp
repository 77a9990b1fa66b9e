#include "platform/engine/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

int OpenInDataFolder(const std::filesystem::path& path, int flags, unsigned mode);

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
    int fd = OpenInDataFolder(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    // The umask may have taken more away; never less than owner read and write.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
    }
    return fd;
}
// The data folder the engine runs on, empty without an engine.
std::filesystem::path DataRoot() {
    const detail::World* world = detail::TryWorld();
    return world != nullptr ? world->dataDir : std::filesystem::path();
}

// Where a no-follow walk to path starts and the steps from there: the data folder when path lies
// strictly below it (the player chose the data folder itself, so it may be a link), else path's
// own folder.
struct Walk {
    std::filesystem::path base;
    std::vector<std::string> steps;
    bool inData = false;
};

// Already in normal form: no empty, "." or ".." parts and no separator at the end.
bool PlainPath(std::string_view text) {
    if (text.empty() || text.back() == '/') return false;
    size_t start = text.front() == '/' ? 1 : 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

Walk WalkTo(const std::filesystem::path& path) {
    // Every save walks its files below the data folder: plain paths skip the path algebra.
    {
        const std::filesystem::path root = DataRoot();
        const std::string& rootText = root.native();
        const std::string& text = path.native();
        if (!rootText.empty() && text.size() > rootText.size() + 1 && text.compare(0, rootText.size(), rootText) == 0 &&
            text[rootText.size()] == '/' && PlainPath(rootText) && PlainPath(text)) {
            Walk walk;
            walk.base = root;
            walk.inData = true;
            for (size_t start = rootText.size() + 1; start <= text.size();) {
                size_t end = text.find('/', start);
                if (end == std::string::npos) end = text.size();
                walk.steps.emplace_back(text, start, end - start);
                start = end + 1;
            }
            return walk;
        }
        if (!rootText.empty() && text == rootText && PlainPath(text)) {
            // The data folder itself is reached from its own folder (it may be a link).
            Walk walk;
            walk.base = FolderOf(path);
            walk.steps.push_back(path.filename().string());
            return walk;
        }
    }
    const std::filesystem::path target = path.lexically_normal();
    const std::filesystem::path root = DataRoot().lexically_normal();
    Walk walk;
    if (!root.empty()) {
        const std::filesystem::path relative = target.lexically_relative(root);
        if (!relative.empty() && *relative.begin() != ".." && relative != ".") {
            walk.base = root;
            walk.inData = true;
            for (const auto& part : relative)
                if (!part.empty() && part != ".") walk.steps.push_back(part.string());
            return walk;
        }
    }
    walk.base = FolderOf(target);
    if (target.has_filename()) walk.steps.push_back(target.filename().string());
    return walk;
}

int OpenFolderAt(int at, const std::string& name) {
    return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Renames a link or file standing in a folder's place to "<name>.damaged" inside the same folder.
bool MoveAsideAt(int at, const std::string& name, const std::filesystem::path& shown) {
    const std::string aside = name + kDamagedSuffix;
    if (::unlinkat(at, aside.c_str(), 0) != 0 && errno == EISDIR) {
        std::error_code ec;
        std::filesystem::remove_all(shown.string() + kDamagedSuffix, ec);
    }
    if (::renameat(at, name.c_str(), at, aside.c_str()) != 0) return false;
    LogWarning(fmt::format("{} was not a folder; moved aside", shown.string()));
    return true;
}
}  // namespace

bool LiesInDataFolder(const std::filesystem::path& path) { return WalkTo(path).inData; }

int OpenInDataFolder(const std::filesystem::path& path, int flags, unsigned mode) {
    const Walk walk = WalkTo(path);
    if (walk.steps.empty()) {
        errno = EISDIR;
        return -1;
    }
    int at = ::open(walk.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return -1;
    for (size_t i = 0; i + 1 < walk.steps.size(); ++i) {
        const int next = OpenFolderAt(at, walk.steps[i]);
        const int saved = errno;
        ::close(at);
        if (next < 0) {
            // A link or a file on the way reads as ELOOP, whichever the kernel named.
            errno = saved == ENOENT ? ENOENT : (saved == ENOTDIR || saved == ELOOP ? ELOOP : saved);
            return -1;
        }
        at = next;
    }
    const int fd = ::openat(at, walk.steps.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    const int saved = errno;
    ::close(at);
    errno = saved;
    return fd;
}

namespace {
// EnsureDataFolder's walk, ending with the folder open (its descriptor, -1 on failure).
int OpenDataFolder(const std::filesystem::path& dir, std::string& error, bool create) {
    const Walk walk = WalkTo(dir);
    std::error_code ec;
    // The start of the walk is the player's (or the caller's) choice; it is made when missing.
    if (create && !walk.base.empty()) std::filesystem::create_directories(walk.base, ec);
    int at = ::open(walk.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        error = Reason("opening", walk.base);
        return -1;
    }
    std::filesystem::path shown = walk.base;
    for (const std::string& step : walk.steps) {
        shown /= step;
        int next = OpenFolderAt(at, step);
        if (next < 0 && errno != ENOENT) {
            struct stat info {};
            if (::fstatat(at, step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode)) {
                if (!MoveAsideAt(at, step, shown)) {
                    error = Reason("moving aside", shown);
                    ::close(at);
                    return -1;
                }
                errno = ENOENT;
            } else {
                error = Reason("opening", shown);
                ::close(at);
                return -1;
            }
        }
        if (next < 0) {
            if (!create) {
                error = shown.string() + " does not exist";
                ::close(at);
                return -1;
            }
            if (::mkdirat(at, step.c_str(), 0700) != 0 && errno != EEXIST) {
                error = Reason("creating", shown);
                ::close(at);
                return -1;
            }
            next = OpenFolderAt(at, step);
            if (next < 0) {
                error = Reason("opening", shown);
                ::close(at);
                return -1;
            }
        }
        ::close(at);
        at = next;
    }
    return at;
}
}  // namespace

bool EnsureDataFolder(const std::filesystem::path& dir, std::string& error, bool create) {
    const int at = OpenDataFolder(dir, error, create);
    if (at < 0) return false;
    ::close(at);
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    Fsync(dfd);
    ::close(dfd);
}

bool EnsurePrivateDirectory(const std::filesystem::path& dir, std::string& error) {
    if (!EnsureDataFolder(dir, error)) return false;
    int fd = OpenInDataFolder(dir, O_RDONLY | O_DIRECTORY);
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

FileStamp FileStampOf(const struct ::stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanos = info.st_mtim.tv_nsec;
    stamp.changedSeconds = info.st_ctim.tv_sec;
    stamp.changedNanos = info.st_ctim.tv_nsec;
    return stamp;
}

std::optional<FileStamp> RegularFileStamp(const std::filesystem::path& path) {
    struct ::stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileStampOf(info);
}

namespace {
// Writes the staging file's bytes (fsynced unless Unsynced) and closes it; false with the reason.
bool FillAndClose(int fd, std::string_view data, FileSync sync, const std::filesystem::path& staging,
                  std::string& error) {
    bool ok = WriteAll(fd, data) && (sync == FileSync::Unsynced || Fsync(fd) == 0);
    if (!ok) error = Reason("writing", staging);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Reason("closing", staging);
    }
    return ok;
}

// A staging file in another folder than the file: both reached by their paths.
bool WriteFileAtomicByPath(const std::filesystem::path& path, std::string_view data,
                           const std::filesystem::path& staging, std::string& error, FileSync sync) {
    std::error_code ec;
    if (path.has_parent_path()) {
        // Below the data folder no folder on the way is followed through a link.
        if (WalkTo(path.parent_path()).inData) {
            std::string ignored;
            EnsureDataFolder(path.parent_path(), ignored);
        } else {
            std::filesystem::create_directories(path.parent_path(), ec);
        }
    }
    int fd = CreateFresh(staging);
    if (fd < 0) {
        error = Reason("creating", staging);
        return false;
    }
    bool ok = FillAndClose(fd, data, sync, staging, error);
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
}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, const std::filesystem::path& staging,
                     std::string& error, FileSync sync) {
    const std::filesystem::path folder = FolderOf(path);
    if (!path.has_filename() || !staging.has_filename() || FolderOf(staging) != folder)
        return WriteFileAtomicByPath(path, data, staging, error, sync);
    // The folder is walked to once; the staging file, the rename and the folder's sync all work
    // on its descriptor, so nothing on the way is looked up (or followed) again.
    int at = -1;
    if (WalkTo(folder).inData) {
        at = OpenDataFolder(folder, error, true);
        if (at < 0) return false;
    } else {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(folder, ec);
        at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (at < 0) {
            error = Reason("opening", folder);
            return false;
        }
    }
    const std::string name = path.filename().string();
    const std::string stagingName = staging.filename().string();
    // A stale staging file or a planted link goes first; O_EXCL with O_NOFOLLOW then makes sure
    // nothing is written through a link made meanwhile.
    ::unlinkat(at, stagingName.c_str(), 0);
    int fd = ::openat(at, stagingName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The umask may have taken more away; never less than owner read and write.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlinkat(at, stagingName.c_str(), 0);
        fd = -1;
    }
    if (fd < 0) {
        error = Reason("creating", staging);
        ::close(at);
        return false;
    }
    bool ok = FillAndClose(fd, data, sync, staging, error);
    // renameat replaces a link in the file's place by the file; it never writes through it.
    if (ok && ::renameat(at, stagingName.c_str(), at, name.c_str()) != 0) {
        ok = false;
        error = Reason("replacing", path);
    }
    if (!ok) {
        // A full disk must not stay full of half a file.
        ::unlinkat(at, stagingName.c_str(), 0);
        ::close(at);
        return false;
    }
    if (sync == FileSync::Durable) Fsync(at);
    ::close(at);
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
    // One read of the size the file has (a stream copy grows and copies its buffer over and
    // over: a start reads a few hundred kilobytes of assets); a file that grew meanwhile is read
    // to its end all the same.
    // Non-blocking: a pipe put in the file's place meanwhile must not hang the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t done = 0;
    for (;;) {
        if (done == text.size()) text.resize(text.size() * 2);
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(done);
    return text;
}

DataFileRead ReadDataFile(const std::filesystem::path& path) {
    DataFileRead result;
    // Non-blocking: a pipe in the file's place must not hang the reader.
    int fd = OpenInDataFolder(path, O_RDONLY | O_NONBLOCK);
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
    // The rename must not land inside a linked folder on the way.
    if (path.has_parent_path() && WalkTo(path.parent_path()).inData) {
        std::string ignored;
        if (!EnsureDataFolder(path.parent_path(), ignored, false)) return false;
    }
    std::filesystem::path aside = path;
    aside += std::string(suffix);
    std::error_code ec;
    // A folder left at the aside name would make the rename fail.
    std::filesystem::remove_all(aside, ec);
    return ::rename(path.c_str(), aside.c_str()) == 0;
}

bool AppendToDataFile(const std::filesystem::path& path, std::string_view data, std::string& error) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = OpenInDataFolder(path, kFlags, 0600);
    if (fd < 0 && errno == ELOOP) {
        // A link on the way is moved aside first, then one in the file's own place.
        std::string ignored;
        if (path.has_parent_path() && WalkTo(path.parent_path()).inData) EnsureDataFolder(path.parent_path(), ignored);
        fd = OpenInDataFolder(path, kFlags, 0600);
        if (fd < 0 && errno == ELOOP && MoveAside(path, kDamagedSuffix)) {
            LogWarning(fmt::format("{} was a link; moved aside", path.string()));
            fd = OpenInDataFolder(path, kFlags, 0600);
        }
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

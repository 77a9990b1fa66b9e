/*
 * Builds the document's paths once from the directory and carries out the disk work on them
 * through POSIX calls and the engine's file helpers. Apart from Delete, which reports nothing, a
 * failed operation returns false or no value and puts its reason in the caller's error string.
 * Write and Delete share entrySynced_, which decides how strongly the next write is synced. To
 * preserve a damaged main file, KeepMainAsDamaged has to run before Write, because Write replaces
 * that file.
 */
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

#include "platform/engine/Files.h"

namespace Save {
namespace {
// Reads errno, so it must run straight after the failing call, before cleanup such as unlink can
// overwrite the value.
std::string Reason(const char* step) { return fmt::format("{} failed: {}", step, std::strerror(errno)); }
}  // namespace

SaveFiles::SaveFiles(std::string directory)
    : directory_(std::move(directory)),
      mainPath_(fmt::format("{0}/{1}", directory_, kMainName)),
      stagingPath_(fmt::format("{0}/{1}", directory_, kStagingName)),
      damagedPath_(fmt::format("{0}/{1}", directory_, kDamagedName)) {}

bool SaveFiles::MainExists() const {
    // lstat: a link in the main file's place is a (damaged) main file, not a missing one.
    struct stat info {};
    return ::lstat(mainPath_.c_str(), &info) == 0;
}

std::optional<std::string> SaveFiles::ReadMain(std::string& error) const {
    auto read = engine::ReadDataFile(mainPath_);
    if (read.status == engine::DataFileStatus::Ok) return std::move(read.text);
    error = read.status == engine::DataFileStatus::Missing ? "no such file" : read.error;
    return std::nullopt;
}

bool SaveFiles::EnsureDirectory(std::string& error) {
    std::error_code ec;
    // The error_code overload does not throw; a failed query counts as "not a directory" and falls
    // through to creation.
    if (std::filesystem::is_directory(directory_, ec)) return true;
    return engine::EnsurePrivateDirectory(directory_, error);
}

bool SaveFiles::Write(const std::string& fileText, std::string& error) {
    if (!EnsureDirectory(error)) return false;
    // A failed write clears the flag again: after success, success, failure, the next call is back
    // to Durable.
    const engine::FileSync sync = entrySynced_ ? engine::FileSync::NewOrOld : engine::FileSync::Durable;
    entrySynced_ = engine::WriteFileAtomic(mainPath_, fileText, stagingPath_, error, sync);
    return entrySynced_;
}

bool SaveFiles::KeepMainAsDamaged(const std::optional<std::string>& fallbackText, std::string& error) {
    struct stat info {};
    if (::lstat(mainPath_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link is moved aside as it is: never followed, never linked, never chmod-ed through.
        if (!engine::MoveAside(mainPath_, ".damaged")) {
            error = Reason("keep damaged");
            return false;
        }
        engine::SyncDirectory(directory_);
        return true;
    }
    // link() refuses an existing name, so a leftover is removed first, and the rename below then
    // replaces an older damaged copy in one step.
    std::string linkPath = damagedPath_ + ".tmp";
    ::unlink(linkPath.c_str());
    // A hard link keeps the damaged bytes without a moment in which "main.state" is missing.
    if (::link(mainPath_.c_str(), linkPath.c_str()) != 0) {
        if (!fallbackText) {
            error = Reason("keep damaged");
            return false;
        }
        return engine::WriteFileAtomic(damagedPath_, *fallbackText, linkPath, error);
    }
    // The new name shares its inode with the main file, so the mode change applies to both.
    // O_NONBLOCK keeps open from hanging on a FIFO, and a failed open merely skips this step.
    if (int fd = ::open(linkPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    if (::rename(linkPath.c_str(), damagedPath_.c_str()) != 0) {
        error = Reason("keep damaged");
        ::unlink(linkPath.c_str());
        return false;
    }
    engine::SyncDirectory(directory_);
    return true;
}

void SaveFiles::Delete(bool withStaging) {
    entrySynced_ = false;
    ::unlink(mainPath_.c_str());
    if (withStaging) ::unlink(stagingPath_.c_str());
    engine::SyncDirectory(directory_);
}

}  // namespace Save

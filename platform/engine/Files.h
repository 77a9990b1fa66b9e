#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace engine {

// What tells one state of a file or folder from another without reading it: a write, a truncate,
// a rename over it or its replacement moves one of these.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedSeconds = 0, modifiedNanos = 0, changedSeconds = 0, changedNanos = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp FileStampOf(const struct ::stat& info);
// The stamp of the regular file at path (a link is not followed); none for anything else.
std::optional<FileStamp> RegularFileStamp(const std::filesystem::path& path);

// Files in the data folder are private (folders 0700, files 0600) and never opened through a
// symbolic link: something planted in a data file's place is moved aside, never followed.

// Writes data to path atomically: the staging file ("<path>.tmp" unless given) is created
// owner-only, written, fsynced and renamed over path (then the folder is fsynced). A crash leaves
// either the old or the new file, never a mix; a failed write removes its staging file. False
// (with the reason in `error`, or logged when no `error` is given) on failure; path is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data);
// How much of a replacement must survive a crash, each fsync costing a disk round trip:
//   Durable: the new bytes and the rename (the file and then its folder are fsynced);
//   NewOrOld: never half a file, but a crash may bring the old one back (no folder fsync);
//   Unsynced: nothing fsynced, for files rebuilt anyway (a crash may leave the old, the new or an
//   empty file, which their readers take as damaged).
enum class FileSync { Durable, NewOrOld, Unsynced };
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, const std::filesystem::path& staging,
                     std::string& error, FileSync sync = FileSync::Durable);
// fsyncs made by this process's atomic writes and folder syncs (for tests that count them).
uint64_t FsyncCount();

// Whole file, or nullopt when it does not exist or cannot be read. Follows links: for settings
// and assets, not for the data folder.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

enum class DataFileStatus { Ok, Missing, NotAFile, Unreadable };

struct DataFileRead {
    DataFileStatus status = DataFileStatus::Missing;
    std::string text;   // the content when Ok
    std::string error;  // why, when NotAFile or Unreadable
};

// A file of the data folder: a link, a folder, a pipe or a device in its place is NotAFile
// (never followed, never waited on).
DataFileRead ReadDataFile(const std::filesystem::path& path);

// Renames what stands at path (a file or a link itself) to path + suffix, replacing an older one.
bool MoveAside(const std::filesystem::path& path, std::string_view suffix);

// Appends data with one write, creating the file owner-only. A link in the file's place is moved
// aside as "<name>.damaged" and a new file started. False (reason in `error`) on failure.
bool AppendToDataFile(const std::filesystem::path& path, std::string_view data, std::string& error);

// Makes the folder (and missing parents); a link or a file in the folder's own place is moved
// aside as "<name>.damaged". The folder itself is set 0700 through its own descriptor. Below the
// data folder every folder on the way is reached as EnsureDataFolder does.
bool EnsurePrivateDirectory(const std::filesystem::path& dir, std::string& error);

// A folder of the data folder, reached from the data folder down (from its own parent when it
// lies outside) without following a link at any step: a link or a file in the place of the
// folder or of one on the way is moved aside as "<name>.damaged" (logged) and a private folder
// made there. With create off a missing folder is a failure and nothing is made (links are
// still moved aside). False with the reason in `error`.
bool EnsureDataFolder(const std::filesystem::path& dir, std::string& error, bool create = true);

// Opens a path of the data folder without following a link anywhere below the data folder (from
// its own folder when it lies outside): O_NOFOLLOW and O_CLOEXEC are added to flags. -1 with
// errno set (ELOOP when a link or a file stands in a folder's place on the way).
int OpenInDataFolder(const std::filesystem::path& path, int flags, unsigned mode = 0600);

// Whether the path lies strictly below the running engine's data folder.
bool LiesInDataFolder(const std::filesystem::path& path);

// fsync of a folder, so a rename inside it is durable.
void SyncDirectory(const std::filesystem::path& dir);

}  // namespace engine

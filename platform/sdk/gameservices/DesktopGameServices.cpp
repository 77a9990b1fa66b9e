/*
 * Keeps saved games as files under a per-account folder and answers each call before returning.
 * SignIn must succeed first, then OpenSavedGame for a name, before ReadSavedGame or
 * CommitSavedGame accept it; signedIn_ and opened_ enforce that order. An open merges the snapshot
 * files it finds into one current.snapshot, which reads and commits then use. known_ holds file
 * stamps and metadata from the last read or write, so that opening an untouched folder skips the
 * listing.
 */
#include "platform/sdk/gameservices/DesktopGameServices.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace gameservices {
namespace fs = std::filesystem;

namespace {
constexpr const char* kCurrent = "current.snapshot";
// The extension is ".tmp", so a staging file left by a crash is not taken for a copy when an open
// collects "*.snapshot".
constexpr const char* kStaging = "current.snapshot.tmp";

struct Snapshot {
    SavedGame game;
    std::string bytes;
};

// A link or anything but a file in a copy's place reads as damaged; it is never followed.
std::optional<std::string> ReadAll(const fs::path& path, bool& damaged) {
    auto read = engine::ReadDataFile(path);
    // Only NotAFile counts as damage. After other failures the caller gets no text and damaged
    // false, and must treat the copy as unread, not as bad.
    damaged = read.status == engine::DataFileStatus::NotAFile;
    if (read.status != engine::DataFileStatus::Ok) return std::nullopt;
    return std::move(read.text);
}

// Splits at the first line break only, so the data may hold more of them: metadata with a play
// time of 500, a break, "ab", a break and "cd" gives 500 and two lines of data. A missing break,
// bad JSON or a missing or non-integer play time yields nullopt; a missing description just stays
// empty.
std::optional<Snapshot> ParseSnapshot(const std::string& text, const std::string& name) {
    auto newline = text.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    auto read = engine::ReadJson(std::string_view(text).substr(0, newline));
    if (!read || !read.value->is_object()) return std::nullopt;
    const auto& meta = *read.value;
    auto played = meta.find("playedTimeMillis");
    auto description = meta.find("description");
    if (played == meta.end() || !played->is_number_integer()) return std::nullopt;
    Snapshot snapshot;
    snapshot.game.fileName = name;
    snapshot.game.playedTimeMillis = played->get<int64_t>();
    if (description != meta.end() && description->is_string()) snapshot.game.description = description->get<std::string>();
    snapshot.bytes = text.substr(newline + 1);
    return snapshot;
}

// Staging file, fsync, rename: a crash leaves the old or the new copy, never half of one. The folder
// is not synced: a crash that brings the old copy back costs nothing the main file does not keep.
bool WriteSnapshot(const fs::path& dir, const Snapshot& snapshot) {
    nlohmann::ordered_json meta = {{"playedTimeMillis", snapshot.game.playedTimeMillis},
                                   {"description", snapshot.game.description}};
    // dump escapes line breaks inside the description, so the first raw one always ends the
    // metadata.
    std::string text = meta.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n" + snapshot.bytes;
    std::string error;
    if (engine::WriteFileAtomic(dir / kCurrent, text, dir / kStaging, error, engine::FileSync::NewOrOld)) return true;
    engine::LogWarning("Game services: " + error);
    return false;
}

// The 07777 mask includes the setuid, setgid and sticky bits, so 02700 fails just as 0755 does:
// the mode must be exactly 0700.
bool IsPrivateFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && (info.st_mode & 07777) == 0700 && info.st_uid == ::geteuid();
}

// A link in a folder's place is moved aside, never followed (and never chmod-ed through).
bool EnsurePrivateDirectory(const fs::path& dir, struct stat* seen = nullptr) {
    // Already a private folder of ours (not a link): nothing to change, and no chmod that would
    // dirty the folder at every save.
    struct stat info {};
    if (::lstat(dir.c_str(), &info) == 0 && IsPrivateFolder(info)) {
        if (seen != nullptr) *seen = info;
        return true;
    }
    std::string error;
    if (engine::EnsurePrivateDirectory(dir, error)) {
        if (seen != nullptr && ::lstat(dir.c_str(), seen) != 0) *seen = {};
        return true;
    }
    engine::LogWarning("Game services: " + error);
    return false;
}

}  // namespace

// Kept only while the folder is ours and the copy a plain file; anything else is read again.
void DesktopGameServices::Remember(const std::string& name, const fs::path& dir, const SavedGame& game) {
    struct stat folder {};
    struct stat current {};
    if (::lstat(dir.c_str(), &folder) != 0 || !IsPrivateFolder(folder) ||
        ::lstat((dir / kCurrent).c_str(), &current) != 0 || !S_ISREG(current.st_mode)) {
        known_.erase(name);
        return;
    }
    known_[name] = Known{engine::FileStampOf(folder), engine::FileStampOf(current), game};
}

DesktopGameServices::DesktopGameServices(fs::path cloudRoot, std::string userName)
    : cloudRoot_(std::move(cloudRoot)), accountId_(AccountIdFor(userName.empty() ? CurrentUserName() : userName)) {}

std::string DesktopGameServices::AccountIdFor(const std::string& userName) {
    // The prefix is part of the hash: changing it gives every user a new id and so a different
    // account folder, away from the existing saves.
    std::string input = "delvmar-desktop-account\n" + userName;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1) length = 0;
    static const char* hex = "0123456789abcdef";
    std::string id = "desktop-";
    // Sixteen digest bytes make 32 hex digits, so the id has 40 characters with its prefix; the
    // byte 0xA3 becomes "a3".
    for (unsigned int i = 0; i < length && i < 16; ++i) {
        id += hex[digest[i] >> 4];
        id += hex[digest[i] & 0x0F];
    }
    return id;
}

std::string DesktopGameServices::CurrentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // A zero return with a null result means that no such user was found, hence both tests.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_name != nullptr && result->pw_name[0] != '\0') {
        return result->pw_name;
    }
    // Fallbacks in turn: the environment, then the numeric id, such as "uid1000", so the name is
    // never empty.
    if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') return user;
    return "uid" + std::to_string(::geteuid());
}

fs::path DesktopGameServices::SavedGameDirectory(const std::string& name) const { return cloudRoot_ / accountId_ / name; }

void DesktopGameServices::SignIn(SignInCallback done) {
    signedIn_ = EnsurePrivateDirectory(cloudRoot_) && EnsurePrivateDirectory(cloudRoot_ / accountId_);
    if (!signedIn_) engine::LogWarning("Game services: the cloud folder cannot be created");
    if (done) done(signedIn_);
}

void DesktopGameServices::SignOut() {
    // Clearing opened_ makes older handles answer NotOpened after a new sign-in until their names
    // are opened again.
    signedIn_ = false;
    opened_.clear();
    known_.clear();
}

void DesktopGameServices::OpenSavedGame(const std::string& name, DataSource, ConflictPolicy, OpenCallback done) {
    auto answer = [&done](Status status, const SavedGame& game) {
        if (done) done(status, game);
    };
    if (!signedIn_) return answer(Status::NotSignedIn, {});
    // The name becomes a path component next; the check rules out "/" and "..", so the folder
    // stays under the account's.
    if (!IsValidSavedGameName(name)) return answer(Status::InvalidName, {});
    fs::path dir = SavedGameDirectory(name);
    struct stat folder {};
    if (!EnsurePrivateDirectory(dir, &folder)) {
        known_.erase(name);
        return answer(Status::IoError, {});
    }
    // The copy this process last read or wrote, untouched since (no other copy came into the
    // folder, the file was not replaced or written): its metadata is still the answer.
    if (auto known = known_.find(name); known != known_.end()) {
        struct stat current {};
        if (known->second.folder == engine::FileStampOf(folder) && ::lstat((dir / kCurrent).c_str(), &current) == 0 &&
            S_ISREG(current.st_mode) && known->second.current == engine::FileStampOf(current)) {
            opened_.insert(name);
            return answer(Status::Success, known->second.game);
        }
        known_.erase(known);
    }
    // Seen before anything is read: a change made while it is read is found at the next open.
    struct stat before {};
    const bool seenBefore = ::lstat((dir / kCurrent).c_str(), &before) == 0;
    ++copiesRead_;

    // Collect every readable copy; damaged ones are set aside (kept, never read again).
    std::vector<std::pair<fs::path, Snapshot>> copies;
    std::error_code ec;
    // Paths are gathered before any file is renamed, since an iterator may or may not show changes
    // made to the folder while it runs.
    std::vector<fs::path> paths;
    // Increment with an error code: a range-for would throw on a failing step.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".snapshot") paths.push_back(it->path());
    }
    if (ec) return answer(Status::IoError, {});
    for (const auto& path : paths) {
        bool damaged = false;
        auto text = ReadAll(path, damaged);
        // An unreadable copy might hold the longest play time, so the open stops here rather than
        // choose a winner without it.
        if (!text && !damaged) return answer(Status::IoError, {});
        auto snapshot = text ? ParseSnapshot(*text, name) : std::nullopt;
        if (!snapshot) {
            engine::LogWarning("Game services: damaged copy set aside: " + path.filename().string());
            fs::path aside = path;
            aside += ".damaged";
            fs::rename(path, aside, ec);
            continue;
        }
        copies.emplace_back(path, std::move(*snapshot));
    }

    if (copies.empty()) {
        // No usable copy: the game opens with zero play time, and no file is written until a
        // commit.
        SavedGame game;
        game.fileName = name;
        opened_.insert(name);
        return answer(Status::Success, game);
    }
    // Longest played time wins; on a tie the committed copy stays.
    size_t best = 0;
    for (size_t i = 1; i < copies.size(); ++i) {
        const auto& candidate = copies[i];
        const auto& current = copies[best];
        bool longer = candidate.second.game.playedTimeMillis > current.second.game.playedTimeMillis;
        // Listing order is unspecified, so the tie rule checks the name. With a.snapshot at 500
        // first and current.snapshot at 500 second, best moves from 0 to 1; in the other order
        // neither test holds and best stays at 0.
        bool tieToCurrent = candidate.second.game.playedTimeMillis == current.second.game.playedTimeMillis &&
                            candidate.first.filename() == kCurrent;
        if (longer || tieToCurrent) best = i;
    }
    if (copies.size() > 1 || copies[best].first.filename() != kCurrent) {
        // The winner is committed before any other copy is removed, so a crash in between leaves
        // extra copies for the next open to resolve, not a lost one.
        if (!WriteSnapshot(dir, copies[best].second)) return answer(Status::IoError, {});
        for (const auto& copy : copies) {
            if (copy.first.filename() != kCurrent) fs::remove(copy.first, ec);
        }
        // Comes after the removals, because they change the folder whose stamp is taken here.
        Remember(name, dir, copies[best].second.game);
    } else if (seenBefore) {
        Remember(name, dir, copies[best].second.game);
        auto known = known_.find(name);
        // Remember stamps the state after reading. If either stamp differs from the one taken
        // before, something changed meanwhile, possibly through setting a damaged copy aside, and
        // the entry is dropped so that the next open reads again.
        if (known != known_.end() && !(known->second.current == engine::FileStampOf(before) &&
                                       known->second.folder == engine::FileStampOf(folder)))
            known_.erase(known);
    }
    opened_.insert(name);
    answer(Status::Success, copies[best].second.game);
}

void DesktopGameServices::ReadSavedGame(const SavedGame& game, ReadCallback done) {
    auto answer = [&done](Status status, const std::string& bytes) {
        if (done) done(status, bytes);
    };
    if (!signedIn_) return answer(Status::NotSignedIn, {});
    if (opened_.count(game.fileName) == 0) return answer(Status::NotOpened, {});
    fs::path path = SavedGameDirectory(game.fileName) / kCurrent;
    bool damaged = false;
    auto text = ReadAll(path, damaged);
    if (damaged) return answer(Status::DataCorrupted, {});
    std::error_code ec;
    // symlink_status looks at the path itself, so only a truly absent entry counts as a game with
    // no commit yet, which gives empty data with Success.
    if (!text && !fs::exists(fs::symlink_status(path, ec))) return answer(Status::Success, {});
    if (!text) return answer(Status::IoError, {});
    auto snapshot = ParseSnapshot(*text, game.fileName);
    if (!snapshot) return answer(Status::DataCorrupted, {});
    answer(Status::Success, snapshot->bytes);
}

void DesktopGameServices::CommitSavedGame(const SavedGame& game, const std::string& bytes, const MetadataUpdate& update,
                                          CommitCallback done) {
    auto answer = [&done](Status status, const SavedGame& result) {
        if (done) done(status, result);
    };
    if (!signedIn_) return answer(Status::NotSignedIn, game);
    if (opened_.count(game.fileName) == 0) return answer(Status::NotOpened, game);
    Snapshot snapshot;
    snapshot.game.fileName = game.fileName;
    // Metadata comes wholly from update: an empty description replaces the old one, and a play
    // time shorter than the stored one is accepted.
    snapshot.game.playedTimeMillis = update.playedTimeMillis;
    snapshot.game.description = update.description;
    snapshot.bytes = bytes;
    fs::path dir = SavedGameDirectory(game.fileName);
    // After a failure the folder's state is uncertain, so the remembered entry goes and the caller
    // gets its own handle back.
    if (!EnsurePrivateDirectory(dir) || !WriteSnapshot(dir, snapshot)) {
        known_.erase(game.fileName);
        return answer(Status::IoError, game);
    }
    Remember(game.fileName, dir, snapshot.game);
    answer(Status::Success, snapshot.game);
}

}  // namespace gameservices

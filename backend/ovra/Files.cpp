/*
 * Keeps a set of downloaded files in step with the version a server response names, and hands out
 * their contents by name. A response leads either to a signature check of the files on disk or to
 * a download, and a received archive is verified, unpacked beside the version's folder and renamed
 * into place before the active version changes. Files picked by the configured extensions are
 * stored as a tag plus Base64 and decoded again for reading and checking. The isUpdating and
 * isProcessingArchive flags hold back a second install while one runs. Folder paths come from
 * Core::Instance(), so even building a FilesVersion needs a current Runtime.
 */
#include "backend/ovra/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "backend/ovra/Common.h"
#include "backend/ovra/Core.h"
#include "backend/ovra/Logger.h"
#include "backend/ovra/Networking.h"
#include "backend/ovra/State.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Security.h"
#include "foundation/net/NetworkRequest.h"
#include "platform/archive/Zip.h"
#include "platform/engine/Files.h"

namespace fs = std::filesystem;

namespace Korvel::OVRA {

namespace {
using Json = nlohmann::ordered_json;
using namespace JSONNodeExtension;
using ::Korvel::Utils::Security;

// Makes every missing folder of the path, private to the app; below the data folder no folder on
// the way is followed through a link. False when one cannot be made.
bool MakePrivateDirectories(const fs::path& path, std::string& error) { return engine::EnsureDataFolder(path, error); }

// A new private file, never through a symbolic link.
class OutFile {
public:
    // O_TRUNC empties a file already at the path, so a shorter text leaves no tail of the former
    // one. A failed open leaves a negative descriptor, which callers must test with Ok() before
    // writing.
    explicit OutFile(const std::string& path)
        : fd_(engine::OpenInDataFolder(path, O_WRONLY | O_CREAT | O_TRUNC, 0600)) {}
    // Covers the early returns of the callers; after Close() the descriptor is -1 and is not
    // closed a second time.
    ~OutFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice, possibly after the system has given its number
    // to another file.
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    bool Ok() const { return fd_ >= 0; }
    // One write may take fewer bytes than asked, so the loop moves on by what was taken: of 100
    // bytes with 60 accepted, the next call gets the remaining 40. A size of 0 succeeds without a
    // call.
    bool Write(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                // A signal arrived before anything was written, so the same range is tried again.
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    // The member is cleared before closing so the destructor leaves the descriptor alone even if
    // closing fails. The result matters, as some file systems report a failed write only here.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// The whole file, never through a symbolic link; none when it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
    auto read = engine::ReadDataFile(path);
    if (read.status != engine::DataFileStatus::Ok) return std::nullopt;
    // A member of a local object is not moved implicitly on return, so the move is spelled out to
    // avoid copying the whole text.
    return std::move(read.text);
}

// The part before the first dash: "k7-9f3c" gives "k7". A hash without a dash is returned whole,
// and its signature can then never match, because SignatureOf adds a dash and a digest to it.
std::string RandKeyOf(const std::string& hash) {
    const auto dash = hash.find('-');
    return dash == std::string::npos ? hash : hash.substr(0, dash);
}

// A file reached without a link at any folder of the way.
bool IsRegularFile(const std::string& path) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here. The type is
    // then read from the open descriptor, so it describes the very object that was opened, not
    // whatever the path names a moment later.
    const int fd = engine::OpenInDataFolder(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

// "{randKey}-{md5(randKey + secret + md5hex(bytes))}", as the backend signs a file.
std::string SignatureOf(const std::string& randKey, const std::string& secret, const std::string& bytes) {
    // The file is hashed first and only its hex digest enters the outer hash. The key is put in
    // front again so that the result has the same shape as the server's hash and the two can be
    // compared whole.
    const std::string fileHex = Security::GetMD5Hash(bytes, Security::MD5Format::lower);
    return randKey + "-" + Security::GetMD5HashOfParts({randKey, secret, fileHex}, Security::MD5Format::lower);
}

// Downloads of an earlier run that never reached their install (the app was stopped midway).
void RemoveLeftoverArchives() {
    std::error_code ec;
    const fs::path folder = NetworkTemporaryDirectory::Get();
    const std::string prefix = "ovra_archive_";
    std::vector<fs::path> leftovers;
    // Paths are collected first and deleted afterwards, since it is unspecified whether a running
    // iterator notices removals. A folder that cannot be opened sets ec, and the loop is not
    // entered.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "ovra_archive_7.tmp" is taken and "ovra_archive_7.zip" is left. The length test keeps
        // size() - 4 from wrapping below zero.
        if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            leftovers.push_back(it->path());
    }
    for (const auto& path : leftovers) {
        fs::remove(path, ec);
        Logger::LogMessage("Removed a leftover archive: " + path.string());
    }
}

// Matches anywhere in the text, not just at its end: ".json" is found in "a.json.bak" too. Empty
// parts are passed over because an empty string is found in every text, and an empty list matches
// nothing.
bool Contains(const std::string& text, const std::vector<std::string>& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const std::string& p) { return !p.empty() && text.find(p) != std::string::npos; });
}

// Deletes a file or a whole tree; a path that does not exist is no error, and a symbolic link is
// removed itself without touching its target. Failures are dropped, so callers that depend on the
// path being gone learn of it from their next step.
void RemoveQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}
}  // namespace

namespace Modules {

FilesVersion::FilesVersion(int number, int group) : number(number), group(group) { UpdateResourceDirectory(); }

// The directories are rebuilt once more after decoding because DecodeData may return without
// calling a setter, for instance when the saved value is not an object, and both paths would then
// stay empty.
FilesVersion::FilesVersion(const Json& saved) {
    DecodeData(saved);
    UpdateResourceDirectory();
}

// The present value serves as the default of each read, so a partial record changes only what it
// holds: {"number": 5} applied to version 3 of group 1 gives version 5 of group 1.
void FilesVersion::DecodeData(const Json& data) {
    if (!data.is_object()) return;
    if (const Json* n = Member(data, "number"); n != nullptr && !n->is_null()) SetNumber(GetIntOrDefault(n, number));
    if (const Json* g = Member(data, "group"); g != nullptr && !g->is_null()) SetGroup(GetIntOrDefault(g, group));
}

Json FilesVersion::EncodeData() const { return Json{{"number", number}, {"group", group}}; }

// The two directory strings are stored, not computed on demand, so each change of number or group
// has to rebuild them.
void FilesVersion::SetNumber(int value) {
    number = value;
    UpdateResourceDirectory();
}

void FilesVersion::SetGroup(int value) {
    group = value;
    UpdateResourceDirectory();
}

// This is not an ordering. Against version 3 of group 1, version 4 of group 1 is newer and version
// 2 of group 1 is not, but version 2 of group 2 is, and two versions of different groups are each
// newer than the other.
bool FilesVersion::IsNewerThenVersion(const FilesVersion& other) const {
    return number > other.number || group != other.group;
}

// Number 12 and group 3 give "<storage>/files/12_3" and "<storage>/files/12_3/Resources".
void FilesVersion::UpdateResourceDirectory() {
    baseDirectory = fmt::format("{0}/files/{1}_{2}", Core::Instance().StorageDirectory(), number, group);
    resourceDirectory = fmt::format("{0}/Resources", baseDirectory);
}

}  // namespace Modules

namespace Modules::Files {

FilesState::FilesState(std::string currentAppVersion) : currentAppVersion(std::move(currentAppVersion)) {}

// With no saved record lastAppVersion stays empty, which IsVersionChanged() reports as a change,
// so a first run takes the same path as an updated app.
void FilesState::DecodeData(const Json* data) {
    if (data == nullptr || data->is_null()) return;
    ModuleState::DecodeData(data);
    lastAppVersion = GetStringOrDefault(Member(*data, "app_version"), std::nullopt);
    if (const Json* version = Member(*data, "version")) activeVersion.DecodeData(*version);
}

Json FilesState::EncodeData() const {
    Json data = ModuleState::EncodeData();
    // The running app's version is stored, not the one that was read, so the next run finds it as
    // lastAppVersion and sees a change only if the app itself has changed.
    data["app_version"] = currentAppVersion;
    data["version"] = activeVersion.EncodeData();
    return data;
}

std::optional<std::string> FilesState::GetFilePath(const std::string& fileName, bool useLocalFiles) {
    // Done before the checks, so a request that finds no file still marks the state active.
    SetIsActive(true);
    if (useLocalFiles || FilesModule::IsUnsafeName(fileName)) return std::nullopt;
    std::string path = activeVersion.ResourceDirectory() + "/" + fileName;
    if (!IsRegularFile(path)) return std::nullopt;
    return path;
}

// The saved record has to be decoded before CheckForAppVersion, which compares the app version
// found in it with the running one. A null state leaves the running version as an empty string.
FilesModule::FilesModule(Networking::INetworkBehaviour* network, const General::IState* state, const Json* saved)
    : Module(network), sdkState(state), filesState(state ? state->AppVersion() : std::string()) {
    Logger::LogMessage("Creating files module...");
    const bool withState = saved != nullptr && !saved->is_null();
    filesState.DecodeData(saved);
    Logger::LogFormat("OVRA:: Files State created {0}", withState ? "with state" : "clean");
    CheckForAppVersion();
    Logger::LogMessage("Files module created.");
}

std::string FilesModule::DownloadRoot() { return Core::Instance().StorageDirectory() + "/files"; }

// The name is cut at each slash and only a whole ".." segment counts: "a/../b" is refused, while
// "a..b/c" is accepted. With a trailing slash, as in "a/", start equals the size and the last part
// is empty, which the <= in the loop condition allows for.
bool FilesModule::IsUnsafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return true;
    size_t start = 0;
    while (start <= name.size()) {
        const auto end = name.find('/', start);
        const auto part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

void FilesModule::CheckForAppVersion() {
    const std::string root = DownloadRoot();
    std::string error;
    // Files fetched under another app version are dropped together with the state that names them;
    // doing just one of the two would leave an active version without files or files that no state
    // refers to. The new state starts again at version 0 of group 0.
    if (filesState.IsVersionChanged()) {
        RemoveQuietly(root);
        filesState = FilesState(filesState.currentAppVersion);
    }
    if (!MakePrivateDirectories(root, error)) Logger::LogMessage(error);
    // Runs during construction, before this module can have started a download of its own that the
    // sweep might delete.
    RemoveLeftoverArchives();
}

// Both values go out as strings, "0" and "0" after a reset, and tell the server which set is in
// use.
void FilesModule::AddParametersToServerGlobarRequestParameters(Json& data) {
    data["ver"] = std::to_string(filesState.activeVersion.Number());
    data["player_group"] = std::to_string(filesState.activeVersion.Group());
}

void FilesModule::ProcessServerGlobalResponse(const Json& data) { ProcessServerGlobalResponse(data, nullptr, nullptr); }

void FilesModule::ForceVersionCheckForServerData(const Json& data, Block<> onSuccess, FailBlock onFail) {
    ProcessServerGlobalResponse(data, std::move(onSuccess), std::move(onFail));
}

// Looks for {"q": {"files": {...}}}. A response without that block has nothing to update and
// counts as success. A missing version or group is read as 0.
void FilesModule::ProcessServerGlobalResponse(const Json& data, Block<> onSuccess, FailBlock onFail) {
    const Json* q = data.is_object() ? Member(data, "q") : nullptr;
    const Json* files = q != nullptr && q->is_object() ? Member(*q, "files") : nullptr;
    if (files == nullptr || files->is_null()) {
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    const FilesVersion newest(GetIntOrDefault(Member(*files, "version"), 0),
                              GetIntOrDefault(Member(*files, "player_group"), 0));
    const std::string zip = GetStringOrDefault(Member(*files, "zip"), "");
    const std::string hash = GetStringOrDefault(Member(*files, "hash"), "");
    // A newer version goes straight to the download; checking its files first would serve no
    // purpose, as the active set differs from it anyway.
    if (newest.IsNewerThenVersion(filesState.activeVersion)) {
        DownloadNextArchive(newest, zip, hash, std::move(onSuccess), std::move(onFail));
        return;
    }
    // The files may have been damaged or deleted since their install, so a version that is not
    // newer still has its files checked, and a single bad one fetches the whole archive again.
    if (ValidateResources(newest, Member(*files, "resources_list"))) {
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    // The files in use stay until a complete install replaces them.
    DownloadNextArchive(newest, zip, hash, std::move(onSuccess), std::move(onFail));
}

bool FilesModule::ValidateResources(const FilesVersion& version, const Json* list) const {
    const std::string directory = version.ResourceDirectory();
    // A link in the place of the version's folder (or of one on the way) is moved aside, never read.
    std::string missing;
    if (!engine::EnsureDataFolder(directory, missing, false)) return false;
    // Without a list there is nothing to compare, and the version passes on the strength of its
    // folder alone.
    if (list == nullptr || !list->is_array()) return true;
    const std::string secret = Utils::Common::SecretKey();
    const bool encrypt = EncryptionOn();
    const auto extensions = Extensions();
    for (const auto& entry : *list) {
        const std::string fileName = GetStringOrDefault(Member(entry, "filename"), "");
        const std::string hash = GetStringOrDefault(Member(entry, "hash"), "");
        // An entry without a "filename" arrives here as an empty name and fails the whole check as
        // well.
        if (IsUnsafeName(fileName)) {
            Logger::LogMessage("Refused file name in the resources list: " + fileName);
            return false;
        }
        const std::string path = directory + "/" + fileName;
        auto bytes = ReadWhole(path);
        if (!bytes) return false;
        Logger::LogFormat("OVRA:: file: {0} | hash: {1}", fileName, hash);
        // The backend signs the file it packed: one kept encoded is checked as it was packed.
        if (encrypt && KeptEncoded("Resources/" + fileName, extensions)) bytes = DecodeFile(bytes);
        // A stored file that DecodeFile rejects has no bytes left to sign; the empty signature
        // makes it invalid in the same way as one that differs.
        const std::optional<std::string> signature =
            bytes ? std::optional<std::string>(SignatureOf(RandKeyOf(hash), secret, *bytes)) : std::nullopt;
        const bool valid = signature && Security::EqualHashes(*signature, hash);
        Logger::LogFormat("OVRA:: ovra: {0} | file: {1} | is {2}", hash, signature.value_or(""), valid ? "valid" : "invalid");
        if (!valid) return false;
    }
    return true;
}

void FilesModule::DownloadNextArchive(const FilesVersion& version, const std::string& zip, const std::string& hash,
                                      Block<> onSuccess, FailBlock onFail) {
    Logger::LogMessage("Start downloading next archive...");
    // One install at a time: a check answered meanwhile neither downloads nor calls back.
    if (filesState.isUpdating || filesState.isProcessingArchive) return;
    // Set before the request is made: a callback that runs inside DownloadArchive clears it, and
    // setting it afterwards would leave it on and block later downloads.
    filesState.isUpdating = true;
    // The callbacks hold copies of the version, the hash and the blocks because they may run after
    // this call has returned. They also use this, which is why both are tied to lifetime_.
    networkBehaviour->DownloadArchive(
        zip,
        engine::Guarded(lifetime_,
                        [this, version, hash, onSuccess, onFail](const std::string& path) {
                            ProcessReceivedArchive(path, version, hash, onSuccess, onFail);
                        }),
        engine::Guarded(lifetime_, [this, onFail](int64_t code, const std::string& message) {
            // Cleared before the callback so that a handler may start another check at once. The
            // code is passed on as it came from the network layer.
            filesState.isUpdating = false;
            DelegateUtils::SafeInvoke(onFail, code, message);
        }));
}

void FilesModule::ProcessReceivedArchive(const std::string& archivePath, const FilesVersion& version,
                                         const std::string& hash, const Block<>& onSuccess, const FailBlock& onFail) {
    Logger::LogMessage("Files module start processing received archive...");
    // The two flags change over with no callback in between, so DownloadNextArchive keeps refusing
    // a second install during the unpacking.
    filesState.isUpdating = false;
    filesState.isProcessingArchive = true;
    // The shared way out for failures: it cleans the disk, clears the flag and only then reports,
    // so the handler may retry. The staging path is empty as long as no staging folder has been
    // made.
    auto fail = [&](Utils::FailCode code, const std::string& message, const fs::path& staging) {
        if (!staging.empty()) RemoveQuietly(staging);
        // A refused archive is of no use later; it must not fill the cache.
        RemoveQuietly(archivePath);
        filesState.isProcessingArchive = false;
        Utils::Common::SafeInvoke(onFail, code, message);
    };
    // The archive itself is checked before anything is unpacked. A signature that cannot be
    // computed is refused like one that differs.
    const auto signature = Security::GetMD5Hash(RandKeyOf(hash), Utils::Common::SecretKey(), archivePath);
    if (!signature || !Security::EqualHashes(*signature, hash)) {
        Logger::LogFormat("OVRA:: Different hashes:: server: {0} | file: {1}", hash, signature.value_or(""));
        fail(Utils::FailCode::ProcessingArchive, kHashMismatch, {});
        return;
    }
    const fs::path base = version.BaseDirectory();
    // A sibling of the final folder, for example "12_3.staging" next to "12_3", so the install at
    // the end is a rename within one directory and not a copy.
    const fs::path staging = base.string() + ".staging";
    // Remains of an interrupted install would otherwise be mixed into this one.
    RemoveQuietly(staging);
    std::string error;
    // Made up front so that the installed version has a Resources folder even if the archive
    // brings none.
    if (!MakePrivateDirectories(staging / "Resources", error)) {
        fail(Utils::FailCode::ProcessingArchive, error, staging);
        return;
    }
    // Files to keep encoded are written encoded as they are unpacked: the files directly in
    // Resources whose names match, as EncryptFiles would pick them.
    const bool encrypt = EncryptionOn();
    const auto extensions = Extensions();
    auto encodeRule = [&](const std::string& entry) { return encrypt && KeptEncoded(entry, extensions); };
    bool unzipped = false;
    int64_t code = 0;
    std::string unzipError;
    // The unzipper calls one of the two blocks before it returns, so these locals may be captured
    // by reference and read right afterwards.
    Utils::Unzipper::UnzipArchive(archivePath, staging.string(), "", encodeRule, [&] { unzipped = true; },
                                  [&](int64_t c, const std::string& message) {
                                      code = c;
                                      unzipError = message;
                                  });
    // A failed write of an encoded file reports Common (-1) where other unpacking failures report
    // Unzipping (11); this is how the two are told apart, and the code is passed on unchanged.
    if (!unzipped && code != static_cast<int64_t>(Utils::FailCode::Unzipping)) {
        Logger::LogMessage("Encrypt files failed: " + unzipError);
        fail(static_cast<Utils::FailCode>(code), unzipError, staging);
        return;
    }
    if (!unzipped) {
        Logger::LogMessage("Error unzipping archive: " + unzipError);
        fail(Utils::FailCode::Unzipping, unzipError, staging);
        return;
    }
    Logger::LogMessage("Archive unzipped: " + archivePath);
    if (encrypt) Logger::LogMessage("Encrypt files finished");
    // The complete install takes the version's folder.
    std::error_code ec;
    const fs::path old = base.string() + ".old";
    RemoveQuietly(old);
    struct stat info;
    // lstat looks at the entry itself, so even a link that points nowhere is moved out of the way.
    // On a first install there is nothing to move and ec stays clear.
    if (::lstat(base.c_str(), &info) == 0) fs::rename(base, old, ec);
    if (!ec) fs::rename(staging, base, ec);
    if (ec) {
        // Undoes the case where the old folder was moved aside but the new one could not take its
        // place. If the first rename failed, the old folder is still where it was and nothing is
        // done. The separate error code keeps the original reason for the message below.
        if (::lstat(base.c_str(), &info) != 0 && ::lstat(old.c_str(), &info) == 0) {
            std::error_code back;
            fs::rename(old, base, back);
        }
        fail(Utils::FailCode::ProcessingArchive, "Cannot install the files: " + ec.message(), staging);
        return;
    }
    RemoveQuietly(old);
    filesState.isProcessingArchive = false;
    RemoveQuietly(archivePath);
    // Changed only now that the folder is in place, so GetFile reads from the former version until
    // this point, and the success handler already sees the new one.
    filesState.activeVersion = version;
    DelegateUtils::SafeInvoke(onSuccess);
}

void FilesModule::UpdateRuntimeReplaceAllowed(bool allowed) {
    Activate();
    // FilesState::EncodeData does not write this flag, so it is false again at the next start
    // until it is set anew.
    filesState.isRuntimeReplaceAllowed = allowed;
}

std::optional<Saving::Save> FilesModule::ToSave() {
    // With the replace handler, bytes that are not valid UTF-8, in the app version for instance,
    // become replacement characters; the default handler would throw. The indent of -1 puts
    // everything on one line.
    return Saving::Save(kSaveKey, filesState.EncodeData().dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Without a state or a configuration, files are kept plain.
bool FilesModule::EncryptionOn() const {
    const auto* configuration = sdkState ? sdkState->Configuration() : nullptr;
    return configuration != nullptr && configuration->encryptionFiles;
}

std::vector<std::string> FilesModule::Extensions() const {
    const auto* configuration = sdkState ? sdkState->Configuration() : nullptr;
    return configuration != nullptr ? configuration->encryptionFilesExtensions : std::vector<std::string>{};
}

std::optional<std::string> FilesModule::GetFile(const std::string& fileName) {
    const bool useLocal = sdkState != nullptr && sdkState->UseLocalFiles();
    auto path = filesState.GetFilePath(fileName, useLocal);
    if (!path) return std::nullopt;
    if (EncryptionOn() && Contains(fileName, Extensions())) return DecodeFileByPath(*path);
    return ReadWhole(*path);
}

std::optional<std::string> FilesModule::DecodeFileByPath(const std::string& path) {
    return DecodeFile(ReadWhole(path));
}

std::optional<std::string> FilesModule::DecodeFile(const std::optional<std::string>& text) {
    // The stored form starts with a tag of 32 characters, the length of an MD5 in hex; anything
    // shorter cannot hold a whole one.
    if (!text || text->size() < 32) return std::nullopt;
    return DecodeFileText(text->substr(32), text->substr(0, 32));
}

// The tag covers the Base64 text and not the decoded bytes, so it is compared first and altered
// text never reaches the decoder.
std::optional<std::string> FilesModule::DecodeFileText(const std::string& text, const std::string& tag) {
    if (!ValidateFile(text, tag)) return std::nullopt;
    return Security::FromBase64(text);
}

bool FilesModule::ValidateFile(const std::string& text, const std::string& tag) { return GetSaveMD5(text) == tag; }

std::string FilesModule::GetSaveMD5(const std::string& text) { return GetSaveMD5(text, Utils::Common::FilesTagSalt()); }

// The salt follows the text and is part of the tag, so files stored under another salt no longer
// decode. ValidateResources then finds the listed ones invalid, which leads to a new download.
// Tags are upper case and compared exactly.
std::string FilesModule::GetSaveMD5(const std::string& text, const std::string& salt) {
    return Security::GetMD5Hash(text + salt, Security::MD5Format::upper);
}

// With the extension ".json", "Resources/a.json" qualifies; "Resources/sub/a.json",
// "Resources/a.json.meta" and "Other/a.json" do not. ValidateResources relies on the same rule as
// the unpacking, so the two agree on which files need decoding.
bool FilesModule::KeptEncoded(const std::string& entryName, const std::vector<std::string>& extensions) {
    static constexpr std::string_view kFolder = "Resources/";
    if (entryName.rfind(kFolder, 0) != 0) return false;
    const std::string name = entryName.substr(kFolder.size());
    return name.find('/') == std::string::npos && name.find(".meta") == std::string::npos && Contains(name, extensions);
}

// "hello" becomes the 8 characters "aGVsbG8=", so its stored form is 40 characters long: the 32 of
// the tag, then the Base64.
std::string FilesModule::EncodedForm(const std::string& text) {
    const std::string base64 = Security::ToBase64(text);
    return GetSaveMD5(base64) + base64;
}

void FilesModule::EncryptFiles(const std::string& directory, const std::vector<std::string>& extensions,
                               Block<> onSuccess, FailBlock onFail) {
    std::vector<fs::path> files;
    std::error_code ec;
    // is_regular_file follows links, hence the separate test for them. The list is complete before
    // any work starts because EncryptFile creates and renames files in this same directory.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
    if (ec) {
        Utils::Common::SafeInvoke(onFail, Utils::FailCode::Common, "");
        return;
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // The name decides, not the folders above it.
        const std::string name = file.filename().string();
        if (name.find(".meta") != std::string::npos || !Contains(name, extensions)) continue;
        bool ok = true;
        // EncryptFile reports before it returns, so ok is settled on the next line. Files encoded
        // before a failure stay encoded, and nothing marks them as such, so a second pass would
        // encode them again.
        EncryptFile(file.string(), nullptr, [&](int64_t, const std::string&) { ok = false; });
        if (!ok) {
            Utils::Common::SafeInvoke(onFail, Utils::FailCode::Common, "");
            return;
        }
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

void FilesModule::EncryptFile(const std::string& path, Block<> onSuccess, FailBlock onFail,
                              const std::optional<std::string>& newPath) {
    auto text = ReadWhole(path);
    if (!text) {
        Utils::Common::SafeInvoke(onFail, Utils::FailCode::Common, "");
        return;
    }
    const std::string encoded = EncodedForm(*text);
    // The encoded text goes to a neighbouring file that is then renamed over the target, so a
    // failure on the way leaves the original intact.
    const std::string crypt = path + "_crypt";
    OutFile out(crypt);
    // Closing is part of the condition because only a file that was written completely may be
    // renamed. The partial one is deleted on failure.
    if (!out.Ok() || !out.Write(encoded.data(), encoded.size()) || !out.Close()) {
        std::error_code ignored;
        fs::remove(crypt, ignored);
        Utils::Common::SafeInvoke(onFail, Utils::FailCode::Common, "");
        return;
    }
    std::error_code ec;
    // With a newPath the result lands there and the source file remains as it was.
    fs::rename(crypt, newPath.value_or(path), ec);
    if (ec) {
        fs::remove(crypt, ec);
        Utils::Common::SafeInvoke(onFail, Utils::FailCode::Common, "");
        return;
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

}  // namespace Modules::Files

namespace Utils {

void Unzipper::UnzipArchive(const std::string& archivePath, const std::string& destination, const std::string& password,
                            Block<> onSuccess, FailBlock onFail) {
    // The null rule becomes an empty function, which the other overload tests before calling, so
    // each entry is written plain.
    UnzipArchive(archivePath, destination, password, nullptr, std::move(onSuccess), std::move(onFail));
}

void Unzipper::UnzipArchive(const std::string& archivePath, const std::string& destination, const std::string& password,
                            const EncodeRule& encode, Block<> onSuccess, FailBlock onFail) {
    auto failed = [&](const std::string& message) { Common::SafeInvoke(onFail, FailCode::Unzipping, message); };
    std::string error;
    auto reader = archive::ZipReader::Open(archivePath, password, error);
    if (!reader) {
        failed(error);
        return;
    }
    uint64_t total = 0;
    for (const auto& entry : reader->Entries()) {
        if (Modules::Files::FilesModule::IsUnsafeName(entry.name)) {
            failed("Entry " + entry.name + " leads outside the destination");
            return;
        }
        // Such a link could send later entries of the archive to a place outside the destination.
        if (entry.isSymlink) {
            failed("Entry " + entry.name + " is a symbolic link");
            return;
        }
        // Folders are made on demand for the files in them, so an empty folder in the archive
        // leaves no trace on disk.
        if (entry.isDirectory) continue;
        const fs::path target = fs::path(destination) / entry.name;
        if (target.has_parent_path() && !MakePrivateDirectories(target.parent_path(), error)) {
            failed(error);
            return;
        }
        OutFile out(target.string());
        if (!out.Ok()) {
            failed("Cannot create " + target.string() + ": " + std::error_code(errno, std::generic_category()).message());
            return;
        }
        // The budget still open for this entry: after 200 MiB have been unpacked 56 MiB are left,
        // and that becomes the limit in place of the 64 MiB per entry.
        const uint64_t left = kMaxTotalBytes - total;
        const bool encoded = encode && encode(entry.name);
        uint64_t written = 0;
        std::string data;
        const bool read = reader->Read(entry, std::min(kMaxEntryBytes, left),
                                       [&](const char* bytes, size_t size) {
                                           written += size;
                                           if (!encoded) return out.Write(bytes, size);
                                           // An encoded entry has to be held in memory whole,
                                           // because its tag comes first in the file but depends
                                           // on all of the text after it.
                                           data.append(bytes, size);
                                           return true;
                                       },
                                       error);
        if (!read) {
            failed(error);
            return;
        }
        if (encoded) {
            const std::string text = Modules::Files::FilesModule::EncodedForm(data);
            if (!out.Write(text.data(), text.size()) || !out.Close()) {
                // The code differs from the other failures on purpose: ProcessReceivedArchive
                // reads it to recognise a failed encoded write.
                Common::SafeInvoke(onFail, FailCode::Common, "");
                return;
            }
        } else if (!out.Close()) {
            failed("Cannot write " + target.string());
            return;
        }
        // Counts the bytes as unpacked, not the larger Base64 form that may lie on disk.
        total += written;
    }
    // Reached once, after the last entry; an archive without any file entries succeeds too.
    DelegateUtils::SafeInvoke(onSuccess);
}

}  // namespace Utils

}  // namespace Korvel::OVRA

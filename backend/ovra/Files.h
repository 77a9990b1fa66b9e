#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/Module.h"
#include "backend/ovra/Saving.h"
#include "foundation/core/Delegates.h"
#include "platform/engine/Ref.h"

namespace Korvel::OVRA::General {
class IState;
}

namespace Korvel::OVRA::Modules {

// One version of the configuration file set: "<storage>/files/{number}_{group}" holds it.
class FilesVersion {
public:
    FilesVersion(int number, int group);
    explicit FilesVersion(const nlohmann::ordered_json& saved);
    virtual ~FilesVersion() = default;
    FilesVersion(const FilesVersion&) = default;
    FilesVersion& operator=(const FilesVersion&) = default;

    // "number" and "group" as ints; a missing or null value changes nothing.
    virtual void DecodeData(const nlohmann::ordered_json& data);
    virtual nlohmann::ordered_json EncodeData() const;

    int Number() const { return number; }
    int Group() const { return group; }
    void SetNumber(int value);
    void SetGroup(int value);
    const std::string& BaseDirectory() const { return baseDirectory; }
    const std::string& ResourceDirectory() const { return resourceDirectory; }

    // A greater number, or another group.
    bool IsNewerThenVersion(const FilesVersion& other) const;

private:
    void UpdateResourceDirectory();

    int number = 0;
    int group = 0;
    std::string baseDirectory;
    std::string resourceDirectory;
};

}  // namespace Korvel::OVRA::Modules

namespace Korvel::OVRA::Modules::Files {

// The files module's saved state "files_state".
class FilesState : public ModuleState {
public:
    explicit FilesState(std::string currentAppVersion);

    void DecodeData(const nlohmann::ordered_json* data) override;
    nlohmann::ordered_json EncodeData() const override;

    bool IsVersionChanged() const { return !lastAppVersion || *lastAppVersion != currentAppVersion; }

    // The path of a served file; marks the state active. None while the backend asks for the
    // local files, for a name that is absolute or climbs out with "..", or when no file lies there.
    std::optional<std::string> GetFilePath(const std::string& fileName, bool useLocalFiles);

    FilesVersion activeVersion{0, 0};
    bool isRuntimeReplaceAllowed = false;
    bool isUpdating = false;
    bool isProcessingArchive = false;
    std::optional<std::string> lastAppVersion;
    std::string currentAppVersion;
};

// Keeps the remote configuration files current: downloads the version the version check names,
// verifies, unpacks and encodes it, and serves its files by name. An install is built in a
// staging folder and replaces the version's folder only once every step has succeeded, so a
// failure never touches the files in use.
class FilesModule : public Module, public Saving::ISavable {
public:
    static constexpr const char* kSaveKey = "files_state";
    static constexpr const char* kHashMismatch = "There is difference in hashes. Archive may be corrupted or changed.";

    // state: the SDK's run state (configuration, "use_local_files"); saved: the parsed record.
    FilesModule(Networking::INetworkBehaviour* networkBehaviour, const General::IState* state,
                const nlohmann::ordered_json* saved);

    std::string Abbrevation() const override { return "f"; }
    ModuleState* GetModuleState() override { return &filesState; }
    FilesState& State() { return filesState; }

    void AddParametersToServerGlobarRequestParameters(nlohmann::ordered_json& data) override;
    void ProcessServerGlobalResponse(const nlohmann::ordered_json& data) override;
    void ProcessServerGlobalResponse(const nlohmann::ordered_json& data, Block<> onSuccess, FailBlock onFail);
    void ForceVersionCheckForServerData(const nlohmann::ordered_json& data, Block<> onSuccess, FailBlock onFail);
    void UpdateRuntimeReplaceAllowed(bool allowed);
    std::optional<Saving::Save> ToSave() override;

    // The text of a served file (decoded when it is kept encoded); none when there is none or its
    // tag does not match.
    std::optional<std::string> GetFile(const std::string& fileName);

    // Whether every listed file of the version lies in its Resources folder with its signature.
    bool ValidateResources(const FilesVersion& version, const nlohmann::ordered_json* list) const;

    static std::optional<std::string> DecodeFileByPath(const std::string& path);
    static std::optional<std::string> DecodeFile(const std::optional<std::string>& text);
    static std::optional<std::string> DecodeFileText(const std::string& text, const std::string& tag);
    static bool ValidateFile(const std::string& text, const std::string& tag);
    // Upper-case hex MD5 of the text followed by the running configuration's tag salt.
    static std::string GetSaveMD5(const std::string& text);
    static std::string GetSaveMD5(const std::string& text, const std::string& salt);
    // Whether an archive entry is kept encoded: a file directly in Resources whose name contains
    // one of the extensions and not ".meta".
    static bool KeptEncoded(const std::string& entryName, const std::vector<std::string>& extensions);
    // The tag followed by the Base64 of the text.
    static std::string EncodedForm(const std::string& text);
    // Encodes the files directly in the directory whose names contain one of the extensions
    // (names containing ".meta" stay plain).
    static void EncryptFiles(const std::string& directory, const std::vector<std::string>& extensions,
                             Block<> onSuccess, FailBlock onFail);
    static void EncryptFile(const std::string& path, Block<> onSuccess, FailBlock onFail,
                            const std::optional<std::string>& newPath = std::nullopt);
    // The download root "<storage>/files".
    static std::string DownloadRoot();
    // Absolute, empty, or with a ".." segment.
    static bool IsUnsafeName(const std::string& name);

private:
    void CheckForAppVersion();
    void DownloadNextArchive(const FilesVersion& version, const std::string& zip, const std::string& hash,
                             Block<> onSuccess, FailBlock onFail);
    void ProcessReceivedArchive(const std::string& archivePath, const FilesVersion& version, const std::string& hash,
                                const Block<>& onSuccess, const FailBlock& onFail);
    bool EncryptionOn() const;
    std::vector<std::string> Extensions() const;

    const General::IState* sdkState;
    FilesState filesState;
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::OVRA::Modules::Files

namespace Korvel::OVRA::Utils {

class Unzipper {
public:
    // Refused beyond these: the archive comes from outside.
    static constexpr uint64_t kMaxEntryBytes = 64ull * 1024 * 1024;
    static constexpr uint64_t kMaxTotalBytes = 256ull * 1024 * 1024;

    // Unpacks every file entry (in the archive's order) under the destination; an entry that is
    // absolute, climbs out with "..", or is a symbolic link ends it as a failure. onFail gets 11
    // and the reason; files already written stay.
    static void UnzipArchive(const std::string& archivePath, const std::string& destination,
                             const std::string& password, Block<> onSuccess, FailBlock onFail);
    // The same; an entry for which `encode` holds is written in its encoded form (as
    // FilesModule::EncryptFile leaves it) straight away. A failed encoded write reports -1.
    using EncodeRule = std::function<bool(const std::string& entryName)>;
    static void UnzipArchive(const std::string& archivePath, const std::string& destination,
                             const std::string& password, const EncodeRule& encode, Block<> onSuccess, FailBlock onFail);
};

}  // namespace Korvel::OVRA::Utils

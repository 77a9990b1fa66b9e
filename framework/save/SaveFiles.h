#pragma once

#include <optional>
#include <string>

namespace Save {

// The save document's files in the app's files directory: "main.state", its staging file
// "main.state.backup" and "main.state.damaged", the copy of a damaged document kept once.
class SaveFiles {
public:
    static constexpr const char* kMainName = "main.state";
    static constexpr const char* kStagingName = "main.state.backup";
    static constexpr const char* kDamagedName = "main.state.damaged";

    explicit SaveFiles(std::string directory);

    const std::string& MainPath() const { return mainPath_; }
    const std::string& StagingPath() const { return stagingPath_; }
    const std::string& DamagedPath() const { return damagedPath_; }

    bool MainExists() const;
    // The whole main file; absent (with the reason in error) when it cannot be read.
    std::optional<std::string> ReadMain(std::string& error) const;

    // Writes the staging file (owner-only), flushes it to disk and renames it over "main.state":
    // a crash leaves the old or the new document, never a partial one. The directory is synced
    // at the first write of the process (and after a delete), so that "main.state" itself is
    // on the disk; later writes replace a file already there and need no folder sync.
    // On failure "main.state" is as it was, no staging file is left and error says why. Nothing
    // is written through a link: one in either file's place is replaced, its target untouched.
    bool Write(const std::string& fileText, std::string& error);

    // Keeps the current main file as "main.state.damaged" (replacing an older one). The main file
    // stays in place. `fallbackText` is written instead when the file cannot be linked. A link in
    // the main file's place is itself moved to the damaged name.
    bool KeepMainAsDamaged(const std::optional<std::string>& fallbackText, std::string& error);

    // Deletes "main.state" (and with withStaging the staging file) where they exist.
    void Delete(bool withStaging);

private:
    bool EnsureDirectory(std::string& error);

    std::string directory_;
    std::string mainPath_;
    std::string stagingPath_;
    std::string damagedPath_;
    // The folder's entry for "main.state" is known to be on the disk.
    bool entrySynced_ = false;
};

}  // namespace Save

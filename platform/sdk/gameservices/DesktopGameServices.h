#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/engine/Files.h"
#include "platform/sdk/gameservices/GameServices.h"

namespace gameservices {

// Game services of a desktop run: the "cloud" is a folder of its own (for example "<data>/cloud"),
// with one sub-folder per account and one folder per saved game. Each saved game holds its committed
// copy "current.snapshot"; any other "*.snapshot" there is a conflicting copy (say, synced from another
// machine) that the next open resolves. A snapshot file is one line of metadata JSON, a line break, then
// the data bytes. Every operation answers before it returns.
class DesktopGameServices : public IGameServices {
public:
    // userName empty: the operating-system user running the process.
    explicit DesktopGameServices(std::filesystem::path cloudRoot, std::string userName = {});

    void SignIn(SignInCallback done) override;
    void SignOut();
    bool IsSignedIn() const override { return signedIn_; }
    std::string AccountId() const override { return signedIn_ ? accountId_ : std::string(); }

    void OpenSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                       OpenCallback done) override;
    void ReadSavedGame(const SavedGame& game, ReadCallback done) override;
    void CommitSavedGame(const SavedGame& game, const std::string& bytes, const MetadataUpdate& update,
                         CommitCallback done) override;

    std::filesystem::path SavedGameDirectory(const std::string& name) const;
    // Saved-game folders listed and their copies read by opens (an unchanged copy is not read again).
    uint64_t CopiesRead() const { return copiesRead_; }

    // The same user always gets the same id; different users get different ids.
    static std::string AccountIdFor(const std::string& userName);
    static std::string CurrentUserName();

private:
    // A saved game's folder and committed copy as this process last read or wrote them, with the
    // copy's metadata: while both are unchanged an open answers without reading the copy again.
    struct Known {
        engine::FileStamp folder;
        engine::FileStamp current;
        SavedGame game;
    };
    void Remember(const std::string& name, const std::filesystem::path& dir, const SavedGame& game);

    std::filesystem::path cloudRoot_;
    std::string accountId_;
    bool signedIn_ = false;
    std::set<std::string> opened_;
    std::map<std::string, Known> known_;
    uint64_t copiesRead_ = 0;
};

}  // namespace gameservices

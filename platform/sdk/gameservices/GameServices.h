#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gameservices {

// Outcome of a game-services operation.
enum class Status {
    Success,
    NotSignedIn,
    InvalidName,
    NotOpened,
    IoError,
    DataCorrupted,
};
const char* ToString(Status status);

// Which copy of a saved game wins when the services hold more than one.
enum class ConflictPolicy { LongestPlaytime };

enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };

// An opened saved game: the handle that reads and commits refer to.
struct SavedGame {
    std::string fileName;
    std::string description;
    int64_t playedTimeMillis = 0;
};
// Metadata only, never the data: "name=..., playedTimeMillis=..., description=...".
std::string ToString(const SavedGame& game);

struct MetadataUpdate {
    int64_t playedTimeMillis = 0;
    std::string description;
};

using SignInCallback = std::function<void(bool signedIn)>;
using OpenCallback = std::function<void(Status, const SavedGame&)>;
using ReadCallback = std::function<void(Status, const std::string& bytes)>;
using CommitCallback = std::function<void(Status, const SavedGame&)>;

// The platform's game services: a signed-in player and saved games in the player's cloud.
// Callbacks always run on the main thread, possibly on a later frame.
class IGameServices {
public:
    virtual ~IGameServices() = default;

    virtual void SignIn(SignInCallback done) = 0;
    virtual bool IsSignedIn() const = 0;
    // Stable identifier of the signed-in account; empty while nobody is signed in.
    virtual std::string AccountId() const = 0;

    // Opens (creating when missing) the saved game of that name and resolves conflicting copies.
    virtual void OpenSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                               OpenCallback done) = 0;
    virtual void ReadSavedGame(const SavedGame& game, ReadCallback done) = 0;
    virtual void CommitSavedGame(const SavedGame& game, const std::string& bytes, const MetadataUpdate& update,
                                 CommitCallback done) = 0;
};

// The process's active provider (none until one is set); the sign-in and the cloud copy both use it.
void SetActive(std::shared_ptr<IGameServices> services);
IGameServices* Active();

// Saved-game names become file names on some providers: letters, digits, "-", "_" and "." only,
// 1 to 100 characters, not starting with ".".
bool IsValidSavedGameName(const std::string& name);

}  // namespace gameservices

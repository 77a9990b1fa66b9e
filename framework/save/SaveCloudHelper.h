#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/core/Delegates.h"
#include "platform/sdk/gameservices/GameServices.h"

// Works against the active game services: one pending write and one pending load at a time.
class NativeConnection : public std::enable_shared_from_this<NativeConnection> {
public:
    // Commits the text to the saved game of that name. A commit asked for while the previous
    // open has not answered replaces the remembered text, so the newest text is written.
    void Save(const std::string& name, const std::string& data, int64_t playedTimeMillis);
    // Reads the saved game; a second load before the first answers replaces the callbacks.
    void Load(const std::string& name, Block<const std::string&> onLoaded, Block<> onFailed);

private:
    void Commit(gameservices::Status status, const gameservices::SavedGame& game);

    std::string nameSave = "saveFile";
    std::string dataToSave;
    int64_t playedTimeToSave = 0;
    bool writeOpenPending = false;
    Block<const std::string&> successLoadData;
    Block<> failLoadData;
    uint64_t loadGeneration = 0;
};

// The save feature's facade over the cloud copy.
class SaveCloudHelper {
public:
    static constexpr const char* kSaveName = "saveName";

    // A signed-in player on the active game services.
    static bool CloudActive();
    // The signed-in account's identifier; empty when nobody is signed in.
    static std::string PlayerId();
    // Succeeds at once when game services are active, else fails at once.
    static void Init(Block<> onSuccess, Block<> onFail);
    static void CheckPlayerConnection(Block<> onComplete);
    static void Save(const std::string& fileText, int64_t playedTimeMillis);
    // Not signed in: onFailed at once.
    static void Load(Block<const std::string&> onLoaded, Block<> onFailed);

    // Drops the connection (answers still on their way are ignored); for tests.
    static void Reset();

private:
    static NativeConnection& Instance();
    static std::shared_ptr<NativeConnection> _instance;
};

/*
 * Writes and reads a named saved game through the active game services: each job opens the game
 * first, then commits or reads it, with the answers arriving in callbacks. SaveCloudHelper keeps
 * one shared connection and gives it a fixed save name. Writes remember the newest text and let a
 * single open carry it, while loads are numbered so that answers to an older one are dropped. The
 * open and read callbacks hold the connection weakly, so Reset can let go of it while answers are
 * still on their way.
 */
#include "framework/save/SaveCloudHelper.h"

#include <utility>

#include "foundation/core/Logger.h"

namespace {
constexpr const char* kTag = "SAVE_PLAY_SERVICE";

std::string Size(size_t characters) { return std::to_string(characters) + " characters"; }
}  // namespace

std::shared_ptr<NativeConnection> SaveCloudHelper::_instance;

void NativeConnection::Save(const std::string& name, const std::string& data, int64_t playedTimeMillis) {
    // Remembered before any early return, so an open already on its way finds this text in Commit.
    // Without services the text stays here, but nothing is sent until another Save.
    nameSave = name;
    dataToSave = data;
    playedTimeToSave = playedTimeMillis;
    if (writeOpenPending) return;  // the open on its way commits the newest text
    auto* services = gameservices::Active();
    if (services == nullptr) return;
    // Set before the call: if the answer came from inside OpenSavedGame, setting it afterwards
    // would undo Commit's reset and block later writes.
    writeOpenPending = true;
    // A strong pointer in the callback would keep a connection alive after Reset dropped it.
    std::weak_ptr<NativeConnection> weak = shared_from_this();
    services->OpenSavedGame(name, gameservices::DataSource::ReadCacheOrNetwork,
                            gameservices::ConflictPolicy::LongestPlaytime,
                            [weak](gameservices::Status status, const gameservices::SavedGame& game) {
                                if (auto self = weak.lock()) self->Commit(status, game);
                            });
}

void NativeConnection::Commit(gameservices::Status status, const gameservices::SavedGame& game) {
    // Cleared first, before any of the returns below, so a failed open does not stop the next Save
    // from trying again.
    writeOpenPending = false;
    if (status != gameservices::Status::Success) {
        GameCore::Logger::Log(kTag, std::string("Fail open to write ") + gameservices::ToString(status));
        return;
    }
    auto* services = gameservices::Active();
    if (services == nullptr) return;
    // Never replace a longer game with a shorter one (a damaged or missing local save started a
    // new game): the copy with the longest played time is kept, as on a conflict.
    if (game.playedTimeMillis > playedTimeToSave) {
        GameCore::Logger::Log(kTag, "Cloud copy kept: it has " + std::to_string(game.playedTimeMillis) +
                                        " ms played, this save " + std::to_string(playedTimeToSave) + " ms");
        return;
    }
    // The document holds the player's key: the log gets its size, never its text.
    GameCore::Logger::Log(kTag, "Save to cloud: " + game.fileName + ", " + Size(dataToSave.size()));
    // dataToSave is read here and not when the open was asked for. If texts A and B are saved
    // while one open is pending, only B is committed. The answer is just logged, so its callback
    // needs no link to the connection.
    services->CommitSavedGame(game, dataToSave, {playedTimeToSave, ""},
                              [](gameservices::Status written, const gameservices::SavedGame& metadata) {
                                  if (written == gameservices::Status::Success) {
                                      GameCore::Logger::Log(kTag, "Success write save from cloud");
                                  } else {
                                      GameCore::Logger::Log(kTag, std::string("Error write save from cloud: ") +
                                                                      gameservices::ToString(written) + " " +
                                                                      gameservices::ToString(metadata));
                                  }
                              });
}

void NativeConnection::Load(const std::string& name, Block<const std::string&> onLoaded, Block<> onFailed) {
    successLoadData = std::move(onLoaded);
    failLoadData = std::move(onFailed);
    // Raised even when the load fails at once below, which also cuts off the answers of any
    // earlier load. The callbacks of a replaced load are dropped without being called.
    uint64_t generation = ++loadGeneration;
    auto* services = gameservices::Active();
    if (services == nullptr || !services->IsSignedIn()) {
        // Moved to a local before the call, so a callback that starts another Load can set the
        // members without disturbing the function that is running.
        auto fail = std::move(failLoadData);
        DelegateUtils::SafeInvoke(fail);
        return;
    }
    std::weak_ptr<NativeConnection> weak = shared_from_this();
    // Only the newest load's answer reaches the callbacks.
    auto fail = [weak, generation] {
        auto self = weak.lock();
        if (!self || self->loadGeneration != generation) return;
        auto callback = std::move(self->failLoadData);
        // Exactly one of the two callbacks runs for a load; the other is released together with
        // what it captured.
        self->successLoadData = nullptr;
        DelegateUtils::SafeInvoke(callback);
    };
    services->OpenSavedGame(
        name, gameservices::DataSource::ReadCacheOrNetwork, gameservices::ConflictPolicy::LongestPlaytime,
        [weak, generation, fail](gameservices::Status status, const gameservices::SavedGame& game) {
            auto self = weak.lock();
            // If load 1 is waiting when load 2 starts, the counter stands at 2 and the answer
            // carrying 1 stops here, so it cannot consume the callbacks of load 2.
            if (!self || self->loadGeneration != generation) return;
            if (status != gameservices::Status::Success) {
                GameCore::Logger::Log(kTag, std::string("Open save fail ") + gameservices::ToString(status));
                return fail();
            }
            GameCore::Logger::Log(kTag, "Open save success " + game.fileName);
            // Asked for again because the services may have changed or gone since the open was
            // started.
            auto* current = gameservices::Active();
            if (current == nullptr) return fail();
            current->ReadSavedGame(game, [weak, generation, fail](gameservices::Status read, const std::string& bytes) {
                auto owner = weak.lock();
                // Tested a second time: another load may have started between the open and the end
                // of the read.
                if (!owner || owner->loadGeneration != generation) return;
                if (read != gameservices::Status::Success) {
                    GameCore::Logger::Log(kTag, std::string("Open save data read fail ") + gameservices::ToString(read));
                    return fail();
                }
                GameCore::Logger::Log(kTag, "Open save data read success: " + Size(bytes.size()));
                auto callback = std::move(owner->successLoadData);
                owner->failLoadData = nullptr;
                DelegateUtils::SafeInvoke<const std::string&>(callback, bytes);
            });
        });
}

NativeConnection& SaveCloudHelper::Instance() {
    // Created on first use, and again on the first use after Reset. It has to be a shared_ptr,
    // since Save and Load call shared_from_this.
    if (!_instance) _instance = std::make_shared<NativeConnection>();
    return *_instance;
}

bool SaveCloudHelper::CloudActive() {
    auto* services = gameservices::Active();
    return services != nullptr && services->IsSignedIn();
}

std::string SaveCloudHelper::PlayerId() {
    auto* services = gameservices::Active();
    return services != nullptr && services->IsSignedIn() ? services->AccountId() : std::string();
}

void SaveCloudHelper::Init(Block<> onSuccess, Block<> onFail) {
    Instance();
    // Tests only that services exist, not that a player is signed in; CloudActive answers that.
    if (gameservices::Active() != nullptr) {
        DelegateUtils::SafeInvoke(onSuccess);
    } else {
        DelegateUtils::SafeInvoke(onFail);
    }
}

// Completes at once without asking the services; the caller reads the current state through
// CloudActive in its callback.
void SaveCloudHelper::CheckPlayerConnection(Block<> onComplete) { DelegateUtils::SafeInvoke(onComplete); }

void SaveCloudHelper::Save(const std::string& fileText, int64_t playedTimeMillis) {
    Instance().Save(kSaveName, fileText, playedTimeMillis);
}

void SaveCloudHelper::Load(Block<const std::string&> onLoaded, Block<> onFailed) {
    Instance().Load(kSaveName, std::move(onLoaded), std::move(onFailed));
}

void SaveCloudHelper::Reset() { _instance.reset(); }

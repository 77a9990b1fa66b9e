#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sdk/gameservices/GameServices.h"

namespace gameservices {

// Headless game services for tests: an in-memory cloud, scripted outcomes and a record of every call.
// With `deferred` set, callbacks wait in a queue until DeliverPending(), as on a later frame.
class RecordingGameServices : public IGameServices {
public:
    struct Call {
        std::string op;  // "SignIn", "Open", "Read", "Commit"
        std::string name;
        DataSource source = DataSource::ReadCacheOrNetwork;
        ConflictPolicy policy = ConflictPolicy::LongestPlaytime;
        std::string bytes;
        int64_t playedTimeMillis = 0;
    };

    // Scripted behaviour.
    bool signInSucceeds = true;
    std::string accountId = "fake-account";
    Status openStatus = Status::Success;
    Status readStatus = Status::Success;
    Status commitStatus = Status::Success;
    bool deferred = false;

    void SignIn(SignInCallback done) override;
    bool IsSignedIn() const override { return signedIn_; }
    std::string AccountId() const override { return signedIn_ ? accountId : std::string(); }
    void OpenSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                       OpenCallback done) override;
    void ReadSavedGame(const SavedGame& game, ReadCallback done) override;
    void CommitSavedGame(const SavedGame& game, const std::string& bytes, const MetadataUpdate& update,
                         CommitCallback done) override;

    void SetSignedIn(bool signedIn) { signedIn_ = signedIn; }
    void PutSavedGame(const std::string& name, const std::string& bytes, int64_t playedTimeMillis = 0);
    bool HasSavedGame(const std::string& name) const { return games_.count(name) != 0; }
    // The stored bytes of a saved game (empty when there is none).
    std::string Data(const std::string& name) const;
    int64_t PlayedTimeMillis(const std::string& name) const;

    const std::vector<Call>& Calls() const { return calls_; }
    std::vector<Call> CallsOf(const std::string& op) const;
    void ClearCalls() { calls_.clear(); }

    size_t PendingCount() const { return pending_.size(); }
    // Runs the queued callbacks in order, including ones queued while delivering; returns how many ran.
    size_t DeliverPending();

private:
    struct Stored {
        SavedGame game;
        std::string bytes;
    };
    void Answer(std::function<void()> callback);

    bool signedIn_ = false;
    std::map<std::string, Stored> games_;
    std::vector<Call> calls_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace gameservices

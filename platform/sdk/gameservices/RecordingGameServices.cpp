/*
 * Answers game-service calls from memory, using statuses set beforehand, and records each call. An
 * operation logs itself, works out its result at once, then passes a closure to Answer, which runs
 * it or queues it for DeliverPending. State such as signedIn_ and games_ therefore changes before
 * a deferred callback runs. For opens, reads and commits, a missing sign-in takes precedence over
 * the preset status.
 */
#include "platform/sdk/gameservices/RecordingGameServices.h"

#include <utility>

namespace gameservices {

void RecordingGameServices::Answer(std::function<void()> callback) {
    if (deferred) {
        pending_.push_back(std::move(callback));
    } else {
        callback();
    }
}

size_t RecordingGameServices::DeliverPending() {
    size_t count = 0;
    // Each callback leaves the queue before it runs, so it may queue more; those are delivered in
    // the same call and counted too.
    while (!pending_.empty()) {
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
        ++count;
    }
    return count;
}

void RecordingGameServices::SignIn(SignInCallback done) {
    calls_.push_back({"SignIn"});
    signedIn_ = signInSucceeds;
    // The closure carries a copy, so a later SignIn does not change an answer still waiting.
    bool result = signedIn_;
    Answer([done = std::move(done), result] {
        if (done) done(result);
    });
}

void RecordingGameServices::OpenSavedGame(const std::string& name, DataSource source, ConflictPolicy policy,
                                          OpenCallback done) {
    calls_.push_back({"Open", name, source, policy});
    Status status = openStatus;
    SavedGame game;
    if (!signedIn_) {
        status = Status::NotSignedIn;
    } else if (!IsValidSavedGameName(name)) {
        status = Status::InvalidName;
    } else if (status == Status::Success) {
        auto& stored = games_[name];  // opening creates the saved game, as the platform does
        stored.game.fileName = name;
        game = stored.game;
    }
    Answer([done = std::move(done), status, game] {
        if (done) done(status, game);
    });
}

void RecordingGameServices::ReadSavedGame(const SavedGame& game, ReadCallback done) {
    calls_.push_back({"Read", game.fileName});
    Status status = signedIn_ ? readStatus : Status::NotSignedIn;
    std::string bytes;
    if (status == Status::Success) {
        // Being in games_ is what counts as opened, so a game placed by PutSavedGame can be read
        // without an open.
        auto it = games_.find(game.fileName);
        if (it == games_.end()) {
            status = Status::NotOpened;
        } else {
            bytes = it->second.bytes;
        }
    }
    Answer([done = std::move(done), status, bytes = std::move(bytes)] {
        if (done) done(status, bytes);
    });
}

void RecordingGameServices::CommitSavedGame(const SavedGame& game, const std::string& bytes,
                                            const MetadataUpdate& update, CommitCallback done) {
    // Commits take no source or policy; these two values only fill the places before bytes in
    // Call.
    calls_.push_back({"Commit", game.fileName, DataSource::ReadCacheOrNetwork, ConflictPolicy::LongestPlaytime, bytes,
                      update.playedTimeMillis});
    Status status = signedIn_ ? commitStatus : Status::NotSignedIn;
    // Failures return the caller's handle unchanged; success replaces it with the stored metadata.
    SavedGame result = game;
    if (status == Status::Success) {
        auto it = games_.find(game.fileName);
        if (it == games_.end()) {
            status = Status::NotOpened;
        } else {
            it->second.bytes = bytes;
            it->second.game.playedTimeMillis = update.playedTimeMillis;
            it->second.game.description = update.description;
            result = it->second.game;
        }
    }
    Answer([done = std::move(done), status, result] {
        if (done) done(status, result);
    });
}

void RecordingGameServices::PutSavedGame(const std::string& name, const std::string& bytes, int64_t playedTimeMillis) {
    // Adds no entry to calls_, and the description of an existing game is kept.
    auto& stored = games_[name];
    stored.game.fileName = name;
    stored.game.playedTimeMillis = playedTimeMillis;
    stored.bytes = bytes;
}

std::string RecordingGameServices::Data(const std::string& name) const {
    auto it = games_.find(name);
    // An unknown name and a game without data both give an empty string.
    return it == games_.end() ? std::string() : it->second.bytes;
}

int64_t RecordingGameServices::PlayedTimeMillis(const std::string& name) const {
    auto it = games_.find(name);
    return it == games_.end() ? 0 : it->second.game.playedTimeMillis;
}

std::vector<RecordingGameServices::Call> RecordingGameServices::CallsOf(const std::string& op) const {
    std::vector<Call> result;
    for (const auto& call : calls_) {
        if (call.op == op) result.push_back(call);
    }
    return result;
}

}  // namespace gameservices

/*
 * Holds the process-wide provider pointer and the helpers that go with it: status and metadata
 * text, and the saved-game name check.
 */
#include "platform/sdk/gameservices/GameServices.h"

#include <utility>

namespace gameservices {
namespace {
std::shared_ptr<IGameServices>& ActiveSlot() {
    static std::shared_ptr<IGameServices> active;
    return active;
}
}  // namespace

const char* ToString(Status status) {
    switch (status) {
        case Status::Success: return "SUCCESS";
        case Status::NotSignedIn: return "NOT_SIGNED_IN";
        case Status::InvalidName: return "INVALID_NAME";
        case Status::NotOpened: return "NOT_OPENED";
        case Status::IoError: return "IO_ERROR";
        case Status::DataCorrupted: return "DATA_CORRUPTED";
    }
    // Reached only by a value that is none of the enumerators.
    return "UNKNOWN";
}

std::string ToString(const SavedGame& game) {
    return "name=" + game.fileName + ", playedTimeMillis=" + std::to_string(game.playedTimeMillis) +
           ", description=" + game.description;
}

void SetActive(std::shared_ptr<IGameServices> services) { ActiveSlot() = std::move(services); }

IGameServices* Active() { return ActiveSlot().get(); }

bool IsValidSavedGameName(const std::string& name) {
    // Size counts bytes. "slot.1" passes, while ".slot" and ".." fail on their first character.
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    // Explicit ASCII ranges keep the result independent of the locale and refuse "/" and non-ASCII
    // bytes.
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace gameservices

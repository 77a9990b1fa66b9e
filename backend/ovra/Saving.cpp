/*
 * Keeps the SDK's records in one JSON file, loaded off the main thread and written back on demand.
 * LoadSaveManager hands a path to a background read, whose result reaches OnLoaded; that makes a
 * state whatever the outcome and only then calls the caller back. Until then state is null, and
 * lookups, registration and saving do nothing. SaveState does not write back what was loaded: it
 * asks the registered owners for fresh records, encodes them and replaces the file.
 */
#include "backend/ovra/Saving.h"

#include <cstdio>
#include <system_error>

#include "backend/ovra/Core.h"
#include "backend/ovra/Logger.h"
#include "backend/ovra/OutsideJson.h"
#include "foundation/core/Logger.h"
#include "platform/engine/BackgroundTasks.h"
#include "platform/engine/Files.h"

namespace Korvel::OVRA::Saving {

namespace {
using Json = nlohmann::ordered_json;
constexpr const char* kTag = "OVRA";
}  // namespace

SaveState::SaveState() : saves(std::vector<Save>{}) { Logger::LogMessage("Save State initialized"); }

SaveState::SaveState(std::vector<Save> loaded) : saves(std::move(loaded)) {
    Logger::LogMessage("Save State deserialized");
}

void SaveState::Clean() {
    saves.reset();
    Logger::LogMessage("Save State cleaned");
}

std::string StateFileCodec::Encode(const std::vector<Save>& saves) {
    Json list = Json::array();
    for (const auto& save : saves) list.push_back(Json{{"key", save.Key()}, {"data", save.Data()}});
    // Compact output without ASCII escaping: a save with key a and data {} gives
    // [{"key":"a","data":"{}"}]. Invalid UTF-8 is replaced instead of making dump throw.
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::vector<Save>> StateFileCodec::Decode(std::string_view text) {
    const Json list = ParseOutsideJson(text);
    // An empty array passes and gives an empty list, which is not the same as none.
    if (!list.is_array()) return std::nullopt;
    std::vector<Save> saves;
    saves.reserve(list.size());
    for (const auto& record : list) {
        if (!record.is_object()) return std::nullopt;
        auto key = record.find("key");
        auto data = record.find("data");
        // One bad record rejects the whole text, so a caller never gets part of a file.
        if (key == record.end() || !key->is_string() || data == record.end() || !data->is_string()) return std::nullopt;
        saves.emplace_back(key->get<std::string>(), data->get<std::string>());
    }
    return saves;
}

StateFileRead ReadStateFile(const std::string& path) {
    StateFileRead read;
    // Never through a link, never waiting on a pipe.
    auto file = engine::ReadDataFile(path);
    if (file.status == engine::DataFileStatus::Missing) return read;
    if (file.status != engine::DataFileStatus::Ok) {
        read.kind = StateFileRead::Kind::Damaged;
        read.problem = file.status == engine::DataFileStatus::NotAFile ? "it is not a regular file" : "it cannot be read";
        return read;
    }
    auto saves = StateFileCodec::Decode(file.text);
    if (!saves) {
        read.kind = StateFileRead::Kind::Damaged;
        read.problem = "it is not a list of records";
        return read;
    }
    read.kind = StateFileRead::Kind::Loaded;
    read.saves = std::move(*saves);
    return read;
}

SaveManager::SaveManager() : SaveManager(Core::Instance().StorageDirectory() + "/state.dic") {}

// stateTempFile is built from the member, since the parameter has been moved out; stateFile must
// therefore stay declared before it.
SaveManager::SaveManager(std::string file) : stateFile(std::move(file)), stateTempFile(stateFile + ".tmp") {}

void SaveManager::LoadSaveManager(Block<> onSuccess) {
    Logger::LogMessage("SaveManager initializing ...");
    Logger::LogMessage("Trying to load state file...");
    // The task gets its own copy of the path; the answer comes back on the main thread.
    engine::BackgroundTasks::Main().Run<StateFileRead>(
        [path = stateFile] { return ReadStateFile(path); },
        engine::Guarded(lifetime_, [this, onSuccess](StateFileRead read) { OnLoaded(std::move(read), onSuccess); }));
}

// The state must exist before onSuccess runs, so that the callback can use GetSave and AddSavable.
// Each load makes a new state, so owners registered with an earlier one have to register again.
void SaveManager::OnLoaded(StateFileRead read, const Block<>& onSuccess) {
    switch (read.kind) {
        case StateFileRead::Kind::Loaded:
            state = std::make_unique<Saving::SaveState>(std::move(read.saves));
            Logger::LogMessage("State file successfully loaded");
            break;
        case StateFileRead::Kind::Missing:
            state = std::make_unique<Saving::SaveState>();
            Logger::LogMessage("Can't find state file. New state created");
            break;
        case StateFileRead::Kind::Damaged: {
            // Kept aside once, so the next start does not meet it again and nothing is lost.
            const std::string damaged = stateFile + kDamagedSuffix;
            std::error_code ec;
            // The error_code overload does not throw; a failure only changes the warning, and
            // loading goes on with an empty state.
            std::filesystem::rename(stateFile, damaged, ec);
            GameCore::Logger::Warning(kTag, "The state file is damaged (" + read.problem + ")" +
                                                (ec ? "; it could not be set aside: " + ec.message()
                                                    : "; kept as " + damaged));
            state = std::make_unique<Saving::SaveState>();
            Logger::LogMessage("State file is damaged. New state created");
            break;
        }
    }
    Logger::LogMessage("SaveManager initialized.");
    DelegateUtils::SafeInvoke(onSuccess);
}

std::optional<Save> SaveManager::GetSave(std::string_view key) const {
    if (!state || !state->Saves()) return std::nullopt;
    for (const auto& save : *state->Saves())
        if (save.Key() == key) return save;
    return std::nullopt;
}

void SaveManager::AddSavable(ISavable* savable) {
    // The pointer is kept bare and used at each later SaveState, so the owner must outlive the
    // state. Before the load has ended the call is dropped, so register from onSuccess or later.
    if (state) state->Savables().push_back(savable);
}

void SaveManager::Clean() {
    if (state) state->Clean();
}

void SaveManager::SaveState() {
    Logger::LogMessage("Trying to save state");
    if (!state) {
        // Before the load has ended a write would replace the file with an empty state.
        Logger::LogMessage("State is not loaded yet; nothing saved");
        return;
    }
    // Starts empty: a loaded record survives only if its owner is registered and returns one from
    // ToSave.
    std::vector<Save> saves;
    for (auto* savable : state->Savables()) {
        if (savable == nullptr) continue;
        if (auto save = savable->ToSave()) saves.push_back(std::move(*save));
    }
    // Encoded before the move below empties the list.
    const std::string bytes = StateFileCodec::Encode(saves);
    state->SetSaves(std::move(saves));
    // Memory already holds the new records, so after a failed write GetSave answers with them, not
    // with what the file has.
    if (!engine::WriteFileAtomic(stateFile, bytes)) {
        GameCore::Logger::Warning(kTag, "The state file could not be written");
        DelegateUtils::SafeInvoke(onSaveFailed);
        return;
    }
    Logger::LogMessage("State saved");
}

}  // namespace Korvel::OVRA::Saving

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Delegates.h"
#include "platform/engine/Ref.h"

namespace Korvel::OVRA::Saving {

// One record of the state file: a key and the compact JSON text of its owner's state.
class Save {
public:
    Save(std::string key, std::string data) : key(std::move(key)), data(std::move(data)) {}
    const std::string& Key() const { return key; }
    const std::string& Data() const { return data; }
    bool operator==(const Save&) const = default;

private:
    std::string key;
    std::string data;
};

class ISavable {
public:
    virtual ~ISavable() = default;
    // The owner's current record, or none to write nothing.
    virtual std::optional<Save> ToSave() = 0;
};

class ISaveState {
public:
    virtual ~ISaveState() = default;
    virtual const std::vector<ISavable*>& Savables() const = 0;
    virtual std::vector<ISavable*>& Savables() = 0;
    // None once cleaned.
    virtual const std::optional<std::vector<Save>>& Saves() const = 0;
    virtual void SetSaves(std::optional<std::vector<Save>> saves) = 0;
    virtual void Clean() = 0;
};

// The stored content (the records) and the owners registered to write them (never stored).
class SaveState : public ISaveState {
public:
    SaveState();                                   // empty
    explicit SaveState(std::vector<Save> loaded);  // read from the file

    const std::vector<ISavable*>& Savables() const override { return savables; }
    std::vector<ISavable*>& Savables() override { return savables; }
    const std::optional<std::vector<Save>>& Saves() const override { return saves; }
    void SetSaves(std::optional<std::vector<Save>> value) override { saves = std::move(value); }
    void Clean() override;

private:
    std::optional<std::vector<Save>> saves;
    std::vector<ISavable*> savables;
};

// The state file's bytes: a JSON array of {"key", "data"} in record order.
namespace StateFileCodec {
std::string Encode(const std::vector<Save>& saves);
// None when the text is not such an array (or nests too deep).
std::optional<std::vector<Save>> Decode(std::string_view text);
}  // namespace StateFileCodec

// How reading the file ended (made on the background task: plain values only).
struct StateFileRead {
    enum class Kind { Missing, Loaded, Damaged };
    Kind kind = Kind::Missing;
    std::vector<Save> saves;
    std::string problem;  // for a damaged file
};
// Reads and decodes the file; touches nothing but that file.
StateFileRead ReadStateFile(const std::string& path);

// The SDK's state file "<storage>/state.dic", written through "state.dic.tmp".
class SaveManager {
public:
    static constexpr const char* kDamagedSuffix = ".damaged";

    SaveManager();
    // For tests: another file.
    explicit SaveManager(std::string stateFile);
    SaveManager(const SaveManager&) = delete;
    SaveManager& operator=(const SaveManager&) = delete;

    const std::string& StateFile() const { return stateFile; }
    const std::string& StateTempFile() const { return stateTempFile; }

    // Reads the file on the background task; onSuccess runs on the main thread, through the
    // main-thread queue, once the read has ended. A damaged file is set aside as
    // "state.dic.damaged" and a new state is made.
    void LoadSaveManager(Block<> onSuccess);
    bool Loaded() const { return state != nullptr; }

    // The first loaded record of that key; none before the load or after Clean.
    std::optional<Save> GetSave(std::string_view key) const;
    void AddSavable(ISavable* savable);
    void Clean();
    // Writes every registered owner's record; a failed write raises onSaveFailed and leaves the
    // last file as it was.
    void SaveState();

    Event<> onSaveFailed;

private:
    void OnLoaded(StateFileRead read, const Block<>& onSuccess);

    std::unique_ptr<ISaveState> state;
    std::string stateFile;
    std::string stateTempFile;
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::OVRA::Saving

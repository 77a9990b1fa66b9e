#pragma once

#include <string>

#include <nlohmann/json.hpp>

// A feature's part of the save document, stored under its short key in "ftrs".
class ICoreSaveable {
public:
    virtual ~ICoreSaveable() = default;
    // The feature's fixed key in "ftrs" (for example "crdfts").
    virtual std::string SaveKey() const = 0;
    // The value to store; a null value stands for "nothing to store" (e.g. the service does not exist).
    virtual nlohmann::ordered_json GenerateSaveData() = 0;
    // The stored value at load (called only when the document has the key; null included).
    virtual void PrepareFromLoad(const nlohmann::ordered_json& data) = 0;
    // Called at load instead when no readable document was found.
    virtual void LoadDataNotFinded() = 0;
};

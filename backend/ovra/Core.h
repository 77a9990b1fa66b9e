#pragma once

#include <filesystem>
#include <string>

namespace Korvel::OVRA {

// The SDK's storage directory, "<persistent data>/ovra". One instance per engine, made on first
// use; making it creates the directory (private to the app).
class Core {
public:
    static Core& Instance();
    const std::string& StorageDirectory() const { return storageDirectory; }

    explicit Core(const std::filesystem::path& persistentDataDirectory);

private:
    std::string storageDirectory;
};

}  // namespace Korvel::OVRA

#include "backend/ovra/Core.h"

#include <fmt/format.h>

#include "backend/ovra/Runtime.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"

namespace Korvel::OVRA {

Core::Core(const std::filesystem::path& persistentDataDirectory)
    : storageDirectory(fmt::format("{0}/ovra", persistentDataDirectory.string())) {
    // Never entered through a link: the SDK's state and downloads stay in the data folder.
    std::string error;
    if (!engine::EnsureDataFolder(storageDirectory, error))
        engine::LogError(fmt::format("OVRA storage directory {} cannot be made: {}", storageDirectory, error));
}

Core& Core::Instance() { return Runtime::Current().CoreInstance(); }

}  // namespace Korvel::OVRA

#include "backend/ovra/Core.h"

#include <system_error>

#include <fmt/format.h>

#include "backend/ovra/Runtime.h"
#include "platform/engine/Log.h"

namespace Korvel::OVRA {

Core::Core(const std::filesystem::path& persistentDataDirectory)
    : storageDirectory(fmt::format("{0}/ovra", persistentDataDirectory.string())) {
    std::error_code ec;
    if (!std::filesystem::exists(storageDirectory, ec)) {
        std::filesystem::create_directories(storageDirectory, ec);
        if (ec) {
            engine::LogError(fmt::format("OVRA storage directory {} cannot be made: {}", storageDirectory, ec.message()));
            return;
        }
        std::filesystem::permissions(storageDirectory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
}

Core& Core::Instance() { return Runtime::Current().CoreInstance(); }

}  // namespace Korvel::OVRA

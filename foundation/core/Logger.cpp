/*
 * Forwards each line to the engine log at info or warning level; braces in a tag or message print
 * as they stand.
 */
#include "foundation/core/Logger.h"

#include <fmt/format.h>

#include "platform/engine/Log.h"

namespace GameCore {

void Logger::Log(std::string_view logTag, std::string_view message) {
    engine::LogInfo(fmt::format("{}: {}", logTag, message));
}

void Logger::Warning(std::string_view logTag, std::string_view message) {
    engine::LogWarning(fmt::format("{}: {}", logTag, message));
}

}  // namespace GameCore

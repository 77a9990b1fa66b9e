#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Writes data to path atomically: "<path>.tmp" is written, fsynced and renamed over path (then
// the folder is fsynced). A crash leaves either the old or the new file, never a mix.
// False (and an error logged) on failure; the old file is then untouched.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data);
// Whole file, or nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine

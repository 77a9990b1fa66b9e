#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Text assets from the assets folder. A name is a relative path with '/' separators, with or
// without extension (tried: exact, ".txt", ".json", ".csv", ".bytes"). Names that are absolute
// or contain ".." are refused (nullopt, warning logged).
struct Resources {
    static std::optional<std::string> LoadText(std::string_view name);
    static bool Exists(std::string_view name);
};

}  // namespace engine

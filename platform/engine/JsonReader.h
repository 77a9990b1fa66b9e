#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// The one reader of JSON that comes from outside the process (files, settings, manifests, server
// answers). Copies, dumps and comparisons of a document recurse once per level, so a text nested
// deeper than the bound is refused before the parser sees it; no exception ever leaves it.
inline constexpr std::size_t kJsonDepthLimit = 256;

struct JsonRead {
    std::optional<nlohmann::ordered_json> value;  // absent when the text was refused
    std::string error;                           // why, when refused

    explicit operator bool() const { return value.has_value(); }
};

JsonRead ReadJson(std::string_view text, std::size_t depthLimit = kJsonDepthLimit);

// The deepest nesting of arrays and objects in the text (brackets inside strings do not count),
// scanning no further than the first level above `stopAbove`.
std::size_t JsonNestingDepth(std::string_view text, std::size_t stopAbove = kJsonDepthLimit);

}  // namespace engine

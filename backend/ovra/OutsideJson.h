#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/engine/JsonReader.h"

namespace Korvel::OVRA {

// Texts from outside the process (the state file, its records, configuration files) go through
// the engine's bounded reader: no exceptions, and refused when nested deeper than this, before
// anything recursive (copies, dumps) can touch them.
inline constexpr int kMaxJsonDepth = static_cast<int>(engine::kJsonDepthLimit);

// The parsed text, or a discarded value (is_discarded()) when it does not parse or is too deep.
nlohmann::ordered_json ParseOutsideJson(std::string_view text);

// Whether the text's brackets nest deeper than the bound (strings are skipped).
bool NestsTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace Korvel::OVRA

/*
 * Checks nesting depth and parses bounded JSON, turning a failed read into a discarded value.
 */
#include "backend/ovra/OutsideJson.h"

#include "platform/engine/JsonReader.h"

namespace Korvel::OVRA {

bool NestsTooDeep(std::string_view text, int maxDepth) {
    // A negative bound becomes 0, since a direct cast would wrap to a huge limit.
    const auto bound = static_cast<std::size_t>(maxDepth < 0 ? 0 : maxDepth);
    return engine::JsonNestingDepth(text, bound) > bound;
}

nlohmann::ordered_json ParseOutsideJson(std::string_view text) {
    auto read = engine::ReadJson(text, static_cast<std::size_t>(kMaxJsonDepth));
    return read ? std::move(*read.value) : nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
}

}  // namespace Korvel::OVRA

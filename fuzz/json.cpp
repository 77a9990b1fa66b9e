// The bounded JSON reader: whatever it accepts can be copied, written and compared (each of these
// recurses once per level), and nothing it refuses reaches the parser's recursion.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/engine/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = engine::ReadJson(text);
    if (!read) return 0;
    if (engine::JsonNestingDepth(text) > engine::kJsonDepthLimit) std::abort();
    const nlohmann::ordered_json copy = *read.value;
    const auto dumped = copy.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    auto again = engine::ReadJson(dumped);
    if (!again || (copy != *read.value)) std::abort();
    return 0;
}

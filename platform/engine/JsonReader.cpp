/*
 * Text is judged in two passes: a character scan measures how deep its brackets nest, and the
 * nlohmann parser runs only if that depth is within the limit. Both kinds of refusal come back as
 * an error string with no value, so callers test the result before using it.
 */
#include "platform/engine/JsonReader.h"

namespace engine {

std::size_t JsonNestingDepth(std::string_view text, std::size_t stopAbove) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped whatever it is, so an escaped quote does
            // not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // Returns at stopAbove + 1, which is enough for the caller to refuse.
                    if (deepest > stopAbove) return deepest;
                }
                break;
            case ']':
            case '}':
                // A stray closer at depth zero is ignored, since the unsigned count would wrap;
                // the parser rejects such text later.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

JsonRead ReadJson(std::string_view text, std::size_t depthLimit) {
    JsonRead result;
    if (JsonNestingDepth(text, depthLimit) > depthLimit) {
        result.error = "nested deeper than " + std::to_string(depthLimit) + " levels";
        return result;
    }
    // The final false turns parse exceptions off, so bad input arrives as a discarded value
    // instead.
    auto parsed = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        result.error = text.empty() ? "empty text" : "not valid JSON";
        return result;
    }
    result.value = std::move(parsed);
    return result;
}

}  // namespace engine

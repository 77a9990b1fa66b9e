#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The answer envelope every server shares: {"error_code": N, "response": ..., "error_msg": ...}.
namespace NetworkEnvelope {

enum class MessageRule {
    ErrorMsgThenErrorMessage,  // "error_msg" when present, else "error_message"
    ErrorMessageOnly,          // always "error_message"
};

struct Outcome {
    bool success = false;
    nlohmann::ordered_json response;  // on success; an absent "response" gives an empty object
    int64_t code = 0;                 // on failure
    std::string message;              // on failure
};

inline constexpr const char* kUnreadableAnswer = "Server answer is not a JSON object";

// "error_code" as a 64-bit integer: an absent or non-numeric one counts as 0.
int64_t ErrorCode(const nlohmann::ordered_json& answer);

// Applies the envelope rule to an answer body. A body that is not a JSON object fails with -1.
Outcome Read(std::string_view body, MessageRule rule);

}  // namespace NetworkEnvelope

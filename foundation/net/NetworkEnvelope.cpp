/*
 * Decides from an answer's JSON whether a call succeeded and picks out the response or the error.
 * Read parses the body, gets the code from ErrorCode and fills an Outcome with its own copy of the
 * data. Success needs a code of 0 and a "response" that is not null.
 */
#include "foundation/net/NetworkEnvelope.h"

#include "foundation/core/InvariantNumber.h"
#include "foundation/net/NetworkForm.h"
#include "platform/engine/JsonReader.h"

namespace NetworkEnvelope {
namespace {

// An absent member and a null one both give the empty text.
std::string MemberText(const nlohmann::ordered_json& answer, const char* key) {
    auto it = answer.find(key);
    if (it == answer.end()) return {};
    return NetworkForm::ValueText(*it).value_or(std::string());
}

}  // namespace

int64_t ErrorCode(const nlohmann::ordered_json& answer) {
    auto it = answer.find("error_code");
    if (it == answer.end()) return 0;
    if (it->is_number_unsigned()) {
        // Large values are capped, since a plain cast would turn 18446744073709551615 into -1, the
        // code of an unreadable answer.
        const auto value = it->get<uint64_t>();
        return value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    }
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) return InvariantNumber::SaturateToInt64(it->get<double>());
    // A quoted number counts too, while text that does not parse gives 0, the same as no error.
    if (it->is_string()) return InvariantNumber::ParseInt64(it->get<std::string>()).value_or(0);
    return 0;
}

Outcome Read(std::string_view body, MessageRule rule) {
    Outcome outcome;
    const auto read = engine::ReadJson(body);
    if (!read || !read.value->is_object()) {
        outcome.code = -1;
        outcome.message = kUnreadableAnswer;
        return outcome;
    }
    const auto& answer = *read.value;
    const int64_t code = ErrorCode(answer);
    auto response = answer.find("response");
    // Absent and null differ: with code 0, an absent "response" succeeds and a null one fails, so
    // a failure can carry the code 0.
    const bool nullResponse = response != answer.end() && response->is_null();
    if (code == 0 && !nullResponse) {
        outcome.success = true;
        outcome.response = response != answer.end() ? *response : nlohmann::ordered_json::object();
        return outcome;
    }
    outcome.code = code;
    // Under the other rule presence decides, not content: a null "error_msg" still wins over
    // "error_message" and leaves the message empty.
    if (rule == MessageRule::ErrorMessageOnly)
        outcome.message = MemberText(answer, "error_message");
    else
        outcome.message = answer.contains("error_msg") ? MemberText(answer, "error_msg")
                                                       : MemberText(answer, "error_message");
    return outcome;
}

}  // namespace NetworkEnvelope

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "backend/ovra/FailCode.h"

namespace Korvel::OVRA {

// The SDK's log: lines at information level, written only while Verbose is on.
class Logger {
public:
    static bool Verbose();
    static void SetVerbose(bool verbose);

    // "OVRA:: {message}"
    static void LogMessage(std::string_view message);
    // The format filled with its arguments (numbered or plain placeholders).
    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        if (!Verbose()) return;
        Write(fmt::vformat(format, fmt::make_format_args(args...)));
    }
    // "OVRA:: Error: code: {name or number} message: {message}"
    static void LogError(Utils::FailCode errorCode, std::string_view message);
    static void LogError(int64_t errorCode, std::string_view message);
    // "OVRA:: WEB-Request: command: {command} parameters: {cleaned text}"; the values of the API
    // key and of the signature are masked.
    static void LogRequest(std::string_view command, const nlohmann::ordered_json& parameters);

    // The parameters' compact text with every backslash removed and the quotes around the braces
    // of objects carried in strings dropped, so they print as nested objects.
    static std::string CleanParameters(std::string_view compactJson);
    // The parameters with the values of "ovra_key" and "key" (at any depth) replaced by a mask.
    static nlohmann::ordered_json MaskSecrets(const nlohmann::ordered_json& parameters);

private:
    static void Write(std::string_view line);
};

}  // namespace Korvel::OVRA

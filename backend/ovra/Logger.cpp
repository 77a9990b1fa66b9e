/*
 * Writes the SDK's diagnostic lines to the engine log, behind one process-wide switch that starts
 * off. A logged request takes three steps: MaskSecrets blanks the secret values in a copy, the
 * copy is dumped as compact text, and CleanParameters makes JSON carried in strings readable.
 * Masking has to come first, while the values can still be found by their keys.
 */
#include "backend/ovra/Logger.h"

#include <atomic>

#include "foundation/net/NetworkForm.h"
#include "platform/engine/Log.h"

namespace Korvel::OVRA {

namespace {
// Set from the main thread; atomic only so that a stray read elsewhere stays defined.
std::atomic<bool> verbose{false};

constexpr int kMaskDepth = 64;

void Mask(nlohmann::ordered_json& value, int depth) {
    if (depth > kMaskDepth) return;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A null value is left as null, so the log still shows that no key was set.
            if ((it.key() == "ovra_key" || it.key() == "key") && !it.value().is_null())
                it.value() = NetworkForm::kMask;
            else
                Mask(it.value(), depth + 1);
        }
    } else if (value.is_array()) {
        for (auto& element : value) Mask(element, depth + 1);
    }
}
}  // namespace

bool Logger::Verbose() { return verbose.load(std::memory_order_relaxed); }
void Logger::SetVerbose(bool on) { verbose.store(on, std::memory_order_relaxed); }

void Logger::Write(std::string_view line) { engine::LogInfo(line); }

void Logger::LogMessage(std::string_view message) {
    if (!Verbose()) return;
    Write(fmt::format("OVRA:: {0}", message));
}

void Logger::LogError(Utils::FailCode errorCode, std::string_view message) {
    LogError(static_cast<int64_t>(errorCode), message);
}

void Logger::LogError(int64_t errorCode, std::string_view message) {
    if (!Verbose()) return;
    auto name = Utils::FailCodeName(errorCode);
    const std::string code = name ? std::string(*name) : std::to_string(errorCode);
    Write(fmt::format("OVRA:: Error: code: {0} message: {1}", code, message));
}

nlohmann::ordered_json Logger::MaskSecrets(const nlohmann::ordered_json& parameters) {
    auto masked = parameters;
    Mask(masked, 0);
    return masked;
}

// Works in three passes, each on the result of the one before. For example {"a":"{\"b\":1}"} loses
// its backslashes, then the quote before the inner opening brace, then the quote after the inner
// closing brace, and prints as {"a":{"b":1}}.
std::string Logger::CleanParameters(std::string_view text) {
    std::string noSlashes;
    noSlashes.reserve(text.size());
    for (char c : text)
        if (c != '\\') noSlashes += c;
    std::string opened;
    opened.reserve(noSlashes.size());
    for (size_t i = 0; i < noSlashes.size(); ++i) {
        if (noSlashes[i] == '"' && i + 1 < noSlashes.size() && noSlashes[i + 1] == '{') continue;
        opened += noSlashes[i];
    }
    std::string closed;
    closed.reserve(opened.size());
    for (size_t i = 0; i < opened.size(); ++i) {
        closed += opened[i];
        if (opened[i] == '}' && i + 1 < opened.size() && opened[i + 1] == '"') ++i;
    }
    return closed;
}

void Logger::LogRequest(std::string_view command, const nlohmann::ordered_json& parameters) {
    if (!Verbose()) return;
    // Bytes that are not valid UTF-8 are replaced, because the default handler of dump would throw
    // and a log line must not break a request.
    const std::string text = CleanParameters(
        MaskSecrets(parameters).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    Write(fmt::format("OVRA:: WEB-Request: command: {0} parameters: {1}", command, text));
}

}  // namespace Korvel::OVRA

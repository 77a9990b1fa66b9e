/*
 * Appends attribution events to a JSON-lines file and holds the one service pointer the process
 * shares. Both Track overloads stamp a record with wall-clock milliseconds and hand it to file_.
 * SetActive, Active and ScopedAttribution all work on the pointer inside Slot(); a scope swaps it
 * and later puts the earlier one back, so nested scopes must end in reverse order.
 */
#include "platform/sdk/attribution/AttributionSdk.h"

#include <chrono>
#include <cmath>

namespace sdk::attribution {

namespace {
std::shared_ptr<IAttributionSdk>& Slot() {
    static std::shared_ptr<IAttributionSdk> sdk;
    return sdk;
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
}  // namespace

std::vector<std::string> RecordingAttributionSdk::Tokens() const {
    std::vector<std::string> tokens;
    tokens.reserve(events.size());
    for (const auto& event : events) tokens.push_back(event.token);
    return tokens;
}

DesktopAttributionSdk::DesktopAttributionSdk(const std::filesystem::path& dataDirectory)
    : file_(dataDirectory / kFileName) {}

void DesktopAttributionSdk::Track(const std::string& token) {
    nlohmann::ordered_json line{{"time_ms", NowMs()}, {"event", token}};
    file_.Append(line);
}

void DesktopAttributionSdk::Track(const std::string& token, double revenue, const std::string& currency) {
    nlohmann::ordered_json line{{"time_ms", NowMs()}, {"event", token}};
    // JSON has no NaN or infinity: such an amount is written as null.
    if (std::isfinite(revenue))
        line["revenue"] = revenue;
    else
        line["revenue"] = nullptr;
    line["currency"] = currency;
    file_.Append(line);
}

void SetActive(std::shared_ptr<IAttributionSdk> sdk) { Slot() = std::move(sdk); }
IAttributionSdk* Active() { return Slot().get(); }

// Moving out of the slot leaves it empty until the body fills it; a null argument keeps it empty
// for the whole scope.
ScopedAttribution::ScopedAttribution(std::shared_ptr<IAttributionSdk> sdk) : previous_(std::move(Slot())) {
    Slot() = std::move(sdk);
}
ScopedAttribution::~ScopedAttribution() { Slot() = std::move(previous_); }

}  // namespace sdk::attribution

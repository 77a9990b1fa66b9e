/*
 * Writes non-fatal reports as JSON lines and routes them through one process-wide reporter. The
 * free RecordNonFatal looks into Slot() through Active() and does nothing when it is empty.
 * ScopedReporter swaps the slot's pointer and restores it on destruction, so scopes must nest.
 */
#include "platform/sdk/crash/CrashReporter.h"

namespace sdk::crash {

namespace {
std::shared_ptr<ICrashReporter>& Slot() {
    static std::shared_ptr<ICrashReporter> reporter;
    return reporter;
}
}  // namespace

DesktopCrashReporter::DesktopCrashReporter(const std::filesystem::path& dataDirectory)
    : file_(dataDirectory / kFileName) {}

void DesktopCrashReporter::RecordNonFatal(const std::string& message) {
    nlohmann::ordered_json record;
    record["type"] = "non_fatal";
    // Null until SetUserId has run; a later id does not alter lines already written.
    record["user_id"] = userId_ ? nlohmann::ordered_json(*userId_) : nlohmann::ordered_json(nullptr);
    record["message"] = message;
    file_.Append(record);
}

void SetActive(std::shared_ptr<ICrashReporter> reporter) { Slot() = std::move(reporter); }
ICrashReporter* Active() { return Slot().get(); }

void RecordNonFatal(const std::string& message) {
    if (ICrashReporter* reporter = Active()) reporter->RecordNonFatal(message);
}

ScopedReporter::ScopedReporter(std::shared_ptr<ICrashReporter> reporter) : previous_(std::move(Slot())) {
    Slot() = std::move(reporter);
}
ScopedReporter::~ScopedReporter() { Slot() = std::move(previous_); }

}  // namespace sdk::crash

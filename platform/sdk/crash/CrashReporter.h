#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/crash/JsonLinesFile.h"

namespace sdk::crash {

// The crash-reporting SDK: a user id and reports of non-fatal exceptions, which never end anything.
class ICrashReporter {
public:
    virtual ~ICrashReporter() = default;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void RecordNonFatal(const std::string& message) = 0;
};

struct NonFatalReport {
    std::string message;
    std::optional<std::string> userId;  // the id set when it was reported
};

// Keeps everything for tests.
class RecordingCrashReporter : public ICrashReporter {
public:
    std::optional<std::string> userId;
    std::vector<NonFatalReport> reports;

    void SetUserId(const std::string& id) override { userId = id; }
    void RecordNonFatal(const std::string& message) override { reports.push_back({message, userId}); }
};

// Desktop: {"type":"non_fatal","user_id":...,"message":...} lines in a file of the data folder.
class DesktopCrashReporter : public ICrashReporter {
public:
    static constexpr const char* kFileName = "crash_reports.jsonl";
    explicit DesktopCrashReporter(const std::filesystem::path& dataDirectory);

    void SetUserId(const std::string& id) override { userId_ = id; }
    void RecordNonFatal(const std::string& message) override;
    const std::filesystem::path& File() const { return file_.Path(); }

private:
    JsonLinesFile file_;
    std::optional<std::string> userId_;
};

// The process's reporter; none until one is set (reports are then dropped).
void SetActive(std::shared_ptr<ICrashReporter> reporter);
ICrashReporter* Active();
// Reports through the active reporter, when there is one.
void RecordNonFatal(const std::string& message);

class ScopedReporter {
public:
    explicit ScopedReporter(std::shared_ptr<ICrashReporter> reporter);
    ~ScopedReporter();
    ScopedReporter(const ScopedReporter&) = delete;
    ScopedReporter& operator=(const ScopedReporter&) = delete;

private:
    std::shared_ptr<ICrashReporter> previous_;
};

}  // namespace sdk::crash

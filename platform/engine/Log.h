#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// The engine's log: every line goes to stderr unless a capture is installed.
// Tests install a LogCapture to read what was written.
void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view message) { Log(LogLevel::Info, message); }
inline void LogWarning(std::string_view message) { Log(LogLevel::Warning, message); }
inline void LogError(std::string_view message) { Log(LogLevel::Error, message); }

struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects log lines while alive (innermost capture wins) and restores the previous sink.
class LogCapture {
public:
    explicit LogCapture(bool alsoPrint = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    LogCapture* previous_;
    bool alsoPrint_;
    friend void Log(LogLevel, std::string_view);
};

// Suppresses printing of Info lines (warnings and errors still print). Used by quiet runs.
void SetLogMinimumPrintLevel(LogLevel level);

}  // namespace engine

/*
 * Routes log lines to the innermost capture or, without one, to stderr. The current capture and
 * the print threshold are globals shared by the whole process and are read without a lock.
 */
#include "platform/engine/Log.h"

#include <cstdio>

namespace engine {
namespace {
LogCapture* g_capture = nullptr;
LogLevel g_minPrint = LogLevel::Info;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Print(LogLevel level, std::string_view message) {
    if (level < g_minPrint) return;
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
    if (g_capture != nullptr) {
        // Stored before the level check in Print, so a capture also sees lines too low to be
        // printed.
        g_capture->lines_.push_back({level, std::string(message)});
        if (g_capture->alsoPrint_) Print(level, message);
        return;
    }
    Print(level, message);
}

void SetLogMinimumPrintLevel(LogLevel level) { g_minPrint = level; }

// Captures link into a stack through previous_, so they must be destroyed in reverse order of
// creation.
LogCapture::LogCapture(bool alsoPrint) : previous_(g_capture), alsoPrint_(alsoPrint) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one.
size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace engine

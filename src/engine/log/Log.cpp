/*
 * Sends each log line either to the innermost capture or to stderr and the optional file. All of
 * this goes through one shared state, whose mutex is held for each write and each change of
 * settings. Captures form a stack linked through previous_.
 */
#include "engine/log/Log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    LogLevel minimum = LogLevel::Info;
    LogCapture* capture = nullptr;
};

// Created on first use, so logging works even from the constructors of other static objects.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Tested before the minimum level, so a capture also records lines that would be dropped, and
    // neither stderr nor the file gets them.
    if (s.capture) {
        s.capture->entries_.push_back({level, std::string(message)});
        return;
    }
    if (level < s.minimum) return;
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
    if (s.file.is_open()) {
        s.file << '[' << LevelName(level) << "] " << message << '\n';
        // Flushed per line so that the log's last lines survive a crash.
        s.file.flush();
    }
}

bool Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    // A failure to create the folder is not reported by itself; it shows when the open below
    // fails.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::SetMinimumLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.minimum = level;
}

LogCapture::LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    previous_ = s.capture;
    s.capture = this;
}

// Puts back the capture that was active before, so nested captures must end in the reverse order
// of their creation.
LogCapture::~LogCapture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.capture = previous_;
}

size_t LogCapture::Count(LogLevel level, std::string_view message) const {
    size_t n = 0;
    for (const LogEntry& e : entries_)
        if (e.level == level && e.message == message) ++n;
    return n;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const LogEntry& e : entries_)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::CountLevel(LogLevel level) const {
    size_t n = 0;
    for (const LogEntry& e : entries_)
        if (e.level == level) ++n;
    return n;
}

}  // namespace engine

#include "engine/log/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    int file = -1;
    LogLevel minimum = LogLevel::Info;
    LogCapture* capture = nullptr;
};

LogState& State() {
    static LogState state;
    return state;
}
/// Appends the whole line, or as much as the disk takes; the log never stops the game.
void Append(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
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
    if (s.capture) {
        s.capture->entries_.push_back({level, std::string(message)});
        return;
    }
    if (level < s.minimum) return;
    std::string line = std::string("[") + LevelName(level) + "] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    if (s.file >= 0) Append(s.file, line);
}

bool Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file >= 0) ::close(s.file);
    s.file = -1;
    if (path.empty()) return true;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // A link in its place would have the game append to, or create, whatever it points to; a pipe
    // would hold the start until someone reads it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    s.file = fd;
    return true;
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

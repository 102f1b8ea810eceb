#include "engine/log/Log.h"
#include "engine/log/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
    /// The line being written: kept, so that logging a line of a usual length allocates nothing.
    std::string line;
};

LogState& State() {
    static LogState state;
    return state;
}
/// Length of the well-formed UTF-8 sequence at the start of `text` (not a control character, an
/// overlong form, a surrogate or past U+10FFFF), or 0.
size_t PrintableSequence(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if ((lead >= 0x20 && lead < 0x7f) || lead == '\t') return 1;
    // 0xc0, 0xc1 and 0xf5 on only ever start overlong or out-of-range forms.
    const size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                          : lead >= 0xe0 && lead <= 0xef ? 3
                          : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                         : 0;
    if (length == 0 || text.size() < length) return 0;
    uint32_t code = lead & (0x7fu >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    static constexpr uint32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    // C1 controls: some terminals act on them as on escape sequences.
    if (code >= 0x80 && code <= 0x9f) return 0;
    return length;
}

/// Appends `message` as one line of valid UTF-8: bytes that are not (a stray byte of a damaged file,
/// a line break, a terminal control) are written as \xNN, so a line from outside input can neither
/// forge another line nor reach the terminal as a command.
void AppendSafeText(std::string& safe, std::string_view message) {
    while (!message.empty()) {
        const size_t n = PrintableSequence(message);
        if (n > 0) {
            safe.append(message.substr(0, n));
            message.remove_prefix(n);
            continue;
        }
        static constexpr char HEX[] = "0123456789abcdef";
        const unsigned char b = static_cast<unsigned char>(message.front());
        safe += "\\x";
        safe += HEX[b >> 4];
        safe += HEX[b & 0x0f];
        message.remove_prefix(1);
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
    if (s.line.capacity() < 1024) s.line.reserve(1024);
    std::string& line = s.line;
    line.assign("[").append(LevelName(level)).append("] ");
    AppendSafeText(line, message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    // As much of the line as the disk takes: the log never stops the game.
    if (s.file >= 0) WriteAll(s.file, line);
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

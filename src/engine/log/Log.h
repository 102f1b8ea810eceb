#pragma once
// The engine's log: three levels, one sink (stderr and, once opened, a file), capturable by tests.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    /// Writes one line to every active sink; while a LogCapture is alive it is recorded there (as it
    /// stands) instead of stderr. In stderr and the file, what is not printable UTF-8 (invalid bytes,
    /// line breaks, control characters) is written as \xNN, so every message is exactly one line.
    static void Write(LogLevel level, std::string_view message);

    /// Also appends every line to this file (its folder is created); an empty path closes the file.
    /// False, with no file, when the name is taken by a link or by anything but a plain file.
    static bool OpenFile(const std::filesystem::path& path);
    /// Lines below this level are dropped from stderr and the file (never from a capture).
    static void SetMinimumLevel(LogLevel level);
    static const char* LevelName(LogLevel level);
};

/// Records every line logged while it is alive (nested captures: the innermost records).
/// Lines are not echoed to stderr during a capture, so expected errors do not clutter test output.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    /// Number of lines at `level` whose text equals `message`.
    size_t Count(LogLevel level, std::string_view message) const;
    /// Whether a line at `level` contains `fragment`.
    bool Contains(LogLevel level, std::string_view fragment) const;
    /// Number of lines at `level`.
    size_t CountLevel(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
    LogCapture* previous_ = nullptr;
};

}  // namespace engine

/*
 * Turns events into JSON lines and appends them to a file that is rotated by size. Write builds
 * each line in pending_ under mutex_; the writer thread in Run swaps that buffer out and does the
 * disk work with the lock released. Flush and Close rely on two running totals, lines queued and
 * lines dealt with, to know when the writer has caught up. Without threads the same steps run on
 * the caller through WritePendingHere. Shared keeps one sink for the current state folder and
 * replaces it when the folder changes.
 */
#include "engine/platform/AnalyticsSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>  // gmtime_r
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"
#include "engine/log/WriteAll.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__
// The page runs without SharedArrayBuffer, so without threads: the lines are written on the calling
// thread, a batch at a time, when a Write finds a batch full or old enough, and on Flush and Close.
constexpr bool WRITER_THREAD = false;
#else
constexpr bool WRITER_THREAD = true;
#endif

// Four 32-bit draws, each padded to eight hex digits, give 32 characters; hex has a ninth place
// for the terminating zero.
std::string NewSessionId() {
    std::random_device device;
    std::string id;
    char hex[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(device()));
        id += hex;
    }
    return id;
}

/// ISO 8601 in UTC with milliseconds into `text`: "2024-05-01T12:00:00.123Z"; returns its length.
size_t UtcNow(char (&text)[32]) {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    tm utc{};
    gmtime_r(&seconds, &utc);
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    const int more = std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    // snprintf reports the length it wanted, or a negative number on error, so the sum is held
    // between n and the buffer's last usable place. Normally it is 19 + 5 = 24.
    return std::min(sizeof text - 1, n + static_cast<size_t>(std::max(0, more)));
}

struct SharedState {
    std::shared_ptr<AnalyticsSink> sink;
    /// The state folder the sink writes in, as text: compared at every report, which must not allocate.
    std::string folder;
};

SharedState& Shared_() {
    static WorldLocal<SharedState> state;
    return *state;
}

}  // namespace

// folder_ is computed from options_, not from the moved-from parameter, so options_ must stay
// declared before it. A bare file name has no parent and is measured at ".".
AnalyticsSink::AnalyticsSink(Options options)
    : options_(std::move(options)),
      sessionId_(NewSessionId()),
      folder_(options_.file.has_parent_path() ? options_.file.parent_path() : fs::path(".")) {}

AnalyticsSink::~AnalyticsSink() { Close(); }

// Leaves the object open right after the "fields" key: the caller must append exactly one JSON
// value and then call EndLine, holding mutex_ throughout.
void AnalyticsSink::BeginLine(std::string_view sink, std::string_view kind, std::string_view event) {
    if (pending_.capacity() < QUEUE_START_BYTES) pending_.reserve(QUEUE_START_BYTES);
    char time[32];
    const size_t timeLength = UtcNow(time);
    JsonWriter json(pending_);
    json.BeginObject();
    json.Key("time");
    json.String(std::string_view(time, timeLength));
    json.Key("session");
    json.String(sessionId_);
    json.Key("sink");
    json.String(sink);
    json.Key("kind");
    json.String(kind);
    json.Key("event");
    json.String(event);
    json.Key("fields");
}

void AnalyticsSink::Write(std::string_view sink, std::string_view kind, std::string_view event,
                          std::span<const Field> fields) {
    if (options_.file.empty()) return;
    std::lock_guard lock(mutex_);
    BeginLine(sink, kind, event);
    JsonWriter json(pending_);
    json.BeginObject();
    // Each key is written at its first place with its last value: a=1, b=2, a=3 gives a:3, b:2.
    // The nested scans are quadratic but need no allocated lookup table.
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view key = fields[i].key;
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) seen = fields[j].key == key;
        if (seen) continue;
        const Field* value = &fields[i];
        for (size_t j = i + 1; j < fields.size(); ++j)
            if (fields[j].key == key) value = &fields[j];
        json.Key(key);
        if (value->isNumber)
            json.Int(value->number);
        else
            json.String(value->text);
    }
    json.EndObject();
    EndLine();
}

void AnalyticsSink::Write(std::string_view sink, std::string_view kind, std::string_view event,
                          const JsonValue& fields) {
    if (options_.file.empty()) return;
    // Built before the lock is taken, so the writer is not held up by the dump.
    const std::string text = fields.is_object() ? Json::Dump(fields) : std::string("{}");
    std::lock_guard lock(mutex_);
    BeginLine(sink, kind, event);
    pending_ += text;
    EndLine();
}

void AnalyticsSink::EndLine() {
    pending_ += "}\n";
    ++pendingLines_;
    ++queuedCount_;
    if (!WRITER_THREAD) {
        const auto now = std::chrono::steady_clock::now();
        if (pendingLines_ >= options_.batchEvents ||
            now - lastBatch_ >= std::chrono::duration<double>(options_.batchSeconds)) {
            lastBatch_ = now;
            WritePendingHere();
        }
        return;
    }
    // Started by the first line, and again by the first one after Close. The new thread waits for
    // mutex_ until the caller lets go of it.
    if (!writer_.joinable()) writer_ = std::thread(&AnalyticsSink::Run, this);
    // A smaller batch sends no wake-up; the writer finds it when its interval runs out.
    if (pendingLines_ >= options_.batchEvents) wake_.notify_one();
}

void AnalyticsSink::Flush() {
    std::unique_lock lock(mutex_);
    if (!WRITER_THREAD) {
        WritePendingHere();
        return;
    }
    // Without a writer nothing can be waiting: each queued line starts one, and Close joins it
    // only after the queue is drained.
    if (!writer_.joinable()) return;
    // A running total, not a queue length: with 120 lines queued and 100 written, the wait ends
    // when writtenCount_ reaches 120.
    flushTarget_ = queuedCount_;
    wake_.notify_one();
    written_.wait(lock, [&] { return writtenCount_ >= flushTarget_; });
}

void AnalyticsSink::Close() {
    if (!WRITER_THREAD) {
        std::lock_guard lock(mutex_);
        WritePendingHere();
        CloseFile();
        return;
    }
    {
        // The lock must be released before join, because the writer needs it to finish.
        std::lock_guard lock(mutex_);
        if (!writer_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    std::lock_guard lock(mutex_);
    writer_ = std::thread();
    // Left set, it would make the next writer quit as soon as its queue ran empty.
    stopping_ = false;
}

void AnalyticsSink::Run() {
    const auto interval = std::chrono::duration<double>(options_.batchSeconds);
    std::string batch;
    batch.reserve(QUEUE_START_BYTES);
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition is tested before sleeping, so a wake-up sent while the writer was busy is
        // not lost. On a timeout, whatever is pending gets written.
        wake_.wait_for(lock, interval, [&] {
            return stopping_ || pendingLines_ >= options_.batchEvents || flushTarget_ > writtenCount_;
        });
        // Stopping is honoured only with an empty queue, so lines queued before Close are still
        // handled.
        if (pendingLines_ == 0) {
            if (stopping_) break;
            continue;
        }
        // batch is empty here, so the swap leaves pending_ empty but with its capacity. The line
        // count is taken along now, as Write may add lines during the disk work.
        batch.swap(pending_);
        const size_t lines = pendingLines_;
        pendingLines_ = 0;
        // The disk is only touched with the lock released, so Write never waits for it.
        lock.unlock();
        WriteLines(batch);
        batch.clear();
        lock.lock();
        // Counted even when WriteLines dropped them; otherwise Flush would wait for ever on an
        // unwritable disk.
        writtenCount_ += lines;
        written_.notify_all();
    }
    lock.unlock();
    CloseFile();
}

void AnalyticsSink::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void AnalyticsSink::WritePendingHere() {
    if (pendingLines_ == 0) return;
    WriteLines(pending_);
    pending_.clear();
    writtenCount_ += pendingLines_;
    pendingLines_ = 0;
}

bool AnalyticsSink::OpenFile() {
    std::error_code ec;
    // A failure here is not reported separately; the open below then fails and gives the warning.
    if (options_.file.has_parent_path()) fs::create_directories(options_.file.parent_path(), ec);
    // Never through a link (the game would append to, or create, whatever it names) and never into a
    // pipe or device, which could hold the writer for ever.
    fd_ = ::open(options_.file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        // Bytes from earlier runs count towards rotation too.
        size_ = static_cast<uintmax_t>(info.st_size);
        warnedUnwritable_ = false;
        return true;
    }
    // Decided before CloseFile resets fd_. ELOOP comes from a link refused by O_NOFOLLOW, ENXIO
    // from a pipe without a reader.
    const bool notAFile = fd_ >= 0 || errno == ELOOP || errno == ENXIO;
    CloseFile();
    if (!warnedUnwritable_) {
        warnedUnwritable_ = true;
        Log::Warning("analytics: cannot write '" + options_.file.string() + "'" +
                     (notAFile ? std::string(": something other than a plain file (a link, a pipe) has its name")
                               : " (" + std::error_code(errno, std::generic_category()).message() + ")") +
                     "; events are dropped until it can be (remove it, or check the state folder's permissions)");
    }
    return false;
}

void AnalyticsSink::Rotate() {
    CloseFile();
    fs::path rotated = options_.file;
    // Appends to the name without a separator, giving "analytics.jsonl.1"; the rename replaces an
    // older file of that name.
    rotated += ROTATED_SUFFIX;
    std::error_code ec;
    fs::rename(options_.file, rotated, ec);
    if (ec) {
        Log::Warning("analytics: cannot rotate '" + options_.file.string() + "' to '" + rotated.string() +
                     "' (" + ec.message() + "); the file keeps growing");
    }
    OpenFile();
}

std::optional<uintmax_t> AnalyticsSink::DiskFreeSpace(const fs::path& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for privileged users and is counted in units of
    // f_frsize.
    return static_cast<uintmax_t>(disk.f_bavail) * static_cast<uintmax_t>(disk.f_frsize);
}

bool AnalyticsSink::RoomFor(uintmax_t bytes) {
    const std::optional<uintmax_t> free = options_.freeSpace ? options_.freeSpace(folder_) : DiskFreeSpace(folder_);
    // With 262144 bytes in reserve, a batch of 10000 needs 272144 free. room is false only if free
    // holds a value, so the warning can read it.
    const bool room = !free || *free >= options_.reserveBytes + bytes;
    if (!room && !droppingForRoom_ && !warnedRoom_) {
        warnedRoom_ = true;
        Log::Warning("analytics: only " + std::to_string(*free / 1024) + " KB free on the disk of '" +
                     options_.file.string() + "'; events are dropped while less than " +
                     std::to_string(options_.reserveBytes / 1024) + " KB would be left, to keep room for saving the game");
    }
    if (room && droppingForRoom_) Log::Info("analytics: there is room on the disk again; events are written again");
    droppingForRoom_ = !room;
    return room;
}

// Walks the lines to find where a rotation falls, writing as few pieces as possible. With
// rotateBytes 100 and size_ 80, lines of 15 and 10 bytes split: the first brings the file to 95,
// the second would make 105, so the first is written, the file rotated, and the second starts the
// new one.
void AnalyticsSink::WriteLines(std::string_view lines) {
    if (fd_ < 0 && !OpenFile()) return;
    if (!RoomFor(lines.size())) return;
    // What of `lines` is not yet handed to the file: written in one go, or in two around a rotation.
    size_t unwritten = 0;
    bool ok = true;
    for (size_t start = 0; start < lines.size();) {
        const size_t end = std::min(lines.find('\n', start), lines.size() - 1);
        const uintmax_t bytes = end + 1 - start;
        // The size_ > 0 test lets an overlong line into an empty file instead of rotating for
        // nothing.
        if (size_ > 0 && size_ + bytes > options_.rotateBytes) {
            ok = WriteAll(fd_, lines.substr(unwritten, start - unwritten));
            unwritten = start;
            if (!ok) break;
            Rotate();
            if (fd_ < 0) return;
        }
        size_ += bytes;
        start = end + 1;
    }
    if (ok) ok = WriteAll(fd_, lines.substr(unwritten));
    if (!ok) {
        // size_ already includes bytes that may not have arrived; closing makes the next batch
        // reopen the file and read its real size.
        CloseFile();
        if (!warnedUnwritable_) {
            warnedUnwritable_ = true;
            Log::Warning("analytics: writing '" + options_.file.string() +
                         "' failed (is the disk full?); events are dropped until it works again");
        }
    }
}

std::shared_ptr<AnalyticsSink> AnalyticsSink::Shared() {
    SharedState& state = Shared_();
    const fs::path& folder = Application::StatePath();
    if (state.sink && state.folder == folder.native()) return state.sink;
    // Writes out the old sink's lines to the old folder first, even if someone else still holds a
    // pointer to it.
    if (state.sink) state.sink->Close();
    Options options;
    // Joining an empty folder would give a relative path in the working directory; the empty path
    // makes Write drop lines instead.
    options.file = folder.empty() ? fs::path() : folder / FILE_NAME;
    state.sink = std::make_shared<AnalyticsSink>(options);
    state.folder = folder.native();
    return state.sink;
}

void AnalyticsSink::CloseShared() {
    SharedState& state = Shared_();
    if (state.sink) state.sink->Close();
    state.sink.reset();
    state.folder.clear();
}

}  // namespace engine

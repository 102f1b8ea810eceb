#include "engine/platform/AnalyticsSink.h"

#include <time.h>  // gmtime_r

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "engine/content/Json.h"
#include "engine/log/Log.h"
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

/// ISO 8601 in UTC with milliseconds: "2024-05-01T12:00:00.123Z".
std::string UtcNow() {
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

struct SharedState {
    std::shared_ptr<AnalyticsSink> sink;
    fs::path file;
};

SharedState& Shared_() {
    static SharedState state;
    return state;
}

}  // namespace

AnalyticsSink::AnalyticsSink(Options options) : options_(std::move(options)), sessionId_(NewSessionId()) {}

AnalyticsSink::~AnalyticsSink() { Close(); }

void AnalyticsSink::Write(std::string_view sink, std::string_view kind, std::string_view event,
                          const JsonValue& fields) {
    if (options_.file.empty()) return;
    JsonValue line = JsonValue::object();
    line["time"] = UtcNow();
    line["session"] = sessionId_;
    line["sink"] = std::string(sink);
    line["kind"] = std::string(kind);
    line["event"] = std::string(event);
    line["fields"] = fields.is_object() ? fields : JsonValue::object();
    std::string text = Json::Dump(line);

    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(text));
    ++queuedCount_;
    if (!WRITER_THREAD) {
        const auto now = std::chrono::steady_clock::now();
        if (pending_.size() >= options_.batchEvents ||
            now - lastBatch_ >= std::chrono::duration<double>(options_.batchSeconds)) {
            lastBatch_ = now;
            WritePendingHere();
        }
        return;
    }
    if (!writer_.joinable()) writer_ = std::thread(&AnalyticsSink::Run, this);
    if (pending_.size() >= options_.batchEvents) wake_.notify_one();
}

void AnalyticsSink::Flush() {
    std::unique_lock lock(mutex_);
    if (!WRITER_THREAD) {
        WritePendingHere();
        return;
    }
    if (!writer_.joinable()) return;
    flushTarget_ = queuedCount_;
    wake_.notify_one();
    written_.wait(lock, [&] { return writtenCount_ >= flushTarget_; });
}

void AnalyticsSink::Close() {
    if (!WRITER_THREAD) {
        std::lock_guard lock(mutex_);
        WritePendingHere();
        out_.close();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (!writer_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    std::lock_guard lock(mutex_);
    writer_ = std::thread();
    stopping_ = false;
}

void AnalyticsSink::Run() {
    const auto interval = std::chrono::duration<double>(options_.batchSeconds);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, interval, [&] {
            return stopping_ || pending_.size() >= options_.batchEvents || flushTarget_ > writtenCount_;
        });
        if (pending_.empty()) {
            if (stopping_) break;
            continue;
        }
        std::vector<std::string> batch;
        batch.swap(pending_);
        // The disk is only touched with the lock released, so Write never waits for it.
        lock.unlock();
        WriteLines(batch);
        lock.lock();
        writtenCount_ += batch.size();
        written_.notify_all();
    }
    lock.unlock();
    out_.close();
}

void AnalyticsSink::WritePendingHere() {
    if (pending_.empty()) return;
    std::vector<std::string> batch;
    batch.swap(pending_);
    WriteLines(batch);
    writtenCount_ += batch.size();
}

bool AnalyticsSink::OpenFile() {
    std::error_code ec;
    if (options_.file.has_parent_path()) fs::create_directories(options_.file.parent_path(), ec);
    const uintmax_t existing = fs::exists(options_.file, ec) ? fs::file_size(options_.file, ec) : 0;
    size_ = ec ? 0 : existing;
    out_.open(options_.file, std::ios::binary | std::ios::app);
    if (out_.is_open()) {
        warnedUnwritable_ = false;
        return true;
    }
    if (!warnedUnwritable_) {
        warnedUnwritable_ = true;
        Log::Warning("analytics: cannot write '" + options_.file.string() +
                     "'; events are dropped until it can be (check the state folder's permissions)");
    }
    return false;
}

void AnalyticsSink::Rotate() {
    out_.close();
    fs::path rotated = options_.file;
    rotated += ROTATED_SUFFIX;
    std::error_code ec;
    fs::rename(options_.file, rotated, ec);
    if (ec) {
        Log::Warning("analytics: cannot rotate '" + options_.file.string() + "' to '" + rotated.string() +
                     "' (" + ec.message() + "); the file keeps growing");
    }
    OpenFile();
}

void AnalyticsSink::WriteLines(const std::vector<std::string>& lines) {
    if (!out_.is_open() && !OpenFile()) return;
    for (const std::string& line : lines) {
        const uintmax_t bytes = line.size() + 1;
        if (size_ > 0 && size_ + bytes > options_.rotateBytes) {
            Rotate();
            if (!out_.is_open()) return;
        }
        out_ << line << '\n';
        size_ += bytes;
    }
    out_.flush();
    if (!out_) {
        out_.close();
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
    const fs::path file = folder.empty() ? fs::path() : folder / FILE_NAME;
    if (state.sink && state.file == file) return state.sink;
    if (state.sink) state.sink->Close();
    Options options;
    options.file = file;
    state.sink = std::make_shared<AnalyticsSink>(options);
    state.file = file;
    return state.sink;
}

void AnalyticsSink::CloseShared() {
    SharedState& state = Shared_();
    if (state.sink) state.sink->Close();
    state.sink.reset();
    state.file.clear();
}

}  // namespace engine

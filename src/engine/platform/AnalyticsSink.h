#pragma once
// Where the local analytics stand-ins keep their events: one JSON Lines file, one object per event,
//
//   {"time":"2024-05-01T12:00:00.123Z","session":"5f0c…","sink":"sdk","kind":"design","event":"level_1_start","fields":{}}
//
// A line is written straight into the queue's buffer, which is kept from batch to batch, so queuing
// an event allocates nothing once the buffers have grown to the largest batch (they start with room
// for a few hundred lines). Lines are handed to a writer thread and written in batches (when
// batchEvents are waiting, else at least every batchSeconds), so a frame never waits on the disk;
// Flush and Close wait for what was handed over. In the browser, which has no threads, the Write
// that fills a batch or finds it batchSeconds old writes it, and Flush and Close write what is left.
// Before a line would take the file past rotateBytes, the file becomes <file>.1 (an older .1 is
// dropped) and a new file is started.
// The player's progress comes first: lines that would leave less than reserveBytes free on the disk
// are dropped, so a nearly full disk still takes a save.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "engine/content/ReadContext.h"  // JsonValue

namespace engine {

class AnalyticsSink {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr const char* ROTATED_SUFFIX = ".1";
    static constexpr size_t DEFAULT_BATCH_EVENTS = 50;
    static constexpr double DEFAULT_BATCH_SECONDS = 1.0;
    static constexpr uintmax_t DEFAULT_ROTATE_BYTES = 5u * 1024u * 1024u;
    /// A hundred times a whole store of the game's records, which are a few kilobytes.
    static constexpr uintmax_t DEFAULT_RESERVE_BYTES = 256u * 1024u;

    /// Free bytes for this user on the disk holding `folder`; nullopt when that cannot be told.
    using FreeSpaceProbe = std::function<std::optional<uintmax_t>(const std::filesystem::path& folder)>;
    /// The probe on the real disk (statvfs).
    static std::optional<uintmax_t> DiskFreeSpace(const std::filesystem::path& folder);

    /// One field of an event: a text, or with `isNumber` the whole number `number`.
    struct Field {
        std::string_view key;
        std::string_view text;
        int64_t number = 0;
        bool isNumber = false;
    };

    struct Options {
        /// The JSON Lines file (its folder is made on the first write); empty: lines are dropped.
        std::filesystem::path file;
        /// Lines waiting that wake the writer before batchSeconds have passed.
        size_t batchEvents = DEFAULT_BATCH_EVENTS;
        /// Longest time a line waits for the writer, in real seconds.
        double batchSeconds = DEFAULT_BATCH_SECONDS;
        /// Size the file never grows past by a whole line (a single longer line still gets a file of its own).
        uintmax_t rotateBytes = DEFAULT_ROTATE_BYTES;
        /// Room on the disk that lines never take.
        uintmax_t reserveBytes = DEFAULT_RESERVE_BYTES;
        /// How the free room is measured; empty: DiskFreeSpace.
        FreeSpaceProbe freeSpace;
    };

    /// Writes nothing and starts no thread until the first Write.
    explicit AnalyticsSink(Options options);
    /// Close.
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    /// Queues one event line, stamped with the wall-clock time (UTC) and this sink's session id.
    /// `sink` names the service that reports it, `kind` what sort of report it is. Never waits for
    /// the disk. Write, Flush and Close belong to one thread (the main thread).
    /// A key given twice keeps its first place and its last value, as in an object built in order.
    void Write(std::string_view sink, std::string_view kind, std::string_view event, std::span<const Field> fields);
    /// As above with fields of any JSON kind (a value that is no object counts as no fields); this
    /// one builds the fields' text first, so it is for the rare report with nested fields.
    void Write(std::string_view sink, std::string_view kind, std::string_view event, const JsonValue& fields);
    /// Returns once every line queued before the call is written to the file (or dropped, if the file
    /// cannot be written).
    void Flush();
    /// Flush, then stops the writer and closes the file. A later Write starts both again, appending.
    void Close();

    /// Random per sink (one sink per run): tells the runs apart in one file.
    const std::string& SessionId() const { return sessionId_; }
    const Options& GetOptions() const { return options_; }

    /// The run's sink, writing <Application::StatePath()>/analytics.jsonl; made on first use, and
    /// made again when the state folder changed since. Without a state folder it drops every line.
    static std::shared_ptr<AnalyticsSink> Shared();
    /// Closes the run's sink and forgets it (quit); the next Shared() makes a new one, with a new session.
    static void CloseShared();

private:
    /// Room the queue's buffers start with: a few hundred lines.
    static constexpr size_t QUEUE_START_BYTES = 64 * 1024;

    /// Appends the line's start (time, session, sink, kind, event, the "fields" key) to pending_.
    void BeginLine(std::string_view sink, std::string_view kind, std::string_view event);
    /// Ends the line begun by BeginLine and hands it to the writer (mutex_ held).
    void EndLine();
    void Run();
    /// Without a writer thread: writes what is pending on the calling thread (mutex_ held).
    void WritePendingHere();
    /// Writes whole lines, each ending in a line break (JSON text holds none of its own).
    void WriteLines(std::string_view lines);
    bool OpenFile();
    void CloseFile();
    void Rotate();
    /// Whether `bytes` more still leave the reserve free (a disk that cannot be measured: yes).
    bool RoomFor(uintmax_t bytes);

    const Options options_;
    const std::string sessionId_;
    /// The folder whose free room counts.
    const std::filesystem::path folder_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    /// The queued lines, one after the other; swapped with the writer's buffer, so both keep their room.
    std::string pending_;
    size_t pendingLines_ = 0;
    uint64_t queuedCount_ = 0;
    uint64_t writtenCount_ = 0;
    uint64_t flushTarget_ = 0;
    bool stopping_ = false;
    std::thread writer_;
    /// Without a writer thread: when the last batch was written.
    std::chrono::steady_clock::time_point lastBatch_ = std::chrono::steady_clock::now();

    // Writer thread only.
    int fd_ = -1;
    uintmax_t size_ = 0;
    bool warnedUnwritable_ = false;
    bool droppingForRoom_ = false;
    bool warnedRoom_ = false;
};

}  // namespace engine

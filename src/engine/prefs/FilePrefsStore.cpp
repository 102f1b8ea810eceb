#include "engine/prefs/FilePrefsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Json.h"
#include "engine/content/JsonWriter.h"
#include "engine/log/Log.h"
#include "engine/log/WriteAll.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string ErrnoText() { return std::error_code(errno, std::generic_category()).message(); }

// Appended piecewise: GCC 12 gives a false -Wrestrict warning on "'" + path.string() at -O2.
std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.native();
    quoted += '\'';
    return quoted;
}

enum class ReadStatus { Missing, Read, Failed };

/// What kind of thing other than a plain file sits at a store's name, for the warning.
std::string NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISLNK(mode)) return "is a link, not a file (links are not followed)";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a plain file";
}

std::string TooLarge(uintmax_t bytes) {
    return "is " + std::to_string(bytes) + " bytes, more than the " +
           std::to_string(FilePrefsStore::MAX_FILE_BYTES) + " a preferences file can be";
}

// Only a plain file of a sane size is read: the store is read at every start, so a device, a pipe
// or a huge file in its place would otherwise stop the game from ever starting again.
ReadStatus ReadStoreFile(const fs::path& path, std::string& bytes, std::string& problem) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR: a part of the folder path is a file, so there is no such file either.
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        problem = "could not be examined (" + ErrnoText() + ")";
        return ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = NotAFile(info.st_mode);
        return ReadStatus::Failed;
    }
    if (static_cast<uintmax_t>(info.st_size) > FilePrefsStore::MAX_FILE_BYTES) {
        problem = TooLarge(static_cast<uintmax_t>(info.st_size));
        return ReadStatus::Failed;
    }
    // Swapped for something else since the look above: never follow a link, never wait on a pipe.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        problem = errno == ELOOP ? NotAFile(S_IFLNK) : "could not be opened (" + ErrnoText() + ")";
        return ReadStatus::Failed;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = NotAFile(info.st_mode);
        ::close(fd);
        return ReadStatus::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            problem = "could not be read (" + ErrnoText() + ")";
            ::close(fd);
            return ReadStatus::Failed;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        // A file still growing while it is read.
        if (bytes.size() > FilePrefsStore::MAX_FILE_BYTES) {
            problem = TooLarge(bytes.size());
            ::close(fd);
            return ReadStatus::Failed;
        }
    }
    ::close(fd);
    return ReadStatus::Read;
}

/// Creates `path` as a new file, writes `bytes` and flushes them to the disk before returning. Fails
/// when anything has that name already: a link planted there would have the save write through it.
bool CreateFileDurably(const fs::path& path, std::string_view bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "could not create " + Quoted(path) + " (" + ErrnoText() + ")";
        return false;
    }
    if (!WriteAll(fd, bytes)) {
        error = "could not write " + Quoted(path) + " (" + ErrnoText() + ")";
        ::close(fd);
        return false;
    }
    if (::fsync(fd) != 0) {
        error = "could not flush " + Quoted(path) + " to disk (" + ErrnoText() + ")";
        ::close(fd);
        return false;
    }
    // Some file systems only report a failed write-back at close.
    if (::close(fd) != 0) {
        error = "could not close " + Quoted(path) + " (" + ErrnoText() + ")";
        return false;
    }
    return true;
}

/// A rename is only durable once the folder holding it is flushed too.
bool SyncFolder(const fs::path& folder, std::string& error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "could not open the folder " + Quoted(folder) + " to flush it (" + ErrnoText() + ")";
        return false;
    }
    int result = ::fsync(fd);
    std::string reason = result != 0 ? ErrnoText() : std::string();
    ::close(fd);
    if (result != 0) {
        error = "could not flush the folder " + Quoted(folder) + " to disk (" + reason + ")";
        return false;
    }
    return true;
}

/// The value of one entry, or an empty optional with `problem` set.
std::optional<PrefsValue> DecodeValue(const json& entry, std::string& problem) {
    problem = "expected {\"string\": text}, {\"int\": whole number} or {\"float\": number}";
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    const std::string& type = entry.begin().key();
    const json& v = entry.begin().value();
    if (type == "string" && v.is_string()) return PrefsValue(v.get<std::string>());
    if (type == "int" && v.is_number_integer()) {
        bool fits = v.is_number_unsigned()
                        ? v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              v.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        if (!fits) {
            problem = "int " + v.dump() + " does not fit in 32 bits";
            return std::nullopt;
        }
        return PrefsValue(static_cast<int32_t>(v.get<int64_t>()));
    }
    if (type == "float" && v.is_number()) {
        double d = v.get<double>();
        if (std::abs(d) > static_cast<double>(FLT_MAX)) {
            problem = "float " + v.dump() + " is out of the float range";
            return std::nullopt;
        }
        return PrefsValue(static_cast<float>(d));
    }
    if (type == "float" && v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "NaN") return PrefsValue(std::numeric_limits<float>::quiet_NaN());
        if (s == "Infinity") return PrefsValue(std::numeric_limits<float>::infinity());
        if (s == "-Infinity") return PrefsValue(-std::numeric_limits<float>::infinity());
    }
    return std::nullopt;
}

struct LoadResult {
    ReadStatus status = ReadStatus::Missing;
    bool good = false;
    std::string problem;  // what is wrong with the file, as the end of "Preferences file 'x' …"
    std::string newerVersion;  // the version of a store a newer game wrote; empty for any other file
    MemoryPrefsStore::ValueMap values;
};

LoadResult LoadFile(const fs::path& path) {
    LoadResult result;
    std::string bytes;
    result.status = ReadStoreFile(path, bytes, result.problem);
    if (result.status != ReadStatus::Read) return result;
    if (bytes.empty()) {
        result.problem = "is empty";
        return result;
    }
    json root;
    std::string why;
    if (!Json::Parse(bytes, root, &why)) {
        result.problem = "is not valid JSON, probably cut off or damaged (" + why + ")";
        return result;
    }
    auto format = root.is_object() ? root.find("format") : root.end();
    if (!root.is_object() || format == root.end() || *format != FilePrefsStore::FORMAT_NAME) {
        result.problem = std::string("is not a preferences file (no \"format\": \"") + FilePrefsStore::FORMAT_NAME + "\")";
        return result;
    }
    auto version = root.find("version");
    if (version != root.end() && version->is_number_integer() && *version > FilePrefsStore::FORMAT_VERSION)
        result.newerVersion = version->dump();
    if (version == root.end() || !version->is_number_integer() || *version != FilePrefsStore::FORMAT_VERSION) {
        result.problem = "has format version " + (version == root.end() ? std::string("(none)") : version->dump()) +
                         ", but this build reads version " + std::to_string(FilePrefsStore::FORMAT_VERSION);
        return result;
    }
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        result.problem = "has no \"values\" object";
        return result;
    }
    for (const auto& [key, entry] : values->items()) {
        std::string problem;
        if (std::optional<PrefsValue> value = DecodeValue(entry, problem))
            result.values.emplace(key, std::move(*value));
        else
            Log::Warning("Preferences file " + Quoted(path) + ": skipped entry '" + key + "': " + problem);
    }
    result.good = true;
    return result;
}

}  // namespace

FilePrefsStore::FilePrefsStore(fs::path dataFolder, bool writable)
    : folder_(std::move(dataFolder)),
      filePath_(folder_ / FILE_NAME),
      backupPath_(folder_ / BACKUP_FILE_NAME),
      tempPath_(folder_ / TEMP_FILE_NAME),
      stagedBackupPath_(folder_ / (std::string(BACKUP_FILE_NAME) + ".tmp")) {
    saveText_.reserve(SAVE_TEXT_ROOM);
    if (!writable) notSaving_ = NotSaving::ReadOnlyFolder;
    Load();
    if (notSaving_ == NotSaving::No) RemoveLeftoverTemps();
}

void FilePrefsStore::Load() {
    const fs::path file = FilePath();
    const fs::path backup = BackupPath();
    LoadResult current = LoadFile(file);
    if (current.good) {
        ReplaceValues(std::move(current.values));
        currentFileGood_ = true;
        return;
    }
    std::error_code ec;
    const bool backupThere = fs::symlink_status(backup, ec).type() != fs::file_type::not_found;
    if (!current.newerVersion.empty()) {
        KeepNewerVersion(file, current.newerVersion);
        if (!backupThere) return;
    } else if (current.status == ReadStatus::Missing) {
        if (!backupThere) return;  // the first run: nothing saved yet
        // Saves never leave the folder without prefs.json, so someone removed it.
        Log::Warning("Preferences file " + Quoted(file) + " is missing; falling back to the previous copy " +
                     Quoted(backup));
    } else {
        currentUnreadable_ = true;
        Log::Warning("Preferences file " + Quoted(file) + " " + current.problem + "; falling back to the previous copy " +
                     Quoted(backup));
    }

    LoadResult previous = LoadFile(backup);
    if (previous.good) {
        ReplaceValues(std::move(previous.values));
        // So the next save replaces the damaged file; a newer game's file is left alone.
        if (notSaving_ == NotSaving::No) MarkDirty();
        return;
    }
    if (!previous.newerVersion.empty()) {
        KeepNewerVersion(backup, previous.newerVersion);
        return;
    }
    backupUnreadable_ = previous.status != ReadStatus::Missing;
    if (notSaving_ != NotSaving::No) return;  // already told: the newer file is what matters
    if (previous.status == ReadStatus::Missing)
        Log::Warning("Preferences backup " + Quoted(backup) + " does not exist; starting with empty preferences");
    else
        Log::Warning("Preferences backup " + Quoted(backup) + " " + previous.problem +
                     "; starting with empty preferences");
}

void FilePrefsStore::KeepNewerVersion(const fs::path& file, const std::string& version) {
    notSaving_ = NotSaving::NewerVersion;
    Log::Warning("Preferences file " + Quoted(file) + " was written by a newer version of the game (format version " +
                 version + ", this build reads " + std::to_string(FORMAT_VERSION) +
                 "); playing without saving, so that it stays as it is (update the game to go on with it)");
}

void FilePrefsStore::RemoveLeftoverTemps() {
    // Left by a save that was killed half-way; never read, only in the way of the next save.
    for (const fs::path& temp : {tempPath_, stagedBackupPath_})
        if (::unlink(temp.c_str()) == 0)
            Log::Info("Preferences: removed " + Quoted(temp) + ", left by a save that did not finish");
}

bool FilePrefsStore::KeepUnreadableCopy(const fs::path& file) {
    // The first free name of a few, so that a second damaged store does not push out the first.
    fs::path copy;
    for (int n = 1; n <= MAX_UNREADABLE_COPIES; ++n) {
        // Appended, not "." + a temporary: GCC 12's Release build warns about an impossible overlap in
        // the insert that compiles to (-Wrestrict, a known false alarm).
        std::string name(UNREADABLE_FILE_NAME);
        if (n > 1) name.append(".").append(std::to_string(n));
        copy = folder_ / name;
        struct stat info {};
        if (::lstat(copy.c_str(), &info) != 0 && errno == ENOENT) break;
        if (n == MAX_UNREADABLE_COPIES) ::unlink(copy.c_str());
    }
    // A second name for the same file costs no room on a full disk; where there are no hard links
    // (or for a folder) the file itself moves. Neither follows a link.
    const bool kept = ::link(file.c_str(), copy.c_str()) == 0 ||
                      (errno != ENOENT && ::rename(file.c_str(), copy.c_str()) == 0);
    if (!kept && errno == ENOENT) return true;  // gone since it was read: nothing left to keep
    if (!kept) {
        Log::Error("Preferences not saved: could not keep the unreadable " + Quoted(file) + " as " + Quoted(copy) +
                   " before replacing it (" + ErrnoText() + ")");
        return false;
    }
    Log::Warning("Preferences: the unreadable " + Quoted(file) + " is kept as " + Quoted(copy) +
                 " before it is replaced");
    return true;
}

void FilePrefsStore::KeepPreviousCopy() {
    // Link the current file under a temporary name and rename that over the backup, so that
    // both prefs.json and a backup exist at every moment.
    const fs::path& file = FilePath();
    const fs::path& staged = stagedBackupPath_;
    ::unlink(staged.c_str());
    if (::link(file.c_str(), staged.c_str()) != 0) {
        if (errno == ENOENT) return;
        // Not every file system has hard links; a copy keeps the same promise, just slower.
        std::string bytes, problem, error;
        if (ReadStoreFile(file, bytes, problem) != ReadStatus::Read || !CreateFileDurably(staged, bytes, error)) {
            Log::Warning("Preferences: could not keep the previous copy " + Quoted(BackupPath()) + " (" +
                         (problem.empty() ? error : Quoted(file) + " " + problem) + ")");
            ::unlink(staged.c_str());
            return;
        }
    }
    if (backupUnreadable_) {
        if (!KeepUnreadableCopy(BackupPath())) {
            ::unlink(staged.c_str());
            return;
        }
        backupUnreadable_ = false;
    }
    if (::rename(staged.c_str(), BackupPath().c_str()) != 0) {
        Log::Warning("Preferences: could not keep the previous copy " + Quoted(BackupPath()) + " (" + ErrnoText() + ")");
        ::unlink(staged.c_str());
    }
}

void FilePrefsStore::WriteText() {
    // The layout a json dump with two spaces gives (keys in order), which earlier saves have.
    saveText_.clear();
    JsonWriter json(saveText_, 2);
    json.BeginObject();
    json.Key("format");
    json.String(FORMAT_NAME);
    json.Key("values");
    json.BeginObject();
    for (const auto& [key, value] : Values()) {
        json.Key(key);
        json.BeginObject();
        if (const std::string* text = std::get_if<std::string>(&value)) {
            json.Key("string");
            json.String(*text);
        } else if (const int32_t* number = std::get_if<int32_t>(&value)) {
            json.Key("int");
            json.Int(*number);
        } else {
            // JSON has no NaN or infinity, so those are written as strings.
            const float f = std::get<float>(value);
            json.Key("float");
            if (std::isnan(f))
                json.String("NaN");
            else if (std::isinf(f))
                json.String(f > 0 ? "Infinity" : "-Infinity");
            else
                json.Double(static_cast<double>(f));  // widened exactly; its shortest text reads back to it
        }
        json.EndObject();
    }
    json.EndObject();
    json.Key("version");
    json.Int(FORMAT_VERSION);
    json.EndObject();
    saveText_ += '\n';
}

bool FilePrefsStore::Save() {
    if (!Dirty() || notSaving_ != NotSaving::No) return true;
    WriteText();
    const std::string& text = saveText_;

    std::error_code ec;
    // The levels of the data folder that do not exist yet; their entries must reach the disk too,
    // or a power cut can take the new folder away with the first save inside it. Looked for only
    // when the folder is not there, as walking up copies paths.
    std::vector<fs::path> created;
    if (!fs::is_directory(folder_, ec)) {
        for (fs::path level = folder_; !level.empty() && !fs::exists(level, ec); level = level.parent_path()) {
            created.push_back(level);
            if (level == level.parent_path()) break;
        }
        fs::create_directories(folder_, ec);
    }
    if (ec) {
        Log::Error("Preferences not saved: could not create the data folder " + Quoted(folder_) + " (" + ec.message() +
                   ")");
        return false;
    }
    std::string error;
    for (const fs::path& level : created) {
        const fs::path parent = level.has_parent_path() ? level.parent_path() : fs::path(".");
        // Not worth failing the save over: the file itself is still written and flushed.
        if (!SyncFolder(parent, error)) Log::Warning("Preferences: " + error);
    }
    const fs::path& temp = tempPath_;
    // Whatever an earlier save left under the temporary name goes, a link as a link.
    ::unlink(temp.c_str());
    if (!CreateFileDurably(temp, text, error)) {
        Log::Error("Preferences not saved: " + error);
        ::unlink(temp.c_str());
        return false;
    }
    // A failed backup is worth a warning, not a lost save: the new file is complete either way.
    if (currentFileGood_) {
        KeepPreviousCopy();
    } else if (currentUnreadable_) {
        if (!KeepUnreadableCopy(FilePath())) {
            ::unlink(temp.c_str());
            return false;
        }
        currentUnreadable_ = false;
    }
    if (::rename(temp.c_str(), FilePath().c_str()) != 0) {
        Log::Error("Preferences not saved: could not replace " + Quoted(FilePath()) + " (" + ErrnoText() + ")");
        ::unlink(temp.c_str());
        return false;
    }
    currentFileGood_ = true;
    if (!SyncFolder(folder_, error)) {
        // The new file is in place but may not survive a power cut; stay dirty to write it again.
        Log::Error("Preferences may not be saved durably: " + error);
        return false;
    }
    MarkSaved();
    return true;
}

}  // namespace engine

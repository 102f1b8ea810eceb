#pragma once
// Preferences persisted as `prefs.json` in a data folder, written so that a crash or power cut
// at any moment leaves either the old or the new file, plus `prefs.json.bak`, the copy before
// the last save, to fall back on when the current file is damaged anyway.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

class FilePrefsStore final : public MemoryPrefsStore {
public:
    static constexpr const char* FILE_NAME = "prefs.json";
    static constexpr const char* BACKUP_FILE_NAME = "prefs.json.bak";
    static constexpr const char* TEMP_FILE_NAME = "prefs.json.tmp";
    /// A store file that could not be read is kept under this name (then ".2" … up to
    /// MAX_UNREADABLE_COPIES, the last one replaced) before a save replaces it.
    static constexpr const char* UNREADABLE_FILE_NAME = "prefs.json.unreadable";
    static constexpr int MAX_UNREADABLE_COPIES = 10;
    static constexpr const char* FORMAT_NAME = "formula-runner-prefs";
    static constexpr int FORMAT_VERSION = 1;
    /// Largest store file that is read, far above any real one (a few kilobytes); a larger file is
    /// treated as damaged.
    static constexpr uintmax_t MAX_FILE_BYTES = 8u * 1024u * 1024u;

    /// Loads `dataFolder`/prefs.json; never throws on bad files, never blocks and never follows a
    /// link. A missing file gives an empty store silently; a damaged one (also anything that is not
    /// a plain file, or a file over MAX_FILE_BYTES) falls back to the backup, then to an empty
    /// store, with a warning for each fallback. After a fallback to the backup the store is dirty,
    /// so the next Save repairs the damaged file. The folder is created by the first Save if missing.
    /// A file left by a save that did not finish is removed. A store written by a newer version of
    /// the game is never replaced: its values are not read (the backup's are, if it is ours) and the
    /// store does not save (NotSavingBecause).
    /// With `writable` false (a folder the game cannot write) the store loads as usual and never
    /// saves (ReadOnlyFolder).
    explicit FilePrefsStore(std::filesystem::path dataFolder, bool writable = true);

    /// Why a store keeps its values in memory only.
    enum class NotSaving { No, NewerVersion, ReadOnlyFolder };

    /// Writes the values if anything changed since the last successful Save (text values are
    /// UTF-8; invalid bytes are written as U+FFFD); a store file that could not be read is kept
    /// under UNREADABLE_FILE_NAME first. On failure logs an error and returns false. A store that
    /// does not save writes nothing and returns true: it said why when it was loaded.
    bool Save() override;

    NotSaving NotSavingBecause() const { return notSaving_; }

    const std::filesystem::path& DataFolder() const { return folder_; }
    const std::filesystem::path& FilePath() const { return filePath_; }
    const std::filesystem::path& BackupPath() const { return backupPath_; }

private:
    void Load();
    void KeepNewerVersion(const std::filesystem::path& file, const std::string& version);
    void RemoveLeftoverTemps();
    void KeepPreviousCopy();
    /// False, with the error logged, when `file` could be neither linked nor moved aside.
    bool KeepUnreadableCopy(const std::filesystem::path& file);

    /// Room the save text starts with, several times a real store's.
    static constexpr size_t SAVE_TEXT_ROOM = 16 * 1024;

    /// Writes the store's text into saveText_.
    void WriteText();

    std::filesystem::path folder_;
    // Every path a save uses, made once: a save during play allocates nothing.
    std::filesystem::path filePath_;
    std::filesystem::path backupPath_;
    std::filesystem::path tempPath_;
    std::filesystem::path stagedBackupPath_;
    std::string saveText_;
    // Whether prefs.json on disk is a good file worth keeping as the backup. A damaged one is
    // overwritten by the next save instead, so it never pushes a good backup out.
    bool currentFileGood_ = false;
    // Files on disk that could not be read: each is kept under another name before it is replaced.
    bool currentUnreadable_ = false;
    bool backupUnreadable_ = false;
    NotSaving notSaving_ = NotSaving::No;
};

}  // namespace engine

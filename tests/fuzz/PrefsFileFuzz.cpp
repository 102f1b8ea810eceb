// Fuzz target for the preferences file loader: any bytes as prefs.json in a fresh data folder whose
// prefs.json.bak is a good file. The loader never throws; a file it accepts gives its values, any
// file it turns down falls back to exactly the backup's values, marked to be written again, and a
// store of a newer version plays the backup's values without ever being written.
//
// The loader only reads from a folder, so each input goes through a file in a private folder under
// /dev/shm (memory) when there is one, else under the temporary folder.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "engine/log/Log.h"
#include "engine/prefs/FilePrefsStore.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "prefs_file_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

constexpr const char* kBackup =
    R"({"format": "formula-runner-prefs", "version": 1, "values": {"fromBackup": {"int": 7}}})";

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path made = base / ("fr-prefs-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(made);
        std::ofstream(made / engine::FilePrefsStore::BACKUP_FILE_NAME, std::ios::binary) << kBackup;
        return made;
    }();
    return folder;
}

void Write(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(out.good(), "could not write the input file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Write(Folder() / engine::FilePrefsStore::FILE_NAME, data, size);
    engine::LogCapture log;
    const engine::FilePrefsStore store(Folder());
    // Matched by its end: a skipped entry's warning quotes the key, which can hold any text.
    const std::string fallbackEnd = "; falling back to the previous copy '" + store.BackupPath().native() + "'";
    bool fellBack = false, startedEmpty = false;
    for (const engine::LogEntry& line : log.Entries()) {
        if (line.level != engine::LogLevel::Warning) continue;
        fellBack = fellBack || line.message.ends_with(fallbackEnd);
        startedEmpty = startedEmpty || line.message.ends_with("; starting with empty preferences");
    }
    Check(!startedEmpty, "the good backup was not used");
    if (store.NotSavingBecause() == engine::FilePrefsStore::NotSaving::NewerVersion) {
        // A newer game's store is neither read nor marked to be replaced; the backup is played.
        Check(!fellBack && !store.Dirty(), "a newer game's store is to be overwritten");
        Check(store.Values().size() == 1 && store.GetInt("fromBackup", 0) == 7, "the newer store's values were read");
    } else if (fellBack) {
        Check(store.Values().size() == 1 && store.GetInt("fromBackup", 0) == 7, "the fallback is not the backup");
        Check(store.Dirty(), "a fallback is not marked to be written");
    } else {
        Check(!store.Dirty(), "a good file loads dirty");
    }
    return 0;
}

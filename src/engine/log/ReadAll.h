#pragma once
// Reading a whole file into memory, shared by everything that loads one (content, pictures, sounds,
// fonts, settings overlays). Beside WriteAll, in the lowest layer, so every layer can use it. A read
// through an iostream's buffer goes a character at a time, which in the browser's build costs more
// than half a second of the start-up; this asks the file system for the whole file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace engine {

/// The whole of the file at `path` into `bytes` (a std::string or a std::vector of a byte type);
/// false, with `bytes` empty, when it cannot be opened or read (a folder cannot be read).
template <typename Bytes>
bool ReadAll(const std::filesystem::path& path, Bytes& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // The size is a first guess only: a file that grows while it is read is still read to its end.
    size_t used = 0;
    bytes.resize(::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 4096);
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return true;
}

}  // namespace engine
